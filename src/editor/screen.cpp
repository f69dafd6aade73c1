#include "editor/screen.h"

#include <algorithm>
#include <span>
#include <vector>
#include <string>

#include "console/key_queue.h"
#include "editor/text_buffer.h"
#include "platform/cp437.h"
#include "util/charset.h"

namespace {

// One screen row as the editor builds it: as wide as the screen.
using Row = std::vector<Cell>;

Row BlankRow(const State& state) { return Row(static_cast<size_t>(state.host->screen.cell.columns)); }

void WriteRow(State& state, int row, const Row& cells) {
  ScreenCells& screen = state.host->screen;
  if (row < 1 || row > screen.cell.rows) return;
  EditorState& editor = state.editor;
  if (editor.shadow.rows != screen.cell.rows || editor.shadow.columns != screen.cell.columns) {
    editor.shadow = screen.cell;
    editor.shadowValid.assign(static_cast<size_t>(screen.cell.rows), false);
  }
  std::span<Cell> shadow = editor.shadow[row - 1];
  bool same = editor.shadowValid[row - 1];
  for (size_t c = 0; same && c < shadow.size(); ++c)
    same = shadow[c].ch == cells[c].ch && shadow[c].attr == cells[c].attr;
  if (same) return;
  std::copy(cells.begin(), cells.end(), shadow.begin());
  std::copy(cells.begin(), cells.end(), screen.cell[row - 1].begin());
  editor.shadowValid[row - 1] = true;
  MarkScreenChanged(*state.host);
}

// The editor works in the local charset; its own marks are PC glyphs in every charset.
const char32_t* EditorGlyphs(const State& state) { return CharsetGlyphs(state.charsets, LocalCharset(state)); }

void FillRow(Row& cells, uint8_t ch, uint8_t attr) { std::fill(cells.begin(), cells.end(), Cell{ch, attr}); }

void PutText(Row& cells, int column, const std::string& text, const char32_t* glyphs) {
  for (size_t i = 0; i < text.size() && column - 1 + i < cells.size(); ++i)
    cells[column - 1 + i].ch = glyphs[static_cast<uint8_t>(text[i])];
}

// The text columns, then the line's end in the last column of the row.
void BuildTextRow(const EditWindow& window, const TextLine* line, Row& cells, const char32_t* glyphs) {
  if (!line) {
    FillRow(cells, kBlank, kTextColour);
    cells.back().ch = kPastTextMark;
    return;
  }
  uint8_t attr = (line->flags & kInBlock) ? kBlockColour : kTextColour;
  // Every row is built on every update: the line's positions are copied in one run, with blanks
  // outside 1..capacity.
  const int shown = std::min<int>(window.textColumns, static_cast<int>(cells.size()) - 1);
  const int from = window.leftEdge;
  const int last = std::min<int>(line->capacity, from + shown - 1);
  std::fill(cells.begin(), cells.end() - 1, Cell{kBlank, attr});
  for (int p = std::max(from, 1); p <= last; ++p) cells[p - from].ch = glyphs[line->text[p]];
  cells.back() = Cell{(line->flags & kSoftEnd) ? kBlank : Cp437Glyph(kHardEndMark), attr};
}

void BuildStatusRow(const EditWindow& window, Row& cells, const char32_t* glyphs) {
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
  Row cells = BlankRow(state);
  FillRow(cells, kBlank, kPromptColour);
  for (int c = 0; c < kPromptWidth; ++c) cells[c].ch = glyphs[state.editorConsole.PromptLine[c]];
  WriteRow(state, state.layout.editorPromptRow, cells);
}

void DrawStatusRow(State& state, const EditWindow& window) {
  Row cells = BlankRow(state);
  BuildStatusRow(window, cells, EditorGlyphs(state));
  WriteRow(state, window.firstRow, cells);
}

bool DrawWindow(State& state, const EditWindow& window) {
  const TextLine* line = window.topLine;
  const char32_t* glyphs = EditorGlyphs(state);
  Row cells = BlankRow(state);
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
  const int shown = window.textColumns;
  if (window.column > shown && window.column > window.leftEdge + shown - 2)
    window.leftEdge = static_cast<int16_t>(window.column - (shown - 1));
  if (window.column < window.leftEdge) window.leftEdge = window.column < shown ? 1 : window.column;
  // Once the start of the line fits again the view goes back to column 1; otherwise a word wrap
  // typed at the marker column would leave every following line shown without its first character.
  if (window.column < shown) window.leftEdge = 1;
}

void PlaceEditorCursor(State& state) {
  ScreenCells& screen = state.host->screen;
  const EditorConsoleState& console = state.editorConsole;
  if (console.PromptInputActive || !state.editor.currentWindow) {
    screen.cursorColumn = std::min<int>(console.PromptColumn, screen.cell.columns);
    screen.cursorRow = state.layout.editorPromptRow;
  } else {
    const EditWindow& window = *state.editor.currentWindow;
    screen.cursorColumn = window.column - window.leftEdge + 1;
    screen.cursorRow = window.firstRow + window.cursorRow;
  }
  MarkScreenChanged(*state.host);
}

void DrawCurrentLineRow(State& state) {
  const EditWindow& window = CurrentWindow(state);
  Row cells = BlankRow(state);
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
  state.editor.shadowValid.assign(state.editor.shadowValid.size(), false);
  state.editorConsole.CursorDirty = true;
}

void FitEditorToScreen(State& state) {
  EditWindow* window = state.editor.WindowRing;
  if (!window) return InvalidateEditorScreen(state);
  EditWindow* bottom = window;
  do {
    if (window->lastRow > bottom->lastRow) bottom = window;
    window = window->next;
  } while (window != state.editor.WindowRing);
  bottom->lastRow = static_cast<int16_t>(std::max<int>(state.layout.editorTextLastRow, bottom->firstRow + 1));
  do {
    window->textColumns = static_cast<int16_t>(state.layout.markerColumn - 1);
    // The cursor's line stays in the window: when it shrank, the top line moves down to it.
    while (window->cursorRow > TextAreaRows(*window) && window->topLine->next) {
      window->topLine = window->topLine->next;
      --window->cursorRow;
    }
    ScrollHorizontally(*window);
    window = window->next;
  } while (window != state.editor.WindowRing);
  InvalidateEditorScreen(state);
}
