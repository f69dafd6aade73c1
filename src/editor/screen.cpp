#include "editor/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/key_queue.h"
#include "editor/text_buffer.h"
#include "platform/cp437.h"
#include "util/charset.h"

namespace {

using Row = Cell[kScreenColumns];

void WriteRow(State& state, int row, const Row cells) {
  if (row < 1 || row > kScreenRows) return;
  EditorState& editor = state.editor;
  Cell* shadow = editor.shadow[row - 1];
  bool same = editor.shadowValid[row - 1];
  for (int c = 0; same && c < kScreenColumns; ++c)
    same = shadow[c].ch == cells[c].ch && shadow[c].attr == cells[c].attr;
  if (same) return;
  std::memcpy(shadow, cells, sizeof(Row));
  std::memcpy(state.host->screen.cell[row - 1], cells, sizeof(Row));
  editor.shadowValid[row - 1] = true;
  MarkScreenChanged(*state.host);
}

// The editor works in the local charset; its own marks are PC glyphs in every charset.
const char32_t* EditorGlyphs(const State& state) { return CharsetGlyphs(state.charsets, LocalCharset(state)); }

void FillRow(Row cells, uint8_t ch, uint8_t attr) {
  for (int c = 0; c < kScreenColumns; ++c) cells[c] = Cell{ch, attr};
}

void PutText(Row cells, int column, const std::string& text, const char32_t* glyphs) {
  for (size_t i = 0; i < text.size() && column + static_cast<int>(i) <= kScreenColumns; ++i)
    cells[column - 1 + i].ch = glyphs[static_cast<uint8_t>(text[i])];
}

void BuildTextRow(const EditWindow& window, const TextLine* line, Row cells, const char32_t* glyphs) {
  if (!line) {
    FillRow(cells, kBlank, kTextColour);
    cells[kScreenColumns - 1].ch = kPastTextMark;
    return;
  }
  uint8_t attr = (line->flags & kInBlock) ? kBlockColour : kTextColour;
  // Every row is built on every update: the line's positions are copied in one run, with blanks
  // outside 1..capacity.
  const int from = window.leftEdge;
  const int last = std::min<int>(line->capacity, from + kTextColumns - 1);
  for (int c = 0; c < kTextColumns; ++c) cells[c] = Cell{kBlank, attr};
  for (int p = std::max(from, 1); p <= last; ++p) cells[p - from].ch = glyphs[line->text[p]];
  cells[kScreenColumns - 1] = Cell{(line->flags & kSoftEnd) ? kBlank : Cp437Glyph(kHardEndMark), attr};
}

void BuildStatusRow(const EditWindow& window, Row cells, const char32_t* glyphs) {
  FillRow(cells, kBlank, kStatusColour);
  PutText(cells, 15, window.title, glyphs);
  PutText(cells, 52, "Line:", glyphs);
  const std::string lineText = std::to_string(window.lineNumber);
  PutText(cells, 57, lineText, glyphs);
  // A line number of six digits pushes the column along instead of running into it.
  const int columnAt = std::max(62, 57 + static_cast<int>(lineText.size()) + 1);
  PutText(cells, columnAt, "Col:", glyphs);
  PutText(cells, columnAt + 4, std::to_string(window.column), glyphs);
  if (window.autoIndent) PutText(cells, 72, "AI", glyphs);
  if (!window.overwrite) PutText(cells, 75, "INS", glyphs);
  if (window.wordWrap) PutText(cells, 79, "WW", glyphs);
}

void DrawPromptRow(State& state) {
  const char32_t* glyphs = EditorGlyphs(state);
  Row cells;
  for (int c = 0; c < kScreenColumns; ++c) cells[c] = Cell{glyphs[state.editorConsole.PromptLine[c]], kPromptColour};
  WriteRow(state, kPromptRow, cells);
}

void DrawStatusRow(State& state, const EditWindow& window) {
  Row cells;
  BuildStatusRow(window, cells, EditorGlyphs(state));
  WriteRow(state, window.firstRow, cells);
}

bool DrawWindow(State& state, const EditWindow& window) {
  const TextLine* line = window.topLine;
  const char32_t* glyphs = EditorGlyphs(state);
  Row cells;
  for (int row = window.firstRow + 1; row <= window.lastRow; ++row) {
    if (KeyInterruptsUpdate(state)) return false;
    BuildTextRow(window, line, cells, glyphs);
    WriteRow(state, row, cells);
    if (line) line = line->next;
  }
  DrawStatusRow(state, window);
  return true;
}

// The display mark of the shown block; false when a waiting key put it off.
bool MarkBlock(State& state) {
  EditorState& editor = state.editor;
  if (!editor.BlockBegin || !editor.BlockEnd || editor.BlockHidden) return true;
  if (KeyInterruptsUpdate(state)) return false;
  for (TextLine* line = editor.BlockBegin; line; line = line->next) {
    line->flags |= kInBlock;
    if (line == editor.BlockEnd) break;
  }
  return true;
}

bool BlockShown(const State& state) {
  const EditorState& editor = state.editor;
  return editor.BlockBegin && editor.BlockEnd && !editor.BlockHidden;
}

// The rows that can differ after a full drawing when no block is marked: the line numbers, and
// the current line and prompt, which a Ctrl-U taken during the count may have cleared.
bool RedrawCountedRows(State& state) {
  if (state.editor.currentWindow) DrawCurrentLineRow(state);
  DrawPromptRow(state);
  EditWindow* window = state.editor.WindowRing;
  do {
    DrawStatusRow(state, *window);
    window = window->next;
  } while (window != state.editor.WindowRing);
  return true;
}

}  // namespace

