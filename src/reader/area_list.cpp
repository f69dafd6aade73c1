#include "reader/area_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "msgbase/area_counts.h"
#include "msgbase/area_directory.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "reader/area_entry.h"
#include "reader/list_cursor.h"
#include "util/text.h"

namespace {

constexpr int kNameWidth = 36;
constexpr int kTagWidth = 20;
constexpr size_t kMostNumberDigits = 5;  // area numbers are 16-bit
constexpr const char* kListTitle = " Area  Name                                 Tag                    Msgs    New";
constexpr const char* kListKeys = "Enter opens the area, Esc goes back, letters find an area by its name";

struct AreaListView {
  std::vector<AreaCounts> counts;
  ListCursor list;
  std::string typed;   // the letters typed since the last move
  AreaPrompt prompt;
  std::string number;  // the digits typed after the question
};

int FirstRow() { return 2; }

std::string Padded(const std::string& text, size_t width) {
  std::string cut = CutTo(text, width);
  cut.resize(width, ' ');
  return cut;
}

std::string RightAligned(long value, size_t width) {
  std::string digits = std::to_string(value);
  return digits.size() >= width ? digits : std::string(width - digits.size(), ' ') + digits;
}

std::string AreaRow(const State& state, const AreaListView& view, int number) {
  const AreaEntry& entry = state.config.AreaTable[number];
  const AreaCounts& counts = view.counts[number];
  std::string row = (number == view.list.cursor ? ">" : " ") + RightAligned(number, 4) + "  " +
                    Padded(entry.name, kNameWidth) + " " + Padded(entry.tag, kTagWidth) + " ";
  if (!counts.readable) return row + "     -      -";
  const bool mark = counts.markKnown && counts.toUser;
  return row + RightAligned(counts.messages, 6) + " " + RightAligned(counts.unread, 6) + (mark ? " +" : "");
}

// The bottom row: the question and the digits typed after it, or the list's keys.
void ShowBottomRow(State& state, const AreaListView& view) {
  ConsoleClearRow(state, state.layout.bottomRow);
  if (!view.prompt.text) {
    ConsoleWrite(state, kListKeys);
    return;
  }
  ConsoleHighIntensity(state);
  ConsoleWrite(state, std::string(view.prompt.text) + view.number);
  ConsoleLowIntensity(state);
}

// The mark of mail to the user costs a look into the messages, so only the rows in view get it,
// each area once per showing of the list.
void LookForMarksInView(State& state, AreaListView& view) {
  const int end = std::min(view.list.top + view.list.rows, view.list.count);
  for (int number = view.list.top; number < end; ++number)
    LookForMailToUser(state, state.config.AreaTable[number], view.counts[number]);
}

void ShowAreaRows(State& state, AreaListView& view) {
  ShowListRows(state, view.list, FirstRow(), [&](int number, bool) { return AreaRow(state, view, number); });
  ShowBottomRow(state, view);
}

// The title and the rows with their counts, on a screen already blank.
void DrawAreaListScreen(State& state, AreaListView& view) {
  ConsoleGotoXY(state, 1, 1);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, kListTitle);
  ConsoleLowIntensity(state);
  ShowAreaRows(state, view);
}

// The counts are shown before the marks are looked for; the marks follow before any key is read.
void ShowAreaListScreen(State& state, AreaListView& view) {
  ConsoleLowIntensity(state);
  ConsoleClearScreen(state);
  DrawAreaListScreen(state, view);
  HostPresent(*state.host);
  LookForMarksInView(state, view);
  ShowAreaRows(state, view);
}

bool NameStartsWith(std::string name, std::string start) {
  UpperCase(name);
  UpperCase(start);
  return name.compare(0, start.size(), start) == 0;
}

int FindAreaByName(const State& state, const std::string& start) {
  for (int n = 0; n <= state.config.AreaCount; ++n)
    if (NameStartsWith(state.config.AreaTable[n].name, start)) return n;
  return -1;
}

// A letter adds to the search; when nothing starts with the longer text, the letter starts anew.
void FindTyped(State& state, AreaListView& view, uint8_t ch) {
  view.typed.push_back(static_cast<char>(ch));
  int found = FindAreaByName(state, view.typed);
  if (found < 0) {
    view.typed.assign(1, static_cast<char>(ch));
    found = FindAreaByName(state, view.typed);
  }
  if (found < 0) {
    view.typed.clear();
    ConsoleWrite(state, "\a");
    return;
  }
  MoveListCursor(view.list, found);
}

// True when the chosen area can be entered; a Squish base says why not.
bool AreaOpens(State& state, int number) {
  const AreaEntry& entry = state.config.AreaTable[number];
  if (entry.readable) return true;
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleWrite(state, "\a");
  ConsoleWriteGlyphs(state, entry.name + ": a Squish base, which this program does not read");
  return false;
}

constexpr int kNoSuchArea = -2;
constexpr int kRefused = -3;  // a Squish base: the refusal stays on the bottom row

// Enter: the area of the typed number, else the one under the cursor; or one of the three above.
int ChosenArea(State& state, AreaListView& view) {
  int number = view.list.cursor;
  if (!view.number.empty()) {
    number = std::stoi(view.number);
    view.number.clear();
    if (number == view.prompt.abortNumber) return kNoAreaChosen;
    if (number > state.config.AreaCount) {
      ConsoleWrite(state, "\a");
      return kNoSuchArea;
    }
  }
  return AreaOpens(state, number) ? number : kRefused;
}

}  // namespace

int ChooseFromAreaList(State& state, const AreaPrompt& prompt) {
  AreaListView view;
  view.prompt = prompt;
  for (int n = 0; n <= state.config.AreaCount; ++n)
    view.counts.push_back(CountAreaMessages(state, state.config.AreaTable[n]));
  view.list.count = state.config.AreaCount + 1;
  view.list.rows = ListRowsFrom(state, FirstRow());
  MoveListCursor(view.list, state.msgbase.area.CurrentArea);
  ShowAreaListScreen(state, view);
  const ListResizeHook resized(state, view.list, FirstRow(), [&view](State& s) {
    LookForMarksInView(s, view);
    DrawAreaListScreen(s, view);
  });
  for (;;) {
    const uint8_t ch = ReadConsoleKey(state);
    if (ch == kEsc && state.console.pendingScan == 0) return kNoAreaChosen;
    if (ch == kEsc) {
      if (!MoveListByScan(view.list, ReadConsoleKey(state))) continue;
      view.typed.clear();
      view.number.clear();
    } else if (ch == kEnter) {
      const int chosen = ChosenArea(state, view);
      if (chosen >= 0 || chosen == kNoAreaChosen) return chosen;
      if (chosen == kRefused) continue;
    } else if (view.prompt.text && ch >= '0' && ch <= '9') {
      if (view.number.size() < kMostNumberDigits) view.number.push_back(static_cast<char>(ch));
      view.typed.clear();
    } else if (view.prompt.text && (ch == kBackspace || ch == kDeleteChar)) {
      if (!view.number.empty()) view.number.pop_back();
    } else if (ch >= ' ') {
      FindTyped(state, view, ch);
      view.number.clear();
    } else {
      continue;
    }
    LookForMarksInView(state, view);
    ShowAreaRows(state, view);
  }
}

void AreaListCommand(State& state) {
  const int chosen = ChooseFromAreaList(state, AreaPrompt{});
  if (chosen == kNoAreaChosen) return;
  SelectArea(state, chosen);
  EnterAreaOrEnd(state);
}
