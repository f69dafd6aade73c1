#include "editor/block_commands.h"

#include <utility>

#include "console/error_display.h"
#include "editor/cursor_commands.h"
#include "editor/text_buffer.h"

namespace {

constexpr int kMoveReserve = 255;  // a move starts only when a line this long can still be made

bool Reaches(const TextLine* from, const TextLine* to) {
  for (const TextLine* line = from; line; line = line->next)
    if (line == to) return true;
  return false;
}

bool LiesInBlock(const EditorState& editor, const TextLine* line) {
  for (const TextLine* l = editor.BlockBegin; l; l = l->next) {
    if (l == line) return true;
    if (l == editor.BlockEnd) break;
  }
  return false;
}

// Error 26 unless both ends are set.
bool HaveBlock(State& state) {
  if (state.editor.BlockBegin && state.editor.BlockEnd) return true;
  ShowError(state, kErrNoBlock);
  return false;
}

// A line of the same capacity, text and flags, unlinked; none when memory is short.
TextLine* CopyOf(State& state, const TextLine& line) {
  TextLine* copy = NewLine(state, line.capacity);
  if (!copy) return nullptr;
  copy->text = line.text;
  copy->flags = line.flags;
  return copy;
}

EditWindow* WindowHolding(State& state, const TextLine* line) {
  EditWindow* window = state.editor.WindowRing;
  do {
    if (Reaches(FirstLineOf(window->currentLine), line)) return window;
    window = window->next;
  } while (window != state.editor.WindowRing);
  return nullptr;
}

// Each copy of the block once, chained in order; none (error 35, nothing kept) when memory runs out.
TextLine* CopyBlockLines(State& state) {
  TextLine* first = nullptr;
  TextLine* last = nullptr;
  for (const TextLine* line = state.editor.BlockBegin; line; line = line->next) {
    TextLine* copy = CopyOf(state, *line);
    if (!copy) {
      DisposeLines(state, first);
      ShowError(state, kErrNoMemory);
      return nullptr;
    }
    copy->flags &= ~kInBlock;
    if (last)
      LinkAfter(state, last, copy);
    else
      first = copy;
    last = copy;
    if (line == state.editor.BlockEnd) break;
  }
  return first;
}

}  // namespace

void ClearBlockMarks(State& state) {
  EditWindow* window = state.editor.WindowRing;
  do {
    for (TextLine* line = window->topLine; line; line = line->prev) line->flags &= ~kInBlock;
    for (TextLine* line = window->topLine; line; line = line->next) line->flags &= ~kInBlock;
    window = window->next;
  } while (window != state.editor.WindowRing);
}

void MarkBlockBeginCommand(State& state) {
  EditorState& editor = state.editor;
  ClearBlockMarks(state);
  editor.BlockBegin = CurrentWindow(state).currentLine;
  if (!editor.BlockEnd) {
    editor.BlockHidden = true;
  } else if (Reaches(editor.BlockBegin, editor.BlockEnd)) {
    editor.BlockHidden = false;
  } else {
    editor.BlockEnd = nullptr;
    editor.BlockHidden = true;
  }
}

void MarkBlockEndCommand(State& state) {
  EditorState& editor = state.editor;
  ClearBlockMarks(state);
  editor.BlockEnd = CurrentWindow(state).currentLine;
  if (!editor.BlockBegin) {
    editor.BlockHidden = true;
  } else if (Reaches(editor.BlockBegin, editor.BlockEnd)) {
    editor.BlockHidden = false;
  } else {
    editor.BlockBegin = nullptr;
    editor.BlockHidden = true;
  }
}

void HideBlockCommand(State& state) {
  EditorState& editor = state.editor;
  if (!editor.BlockHidden) {
    editor.BlockHidden = true;
    ClearBlockMarks(state);
  } else if (editor.BlockBegin && editor.BlockEnd && Reaches(editor.BlockBegin, editor.BlockEnd)) {
    editor.BlockHidden = false;
  }
}