void ScrollHorizontally(EditWindow& window) {
  if (window.column > kTextColumns && window.column > window.leftEdge + 77)
    window.leftEdge = static_cast<int16_t>(window.column - 78);
  if (window.column < window.leftEdge) window.leftEdge = window.column < kTextColumns ? 1 : window.column;
  // Once the start of the line fits again the view goes back to column 1; otherwise a word wrap
  // typed at column 80 would leave every following line shown without its first character.
  if (window.column < kTextColumns) window.leftEdge = 1;
}

void PlaceEditorCursor(State& state) {
  ScreenCells& screen = state.host->screen;
  const EditorConsoleState& console = state.editorConsole;
  if (console.PromptInputActive || !state.editor.currentWindow) {
    screen.cursorColumn = console.PromptColumn > kScreenColumns ? kScreenColumns : console.PromptColumn;
    screen.cursorRow = kPromptRow;
  } else {
    const EditWindow& window = *state.editor.currentWindow;
    screen.cursorColumn = window.column - window.leftEdge + 1;
    screen.cursorRow = window.firstRow + window.cursorRow;
  }
  MarkScreenChanged(*state.host);
}

void DrawCurrentLineRow(State& state) {
  const EditWindow& window = CurrentWindow(state);
  Row cells;
  BuildTextRow(window, window.currentLine, cells, EditorGlyphs(state));
  WriteRow(state, window.firstRow + window.cursorRow, cells);
}

void ShowStatusLine(State& state) { DrawStatusRow(state, CurrentWindow(state)); }

bool RedrawEditorScreen(State& state) {
  EditorState& editor = state.editor;
  if (editor.currentWindow) DrawCurrentLineRow(state);
  DrawPromptRow(state);
  if (!editor.WindowRing) return true;
  if (KeyInterruptsUpdate(state)) return false;
  EditWindow* window = editor.WindowRing;
  do {
    if (!DrawWindow(state, *window)) return false;
    window = window->next;
  } while (window != editor.WindowRing);
  return true;
}

void UpdateEditorScreen(State& state) {
  EditorConsoleState& console = state.editorConsole;
  if (state.editor.currentWindow) ScrollHorizontally(CurrentWindow(state));
  // Cleared before drawing: whatever marks the screen while this update runs (a key that
  // arrives clears the prompt line) is left for the next update.
  if (console.CursorDirty) {
    console.CursorDirty = false;
    PlaceEditorCursor(state);
  }
  const bool drawnBefore = RedrawEditorScreen(state);
  if (!state.editor.WindowRing) return;
  bool counted = RecountLineNumbers(state);
  bool marked = MarkBlock(state);
  // Without a shown block the count changed only the status lines: the text rows drawn in full
  // just now are still right.
  bool drawn = drawnBefore && !BlockShown(state) ? RedrawCountedRows(state) : RedrawEditorScreen(state);
  if (!(counted && marked && drawn)) console.CursorDirty = true;
}

void UpdateEditorScreenIfStale(State& state) {
  if (state.editorConsole.CursorDirty) UpdateEditorScreen(state);
}

void InvalidateEditorScreen(State& state) {
  for (bool& valid : state.editor.shadowValid) valid = false;
  state.editorConsole.CursorDirty = true;
}
