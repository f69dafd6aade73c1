/*
 * Keeps the prompt line as an array of cells and a next free column in the editor's console state.
 * Showing and typing write cells, move the column and set the dirty flag; the screen hooks at the
 * end do the drawing. A typed answer is collected in its own string, so the cells are only its
 * picture.
 */
#include "console/prompt_line.h"

#include <vector>

#include "console/key_queue.h"
#include "platform/keys.h"

namespace {

void PromptChanged(State& state) { state.editorConsole.CursorDirty = true; }

// Columns count from 1; one outside the line is dropped, so callers may run past the end.
void PutCell(State& state, int column, uint8_t ch) {
  if (column >= 1 && column <= kPromptWidth) state.editorConsole.PromptLine[column - 1] = ch;
}

void PlaceCursorInPrompt(State& state) {
  // A full line leaves the next free column at 81, past the last cell, so the cursor is held
  // within the screen.
  int column = state.editorConsole.PromptColumn;
  if (column > state.host->screen.cell.columns) column = state.host->screen.cell.columns;
  state.host->screen.cursorColumn = column;
  state.host->screen.cursorRow = state.layout.editorPromptRow;
  MarkScreenChanged(*state.host);
}

}  // namespace

void ClearPrompt(State& state) {
  for (uint8_t& c : state.editorConsole.PromptLine) c = ' ';
  state.editorConsole.PromptColumn = 1;
  PromptChanged(state);
}

void ShowPrompt(State& state, const std::string& text) {
  EditorConsoleState& console = state.editorConsole;
  size_t length = text.size() < kPromptWidth ? text.size() : kPromptWidth;
  for (size_t i = 0; i < length; ++i) PutCell(state, console.PromptColumn + static_cast<int>(i), text[i]);
  // Advances by the whole length even when cells were dropped: 10 characters from column 75 fill
  // 75 to 80 and leave 85.
  console.PromptColumn = static_cast<int16_t>(console.PromptColumn + length);
  // The update puts the cursor at the next free column too; one place for both is less jumpy.
  PlaceCursorInPrompt(state);
  PromptChanged(state);
}

void ReadPromptLine(State& state, std::string& text) {
  EditorConsoleState& console = state.editorConsole;
  if (console.Interrupted) return;
  std::string typed;
  std::vector<bool> twoCells;
  bool pasting = false;
  console.PromptInputActive = true;
  const int start = console.PromptColumn;
  PromptChanged(state);
  while (WaitForEditorKey(state, EditorDraw::EveryKey)) {
    uint8_t c = ReadQueuedKey(state);
    if (console.Interrupted) break;
    // A paste is typed into the answer up to the line's end; its line ends do not end the answer.
    if (c == 0 && PeekQueuedKey(state) >= 0 && IsPasteMarkScan(static_cast<uint8_t>(PeekQueuedKey(state)))) {
      pasting = ReadQueuedKey(state) == kScanPasteBegin;
      continue;
    }
    // Must come before the next check, which drops pasted control codes.
    if (pasting && c == kTab) c = ' ';
    if (pasting && c < 32) continue;
    if (c == kBackspace || c == kDeleteChar) {
      // A queue-full message may have cleared the line meanwhile: never step before the answer.
      if (console.PromptColumn > start && !typed.empty()) {
        // A control character took two cells, so removing its one code blanks both.
        int cells = twoCells.back() ? 2 : 1;
        typed.pop_back();
        twoCells.pop_back();
        for (int i = 0; i < cells; ++i) {
          --console.PromptColumn;
          PutCell(state, console.PromptColumn, ' ');
        }
        PromptChanged(state);
      }
    } else if (c == kEnter) {
      console.PromptInputActive = false;
      text = typed;
      PromptChanged(state);
      return;
    } else if (c >= 1 && c <= 31) {
      // Typing never moves the column past 80: at 78 the pair fills 78 and 79, at 79 it is
      // ignored.
      if (console.PromptColumn + 2 <= kPromptWidth) {
        typed.push_back(static_cast<char>(c));
        twoCells.push_back(true);
        PutCell(state, console.PromptColumn, '^');
        PutCell(state, console.PromptColumn + 1, static_cast<uint8_t>(c + 64));
        console.PromptColumn = static_cast<int16_t>(console.PromptColumn + 2);
        PromptChanged(state);
      }
    } else if (console.PromptColumn < kPromptWidth) {
      typed.push_back(static_cast<char>(c));
      twoCells.push_back(false);
      PutCell(state, console.PromptColumn, c);
      ++console.PromptColumn;
      PromptChanged(state);
    }
  }
  // Reached only through an interrupt, since Enter returns above; Interrupted is not cleared here.
  text.clear();
  console.PromptInputActive = false;
  ClearPrompt(state);
}

void RunScreenUpdate(State& state) {
  if (state.editorConsole.updateScreen) state.editorConsole.updateScreen(state);
}

// ShowError calls this itself before waiting, because its AsShown wait draws nothing.
void RunScreenRedraw(State& state) {
  if (state.editorConsole.redrawScreen) state.editorConsole.redrawScreen(state);
}
