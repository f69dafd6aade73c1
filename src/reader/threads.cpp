/*
 * Links the area's messages into reply chains, then jumps along a link or shows the whole thread
 * as a tree. Each command starts with ReadThread, which loads the summaries and turns their links
 * into a table of parent entries; first replies, the root and the tree are all worked out from
 * that table. An entry is a position in the message list, not a message number, and -1 means none.
 * Entries hold only while the list is unchanged.
 */
#include "reader/threads.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "console/console.h"
#include "msgbase/message_summaries.h"
#include "msgbase/message_area.h"
#include "platform/keys.h"
#include "reader/list_cursor.h"
#include "util/text.h"

namespace {

// Entries are in the order of their numbers.
int EntryOfNumber(const std::vector<MessageSummary>& messages, uint32_t number) {
  // The search lands on the next higher number when the wanted one is gone, hence the equality
  // test: in 3, 5, 9, number 5 gives entry 1, while 6 lands on 9 and gives -1.
  const size_t at = EntryAtOrAbove(messages, number);
  return at < messages.size() && messages[at].number == number ? static_cast<int>(at) : -1;
}

}  // namespace

std::vector<int> ParentEntries(const std::vector<MessageSummary>& messages) {
  // The keys are views into the summaries' own strings, so messages must not change while this map
  // is in use. With duplicate MSGIDs emplace keeps the first, the lowest-numbered message.
  std::unordered_map<std::string_view, int> byMsgId;
  byMsgId.reserve(messages.size());
  for (size_t i = 0; i < messages.size(); ++i)
    if (!messages[i].msgId.empty()) byMsgId.emplace(messages[i].msgId, static_cast<int>(i));
  std::vector<int> parents(messages.size(), -1);
  for (size_t i = 0; i < messages.size(); ++i) {
    const MessageSummary& m = messages[i];
    // The stored number wins over the REPLY line. If it names a message not in the list, or the
    // message itself, the MSGID is tried next: in 3, 5, 9, a 9 that answers a missing 4 but quotes
    // the MSGID of 3 gets parent entry 0.
    const int byNumber = m.replyTo != 0 ? EntryOfNumber(messages, m.replyTo) : -1;
    if (byNumber >= 0 && byNumber != static_cast<int>(i)) {
      parents[i] = byNumber;
      continue;
    }
    if (auto it = byMsgId.find(m.replyId); !m.replyId.empty() && it != byMsgId.end() && it->second != static_cast<int>(i))
      parents[i] = it->second;
  }
  return parents;
}

namespace {

// The summaries of the whole area (read once while the user stays in it) and their links.
struct Thread {
  // Not owned: it points at the list ListedMessages returned.
  const std::vector<MessageSummary>* messages = nullptr;
  std::vector<int> parents;
  int current = -1;  // the entry of the current message
  const MessageSummary& operator[](int entry) const { return (*messages)[static_cast<size_t>(entry)]; }
};

bool ReadThread(State& state, Thread& thread) {
  const std::vector<MessageSummary>& messages = ListedMessages(state);
  // Reading can drop unreadable messages from the list, so the parents and the current entry are
  // worked out only afterwards.
  ReadSummaries(state, 0, messages.size());
  thread.messages = &messages;
  thread.parents = ParentEntries(messages);
  // A negative current number is raised to 0 first, as the cast would turn it into a huge one.
  thread.current = EntryOfNumber(messages, static_cast<uint32_t>(std::max<int>(state.msgbase.area.CurrentMessage, 0)));
  return thread.current >= 0;
}

// Scans in number order, so the lowest-numbered reply is found.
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
  GotoMessage(state, static_cast<int16_t>(thread[entry].number));
}

// The topmost message found above entry; a chain that loops back ends where it would repeat.
int RootOf(const Thread& thread, int entry) {
  // The step count bounds a loop: with parents {1, 0}, entry 0 goes to 1, back to 0 and stops.
  // Whatever the result, it is reached from entry by parent links, so the tree below it contains
  // entry.
  for (size_t steps = 0; thread.parents[entry] >= 0 && steps < thread.parents.size(); ++steps) entry = thread.parents[entry];
  return entry;
}

struct TreeRow {
  int entry;
  int depth;
};

