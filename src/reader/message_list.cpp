#include "reader/message_list.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "msgbase/area_headers.h"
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
std::string MessageRow(const State& state, const DecodedMessage& m, bool onCursor) {
  std::string number = std::to_string(m.number);
  if (number.size() < 5) number.insert(0, 5 - number.size(), ' ');
  const bool unread = m.number > static_cast<uint32_t>(std::max<int>(state.msgbase.area.LastRead, 0));
  return std::string(onCursor ? ">" : " ") + number + (unread ? "*" : " ") + (ToUser(state, m.toName) ? "+" : " ") +
         " " + Padded(m.fromName, kNameWidth) + " " + Padded(m.toName, kNameWidth) + " " +
         Padded(m.subject, kSubjectWidth) + " " + WallClockDateText(m.dateWritten).substr(0, 9);
}

void ShowMessageRows(State& state, const std::vector<DecodedMessage>& messages, const ListCursor& list) {
  ShowListRows(state, list, kFirstRow, [&](int at, bool onCursor) { return MessageRow(state, messages[at], onCursor); });
}

void ShowMessageListScreen(State& state, const std::vector<DecodedMessage>& messages, const ListCursor& list) {
  ConsoleLowIntensity(state);
  ConsoleClearScreen(state);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, kListTitle);
  ConsoleLowIntensity(state);
  ShowMessageRows(state, messages, list);
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleWrite(state, kListKeys);
}

// The entry of the current message, or of the first one above it.
int EntryOfCurrent(const State& state, const std::vector<DecodedMessage>& messages) {
  const uint32_t current = static_cast<uint32_t>(std::max<int>(state.msgbase.area.CurrentMessage, 0));
  for (size_t i = 0; i < messages.size(); ++i)
    if (messages[i].number >= current) return static_cast<int>(i);
  return static_cast<int>(messages.size()) - 1;
}

}  // namespace

void MessageListCommand(State& state) {
  std::vector<DecodedMessage> messages;
  ReadAreaHeaders(state, messages);
  if (messages.empty()) {
    ConsoleWrite(state, "\a");
    return;
  }
  ListCursor list;
  list.count = static_cast<int>(messages.size());
  list.rows = std::max(1, state.layout.bottomRow - 1 - kFirstRow + 1);
  MoveListCursor(list, EntryOfCurrent(state, messages));
  ShowMessageListScreen(state, messages, list);
  for (;;) {
    const uint8_t ch = ReadConsoleKey(state);
    if (ch == kEsc && state.console.pendingScan == 0) return;
    if (ch == kEnter) {
      GotoMessage(state, static_cast<int16_t>(messages[list.cursor].number));
      return;
    }
    if (ch == kEsc && MoveListByScan(list, ReadConsoleKey(state))) ShowMessageRows(state, messages, list);
  }
}
