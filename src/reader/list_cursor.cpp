/*
 * Keeps a list's cursor and first visible row consistent while keys move it or the screen changes
 * size, and draws the visible part. Moves and resizes both go through MoveListCursor, which keeps
 * top <= cursor < top + rows.
 */
#include "reader/list_cursor.h"

#include <algorithm>

#include "console/console.h"
#include "platform/keys.h"

int ListRowsFrom(const State& state, int firstRow) { return std::max(1, state.layout.bottomRow - firstRow); }

ListResizeHook::ListResizeHook(State& shown, ListCursor& list, int firstRow, std::function<void(State&)> draw)
    : state(shown) {
  // The hook holds list by reference, so the list must outlive it. The new row count is set before
  // the move, which then scrolls the cursor back into view.
  state.console.redrawScreen = [&list, firstRow, draw](State& resized) {
    list.rows = ListRowsFrom(resized, firstRow);
    MoveListCursor(list, list.cursor);
    ConsoleLowIntensity(resized);
    ConsoleClearRows(resized, 1, resized.layout.bottomRow);
    draw(resized);
  };
}

// There is one redraw slot, and it is emptied rather than given back to an earlier hook.
ListResizeHook::~ListResizeHook() { state.console.redrawScreen = nullptr; }

void MoveListCursor(ListCursor& list, int to) {
  // An empty list gives 0, not -1.
  list.cursor = std::clamp(to, 0, std::max(list.count - 1, 0));
  if (list.cursor < list.top) list.top = list.cursor;
  // With 20 rows and top 0, moving to entry 25 sets top to 6, so entries 6 to 25 show.
  if (list.cursor >= list.top + list.rows) list.top = list.cursor - list.rows + 1;
}

bool MoveListByScan(ListCursor& list, uint8_t scan) {
  switch (scan) {
    case kScanUp: MoveListCursor(list, list.cursor - 1); return true;
    case kScanDown: MoveListCursor(list, list.cursor + 1); return true;
    case kScanPgUp: MoveListCursor(list, list.cursor - list.rows); return true;
    case kScanPgDn: MoveListCursor(list, list.cursor + list.rows); return true;
    case kScanHome: MoveListCursor(list, 0); return true;
    case kScanEnd: MoveListCursor(list, list.count - 1); return true;
    default: return false;
  }
}

void ShowListRows(State& state, const ListCursor& list, int firstRow,
                  const std::function<std::string(int entry, bool onCursor)>& rowText) {
  for (int i = 0; i < list.rows; ++i) {
    const int at = list.top + i;
    ConsoleClearRow(state, firstRow + i);
    if (at >= list.count) continue;
    if (at == list.cursor) ConsoleHighIntensity(state);
    ConsoleWriteGlyphs(state, rowText(at, at == list.cursor));
    ConsoleLowIntensity(state);
  }
}