// The tree below root, each reply under its parent in the order of their numbers; every entry is
// visited once (a loop of replies stops where it comes round again).
std::vector<TreeRow> TreeRows(const Thread& thread, int root) {
  std::vector<std::vector<int>> children(thread.parents.size());
  for (size_t i = 0; i < thread.parents.size(); ++i)
    if (thread.parents[i] >= 0) children[static_cast<size_t>(thread.parents[i])].push_back(static_cast<int>(i));
  std::vector<TreeRow> rows;
  std::vector<bool> seen(thread.parents.size(), false);
  std::vector<TreeRow> pending{{root, 0}};
  while (!pending.empty()) {
    const TreeRow row = pending.back();
    pending.pop_back();
    // An entry has one parent, so only a root that is part of a loop can come up twice.
    if (seen[static_cast<size_t>(row.entry)]) continue;
    seen[static_cast<size_t>(row.entry)] = true;
    rows.push_back(row);
    const std::vector<int>& replies = children[static_cast<size_t>(row.entry)];
    // Pushed in reverse so that the lowest-numbered reply is popped first, with its own replies
    // before its siblings. If 1 and 2 answer 0, and 3 answers 1, the rows are 0, 1, 3, 2 at depths
    // 0, 1, 2, 1.
    for (auto reply = replies.rbegin(); reply != replies.rend(); ++reply) pending.push_back({*reply, row.depth + 1});
  }
  return rows;
}

constexpr int kFirstRow = 2;
constexpr size_t kIndentLimit = 20;  // deeper replies stand at this indent

std::string TreeRowText(const Thread& thread, const TreeRow& row, bool onCursor) {
  const MessageSummary& m = thread[row.entry];
  std::string text = onCursor ? ">" : " ";
  // Two blanks a level: depth 3 indents 6, and from depth 10 on it stays at 20.
  text += std::string(std::min<size_t>(2 * row.depth, kIndentLimit), ' ');
  text += CutTo(m.fromName, 20) + ": " + m.subject;
  // Cutting to 68 and padding to 69 keeps the dates aligned after the blank that follows, and the
  // row within 79 characters.
  text = CutTo(text, 68);
  text.resize(69, ' ');
  return text + " " + WallClockDateText(m.dateWritten).substr(0, 9);
}

void ShowTreeRows(State& state, const Thread& thread, const std::vector<TreeRow>& rows, const ListCursor& list) {
  ShowListRows(state, list, kFirstRow, [&](int at, bool onCursor) { return TreeRowText(thread, rows[at], onCursor); });
}

// The title, the tree and the keys, on a screen already blank.
void DrawTreeScreen(State& state, const Thread& thread, const std::vector<TreeRow>& rows, const ListCursor& list) {
  ConsoleGotoXY(state, 1, 1);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, "The thread");
  ConsoleLowIntensity(state);
  ShowTreeRows(state, thread, rows, list);
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleWrite(state, "Enter reads the message, Esc goes back");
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
  // Links found from the replies' side come first; the stored first reply is only a fallback, with
  // 0 meaning none.
  int child = FirstChild(thread, thread.current);
  // A base may name a first reply that names no parent itself.
  if (child < 0 && thread[thread.current].reply1st != 0)
    child = EntryOfNumber(*thread.messages, thread[thread.current].reply1st);
  GoOrRing(state, thread, child);
}

void ThreadCommand(State& state) {
  Thread thread;
  if (!ReadThread(state, thread)) return GoOrRing(state, thread, -1);
  const std::vector<TreeRow> rows = TreeRows(thread, RootOf(thread, thread.current));
  ListCursor list;
  list.count = static_cast<int>(rows.size());
  list.rows = ListRowsFrom(state, kFirstRow);
  // The cursor counts rows of the tree, not entries, so the current message's row has to be looked
  // up.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].entry == thread.current) MoveListCursor(list, static_cast<int>(i));
  ConsoleLowIntensity(state);
  ConsoleClearScreen(state);
  DrawTreeScreen(state, thread, rows, list);
  // Set after ConsoleClearScreen, which clears the redraw function, and declared after the locals
  // it refers to, so that it is destroyed before them.
  const ListResizeHook resized(state, list, kFirstRow,
                               [&thread, &rows, &list](State& s) { DrawTreeScreen(s, thread, rows, list); });
  for (;;) {
    const uint8_t ch = ReadConsoleKey(state);
    // An extended key arrives as Esc with its scan code pending; only an Esc with nothing pending
    // leaves. The second read below then fetches that scan code.
    if (ch == kEsc && state.console.pendingScan == 0) return;
    if (ch == kEnter) return GoOrRing(state, thread, rows[list.cursor].entry);
    if (ch == kEsc && MoveListByScan(list, ReadConsoleKey(state))) ShowTreeRows(state, thread, rows, list);
  }
}
