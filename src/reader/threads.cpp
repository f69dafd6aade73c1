#include "reader/threads.h"

#include <string>
#include <unordered_map>

#include "console/console.h"
#include "msgbase/area_headers.h"
#include "msgbase/message_area.h"
#include "platform/keys.h"
#include "reader/list_cursor.h"
#include "util/text.h"

namespace {

std::string ControlValue(const DecodedMessage& message, uint16_t id) {
  for (const ControlLine& line : message.controlLines)
    if (line.id == id) return line.data;
  return std::string();
}

int EntryOfNumber(const std::vector<DecodedMessage>& messages, uint32_t number) {
  for (size_t i = 0; i < messages.size(); ++i)
    if (messages[i].number == number) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::vector<int> ParentEntries(const std::vector<DecodedMessage>& messages) {
  std::unordered_map<std::string, int> byMsgId;
  std::unordered_map<uint32_t, int> byNumber;
  for (size_t i = 0; i < messages.size(); ++i) {
    byNumber.emplace(messages[i].number, static_cast<int>(i));
    const std::string id = ControlValue(messages[i], kCtlMsgId);
    if (!id.empty()) byMsgId.emplace(id, static_cast<int>(i));
  }
  std::vector<int> parents(messages.size(), -1);
  for (size_t i = 0; i < messages.size(); ++i) {
    const DecodedMessage& m = messages[i];
    if (auto it = byNumber.find(m.replyTo); m.replyTo != 0 && it != byNumber.end() && it->second != static_cast<int>(i)) {
      parents[i] = it->second;
      continue;
    }
    const std::string reply = ControlValue(m, kCtlReplyId);
    if (auto it = byMsgId.find(reply); !reply.empty() && it != byMsgId.end() && it->second != static_cast<int>(i))
      parents[i] = it->second;
  }
  return parents;
}

namespace {

struct Thread {
  std::vector<DecodedMessage> messages;
  std::vector<int> parents;
  int current = -1;  // the entry of the current message
};

bool ReadThread(State& state, Thread& thread) {
  ReadAreaHeaders(state, thread.messages);
  thread.parents = ParentEntries(thread.messages);
  thread.current = EntryOfNumber(thread.messages, static_cast<uint32_t>(std::max<int>(state.msgbase.area.CurrentMessage, 0)));
  return thread.current >= 0;
}

int FirstChild(const Thread& thread, int entry) {
  for (size_t i = 0; i < thread.parents.size(); ++i)
    if (thread.parents[i] == entry) return static_cast<int>(i);
  return -1;
}

void GoOrRing(State& state, const Thread& thread, int entry) {
  if (entry < 0) {
    ConsoleWrite(state, "\a");
    return;
  }
  GotoMessage(state, static_cast<int16_t>(thread.messages[entry].number));
}

// The topmost message found above entry; a chain that loops back ends where it would repeat.
int RootOf(const Thread& thread, int entry) {
  for (size_t steps = 0; thread.parents[entry] >= 0 && steps < thread.parents.size(); ++steps) entry = thread.parents[entry];
  return entry;
}

struct TreeRow {
  int entry;
  int depth;
};

void AddSubtree(const Thread& thread, int entry, int depth, std::vector<TreeRow>& rows, std::vector<bool>& seen) {
  if (seen[entry]) return;
  seen[entry] = true;
  rows.push_back(TreeRow{entry, depth});
  for (size_t i = 0; i < thread.parents.size(); ++i)
    if (thread.parents[i] == entry) AddSubtree(thread, static_cast<int>(i), depth + 1, rows, seen);
}

constexpr int kFirstRow = 2;
constexpr size_t kIndentLimit = 20;  // deeper replies stand at this indent

std::string TreeRowText(const Thread& thread, const TreeRow& row, bool onCursor) {
  const DecodedMessage& m = thread.messages[row.entry];
  std::string text = onCursor ? ">" : " ";
  text += std::string(std::min<size_t>(2 * row.depth, kIndentLimit), ' ');
  text += CutTo(m.fromName, 20) + ": " + m.subject;
  text = CutTo(text, 68);
  text.resize(69, ' ');
  return text + " " + WallClockDateText(m.dateWritten).substr(0, 9);
}

void ShowTreeRows(State& state, const Thread& thread, const std::vector<TreeRow>& rows, const ListCursor& list) {
  ShowListRows(state, list, kFirstRow, [&](int at, bool onCursor) { return TreeRowText(thread, rows[at], onCursor); });
}

}  // namespace

void ReplyParentCommand(State& state) {
  Thread thread;
  if (!ReadThread(state, thread)) return GoOrRing(state, thread, -1);
  GoOrRing(state, thread, thread.parents[thread.current]);
}

void FirstReplyCommand(State& state) {
  Thread thread;
  if (!ReadThread(state, thread)) return GoOrRing(state, thread, -1);
  int child = FirstChild(thread, thread.current);
  // A base may name a first reply that names no parent itself.
  if (child < 0 && thread.messages[thread.current].reply1st != 0)
    child = EntryOfNumber(thread.messages, thread.messages[thread.current].reply1st);
  GoOrRing(state, thread, child);
}

void ThreadCommand(State& state) {
  Thread thread;
  if (!ReadThread(state, thread)) return GoOrRing(state, thread, -1);
  std::vector<TreeRow> rows;
  std::vector<bool> seen(thread.messages.size(), false);
  AddSubtree(thread, RootOf(thread, thread.current), 0, rows, seen);
  ListCursor list;
  list.count = static_cast<int>(rows.size());
  list.rows = std::max(1, state.layout.bottomRow - 1 - kFirstRow + 1);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].entry == thread.current) MoveListCursor(list, static_cast<int>(i));
  ConsoleLowIntensity(state);
  ConsoleClearScreen(state);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, "The thread");
  ConsoleLowIntensity(state);
  ShowTreeRows(state, thread, rows, list);
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleWrite(state, "Enter reads the message, Esc goes back");
  for (;;) {
    const uint8_t ch = ReadConsoleKey(state);
    if (ch == kEsc && state.console.pendingScan == 0) return;
    if (ch == kEnter) return GoOrRing(state, thread, rows[list.cursor].entry);
    if (ch == kEsc && MoveListByScan(list, ReadConsoleKey(state))) ShowTreeRows(state, thread, rows, list);
  }
}
