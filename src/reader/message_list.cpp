#include "reader/message_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "msgbase/message_summaries.h"
#include "msgbase/message_area.h"
#include "platform/keys.h"
#include "reader/list_cursor.h"
#include "util/text.h"

namespace {

constexpr size_t kNameWidth = 18;
constexpr size_t kSubjectWidth = 23;
constexpr const char* kListTitle = "   Msg   From               To                 Subject                 Written";
constexpr const char* kListKeys = "Enter shows the message, Esc goes back";
constexpr int kFirstRow = 2;

std::string Padded(const std::string& text, size_t width) {
  std::string cut = CutTo(text, width);
  cut.resize(width, ' ');
  return cut;
}

bool ToUser(const State& state, std::string name) {
  std::string user = state.config.settings.UserName;
  UpperCase(name);
  UpperCase(user);
  return name == user;
}

// ">" on the cursor's row, the number, "*" when unread (above the last-read number), "+" when to
// the user.
std::string MessageRow(const State& state, const MessageSummary& m, bool onCursor) {
  std::string number = std::to_string(m.number);
  if (number.size() < 5) number.insert(0, 5 - number.size(), ' ');
  const bool unread = m.number > static_cast<uint32_t>(std::max<int>(state.msgbase.area.LastRead, 0));
  return std::string(onCursor ? ">" : " ") + number + (unread ? "*" : " ") + (ToUser(state, m.toName) ? "+" : " ") +
         " " + Padded(m.fromName, kNameWidth) + " " + Padded(m.toName, kNameWidth) + " " +
         Padded(m.subject, kSubjectWidth) + " " + WallClockDateText(m.dateWritten).substr(0, 9);
}

// Only the rows in view need their summaries: the first screen of a long area reads a page of
// messages, not the area. A message that cannot be read leaves the list, and the cursor stays on
// the number it was on (or the next one).
void ReadRowsInView(State& state, std::vector<MessageSummary>& messages, ListCursor& list) {
  while (!messages.empty()) {
    const uint32_t onCursor = messages[static_cast<size_t>(list.cursor)].number;
    ReadSummaries(state, static_cast<size_t>(list.top), static_cast<size_t>(list.rows));
    list.count = static_cast<int>(messages.size());
    list.top = std::min(list.top, std::max(list.count - list.rows, 0));  // no blank rows below the last one
    MoveListCursor(list, static_cast<int>(EntryAtOrAbove(messages, onCursor)));
    const size_t end = std::min(messages.size(), static_cast<size_t>(list.top + list.rows));
    if (std::all_of(messages.begin() + list.top, messages.begin() + static_cast<std::ptrdiff_t>(end),
                    [](const MessageSummary& m) { return m.read; }))
      return;
  }
}

void ShowMessageRows(State& state, const std::vector<MessageSummary>& messages, const ListCursor& list) {
  ShowListRows(state, list, kFirstRow, [&](int at, bool onCursor) { return MessageRow(state, messages[at], onCursor); });
}

// The title, the rows and the keys, on a screen already blank.
void DrawMessageListScreen(State& state, const std::vector<MessageSummary>& messages, const ListCursor& list) {
  ConsoleGotoXY(state, 1, 1);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, kListTitle);
  ConsoleLowIntensity(state);
  ShowMessageRows(state, messages, list);
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleWrite(state, kListKeys);
}

}  // namespace

void MessageListCommand(State& state) {
  std::vector<MessageSummary>& messages = ListedMessages(state);
  ListCursor list;
  list.count = static_cast<int>(messages.size());
  list.rows = ListRowsFrom(state, kFirstRow);
  // The current message, or the first one above it.
  const uint32_t current = static_cast<uint32_t>(std::max<int>(state.msgbase.area.CurrentMessage, 0));
  MoveListCursor(list, std::min(static_cast<int>(EntryAtOrAbove(messages, current)), list.count - 1));
  ReadRowsInView(state, messages, list);
  if (messages.empty()) {
    ConsoleWrite(state, "\a");
    return;
  }
  ConsoleLowIntensity(state);
  ConsoleClearScreen(state);
  DrawMessageListScreen(state, messages, list);
  const ListResizeHook resized(state, list, kFirstRow, [&messages, &list](State& s) {
    ReadRowsInView(s, messages, list);
    if (!messages.empty()) DrawMessageListScreen(s, messages, list);
  });
  for (;;) {
    const uint8_t ch = ReadConsoleKey(state);
    if (ch == kEsc && state.console.pendingScan == 0) return;
    if (ch == kEnter) {
      // Every message may have become unreadable meanwhile (a tosser packing the area).
      if (!messages.empty()) GotoMessage(state, static_cast<int16_t>(messages[list.cursor].number));
      return;
    }
    if (ch == kEsc && MoveListByScan(list, ReadConsoleKey(state))) {
      ReadRowsInView(state, messages, list);
      ShowMessageRows(state, messages, list);
    }
  }
}