void CopyBlockCommand(State& state) {
  if (!HaveBlock(state)) return;
  TextLine* first = CopyBlockLines(state);
  if (!first) return;
  TextLine* last = LastLineOf(first);
  TextLine* current = CurrentWindow(state).currentLine;
  if (IsSingleBlankText(current)) {
    // The copy takes the place of the empty text.
    std::swap(current->text, first->text);
    std::swap(current->capacity, first->capacity);
    current->flags = first->flags;
    TextLine* rest = first->next;
    first->next = nullptr;
    DisposeLine(state, first);
    if (rest) LinkChainAfter(state, current, rest, last);
  } else {
    LinkChainAfter(state, current, first, last);
  }
  SyncCursorRows(state);
}

// Each block line is copied below the insertion point before the next one is taken out, so
// when memory runs out halfway every line is either still in the block or at its new place.
void MoveBlockCommand(State& state) {
  if (!HaveBlock(state)) return;
  EditorState& editor = state.editor;
  EditWindow& window = CurrentWindow(state);
  TextLine* const target = window.currentLine;
  if (LiesInBlock(editor, target) || target->next == editor.BlockBegin) return;
  TextLine* probe = NewLine(state, kMoveReserve);
  if (!probe) {
    ShowError(state, kErrNoMemory);
    return;
  }
  DisposeLine(state, probe);

  const bool hidden = editor.BlockHidden;
  TextLine* newBegin = nullptr;
  TextLine* newEnd = nullptr;
  TextLine* place = target;
  bool complete = true;
  // RetireLine moves BlockBegin on to the next block line, and clears both ends after the last.
  while (editor.BlockBegin) {
    TextLine* line = editor.BlockBegin;
    TextLine* copy = CopyOf(state, *line);
    if (!copy) {
      complete = false;
      break;
    }
    if (!newBegin) newBegin = copy;
    newEnd = copy;
    UnlinkLine(state, line);
    RetireLine(state, line);
    LinkAfter(state, place, copy);
    place = copy;
  }
  if (complete) {
    editor.BlockBegin = newBegin;
    editor.BlockEnd = newEnd;
  }
  // Retiring lines above the cursor moves the window's current line on; the cursor stays put.
  window.currentLine = target;
  SyncCursorRows(state);
  ClearBlockMarks(state);
  editor.BlockHidden = hidden;
  if (!complete) ShowError(state, kErrNoMemory);
}

void DeleteBlockCommand(State& state) {
  if (!HaveBlock(state)) return;
  EditorState& editor = state.editor;
  EditWindow& window = CurrentWindow(state);
  TextLine* const keep = LiesInBlock(editor, window.currentLine) ? nullptr : window.currentLine;
  while (editor.BlockBegin && editor.BlockEnd) {
    TextLine* line = editor.BlockBegin;
    if (!line->prev && !line->next) {
      // The text keeps one line: a copy goes to the deleted lines so Esc can bring it back.
      line->flags = 0;
      if (TextLine* copy = CopyOf(state, *line)) RetireLine(state, copy);
      BlankPositions(*line, 1, line->capacity);
      editor.BlockBegin = editor.BlockEnd = nullptr;
      editor.BlockHidden = true;
      break;
    }
    UnlinkLine(state, line);
    RetireLine(state, line);
  }
  // Retiring lines above the cursor moves the window's current line on; the cursor stays put.
  if (keep) window.currentLine = keep;
  SyncCursorRows(state);
  while (window.column > 1 && CharAt(*window.currentLine, window.column) == kBlank) --window.column;
}

void GotoBlockBeginCommand(State& state) {
  if (!HaveBlock(state)) return;
  EditWindow* window = WindowHolding(state, state.editor.BlockBegin);
  if (!window) {
    ShowError(state, kErrBlockGone);
    return;
  }
  state.editor.currentWindow = window;
  window->topLine = window->currentLine = state.editor.BlockBegin;
  window->cursorRow = 1;
  window->column = 1;
}

void GotoBlockEndCommand(State& state) {
  if (!HaveBlock(state)) return;
  EditWindow* window = WindowHolding(state, state.editor.BlockEnd);
  if (!window) {
    ShowError(state, kErrBlockGone);
    return;
  }
  state.editor.currentWindow = window;
  window->topLine = window->currentLine = state.editor.BlockEnd;
  window->cursorRow = 1;
  while (window->cursorRow < TextAreaRows(*window) && window->topLine->prev) {
    window->topLine = window->topLine->prev;
    ++window->cursorRow;
  }
  LineEndCommand(state);
}
