// The cursor of a full-screen list (areas, messages, a thread): which entry it is on and which
// entry the first row shows, moved by the arrows, PgUp/PgDn and Home/End.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "state/state.h"

struct ListCursor {
  int count = 0;  // entries 0..count-1
  int rows = 1;   // the rows that show entries
  int cursor = 0;
  int top = 0;
};

// The rows a list starting at firstRow has above the bottom row (at least one).
int ListRowsFrom(const State& state, int firstRow);

// While a list is shown, a resize lays it out for the new size (its rows, the cursor kept in
// view) and draws the whole screen again with `draw`, which must not clear the screen (that would
// take the hook away). Made once the list is first drawn; the hook goes with the list.
struct ListResizeHook {
  State& state;
  ListResizeHook(State& state, ListCursor& list, int firstRow, std::function<void(State&)> draw);
  ~ListResizeHook();
};

// To entry `to`, kept within the list, the first row moved so that the cursor stays in view.
void MoveListCursor(ListCursor& list, int to);
// The movement key of this scan code; false for any other.
bool MoveListByScan(ListCursor& list, uint8_t scan);
// Draws the entries in view from firstRow, one a row: rowText(entry, onCursor), the cursor's row
// in high intensity; rows past the last entry are cleared.
void ShowListRows(State& state, const ListCursor& list, int firstRow,
                  const std::function<std::string(int entry, bool onCursor)>& rowText);
