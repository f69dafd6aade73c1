#include "reader/area_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "msgbase/area_counts.h"
#include "msgbase/area_directory.h"
#include "platform/keys.h"
#include "reader/area_entry.h"
#include "reader/list_cursor.h"
#include "util/text.h"

namespace {

constexpr int kNameWidth = 36;
constexpr int kTagWidth = 20;
constexpr const char* kListTitle = " Area  Name                                 Tag                    Msgs    New";
constexpr const char* kListKeys = "Enter opens the area, Esc goes back, letters find an area by its name";

struct AreaListView {
  std::vector<AreaCounts> counts;
  ListCursor list;
  std::string typed;  // the letters typed since the last move
};

int FirstRow() { return 2; }
int LastRow(const State& state) { return state.layout.bottomRow - 1; }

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
  return row + RightAligned(counts.messages, 6) + " " + RightAligned(counts.unread, 6) + (counts.toUser ? " +" : "");
}

void ShowAreaRows(State& state, const AreaListView& view) {
  ShowListRows(state, view.list, FirstRow(), [&](int number, bool) { return AreaRow(state, view, number); });
}

void ShowAreaListScreen(State& state, const AreaListView& view) {
  ConsoleLowIntensity(state);
  ConsoleClearScreen(state);
  ConsoleGotoXY(state, 1, 1);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, kListTitle);
  ConsoleLowIntensity(state);
  ShowAreaRows(state, view);
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleWrite(state, kListKeys);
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

}  // namespace

void AreaListCommand(State& state) {
  AreaListView view;
  for (int n = 0; n <= state.config.AreaCount; ++n) view.counts.push_back(CountArea(state, state.config.AreaTable[n]));
  view.list.count = state.config.AreaCount + 1;
  view.list.rows = std::max(1, LastRow(state) - FirstRow() + 1);
  MoveListCursor(view.list, state.msgbase.area.CurrentArea);
  ShowAreaListScreen(state, view);
  for (;;) {
    const uint8_t ch = ReadConsoleKey(state);
    if (ch == kEsc && state.console.pendingScan == 0) return;
    if (ch == kEsc) {
      view.typed.clear();
      if (!MoveListByScan(view.list, ReadConsoleKey(state))) continue;
    } else if (ch == kEnter) {
      if (!AreaOpens(state, view.list.cursor)) continue;
      SelectArea(state, view.list.cursor);
      EnterAreaOrEnd(state);
      return;
    } else if (ch >= ' ') {
      FindTyped(state, view, ch);
    } else {
      continue;
    }
    ShowAreaRows(state, view);
  }
}
