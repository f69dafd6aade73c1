// The editor's screen: prompt line on row 6, status line on row 7, text rows from 8 to the row above
// the bottom one (ScreenLayout). Rows are built in full, as wide as the screen, and compared with a
// shadow copy, so only changed rows reach the screen cells.
#pragma once
#include "state/state.h"

constexpr uint8_t kHardEndMark = 174;
constexpr uint8_t kPastTextMark = '.';

// Keeps the cursor column inside leftEdge..leftEdge + textColumns - 1.
void ScrollHorizontally(EditWindow& window);
// The hardware cursor: in the prompt line while an answer is typed, else at the text cursor.
void PlaceEditorCursor(State& state);
void DrawCurrentLineRow(State& state);
void ShowStatusLine(State& state);
// Current line, prompt line, then every window unless a key is waiting; false when it gave way.
bool RedrawEditorScreen(State& state);
// The whole update: scroll, cursor, rows, line numbers, block marks, rows again.
void UpdateEditorScreen(State& state);
// The update, when anything may have changed since the last complete one.
void UpdateEditorScreenIfStale(State& state);
// Forgets what the screen shows, so the next drawing writes every row.
void InvalidateEditorScreen(State& state);
// After a resize: the bottom window reaches the row above the bottom one, every window shows the
// screen's width, the cursor stays in its window, and the next update draws every row. Draws
// nothing itself: a resize can be found by a key probe in the middle of a drawing.
void FitEditorToScreen(State& state);
