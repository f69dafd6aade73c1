/*
 * Applies editing keys to the current window: typing, line breaks, tabs, deletions and mode
 * switches. Commands that need room grow or create a line before they change the text, so a memory
 * error ends them early. Typed, pasted and literal characters meet in TypeCharacter, which calls
 * WrapWord once the column passes the right margin. Line commands such as Enter and line deletion
 * set currentLine first and then let SyncCursorRows derive the cursor row. Deleted lines go
 * through RetireLine to the deleted lines, and RestoreDeletedLineCommand brings back the newest.
 */
#include "editor/typing_commands.h"

#include <cstring>
#include <utility>

#include "console/error_display.h"
#include "editor/cursor_commands.h"
#include "editor/key_loop.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/keys.h"

namespace {

// Removes count positions from `from` on; the rest moves left and blanks fill the end.
void RemovePositions(TextLine& line, int from, int count) {
  // Callers keep from + count at most capacity + 1. With capacity 15, from 5 and count 3,
  // positions 8..15 move to 5..12 and 13..15 turn blank. When the removed part reaches the end
  // there is nothing to move and the blanks do it alone.
  int cap = line.capacity;
  if (count <= 0 || from > cap) return;
  if (from + count <= cap) std::memmove(&line.text[from], &line.text[from + count], cap - from - count + 1);
  BlankPositions(line, cap - count + 1, cap);
}

int FirstNonBlank(const TextLine& line) {
  for (int p = 1; p <= line.capacity; ++p)
    if (line.text[p] != kBlank) return p;
  return 1;
}

// Moves the word being typed past the right margin to the next line.
void WrapWord(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine* above = window.currentLine;
  const int left = window.leftMargin;
  int last = above->capacity;
  while (last > left && CharAt(*above, last) == kBlank) --last;
  // Starts at the character just typed and walks left to the blank before its word. Stopping at
  // the left margin on a non-blank means the word fills the line from the margin on, with no place
  // to break.
  int p = window.column - 1;
  while (p > left && CharAt(*above, p) != kBlank) --p;
  if (p == left && CharAt(*above, p) != kBlank) {
    // A pasted word (a long URL) longer than the line stays whole on it.
    if (!state.editor.pasting) ShowError(state, kErrCannotWrap);
    return;
  }
  // The cursor follows a blank with no text after it, so there is no word to move.
  if (last < p) return;
  // Positions p + 1..last go to the next line from the left margin on; the count includes one
  // position beyond them.
  const int room = left + last - p;
  if (!window.overwrite || !above->next) {
    if (!InsertLineAfterCurrent(state, room)) {
      ShowError(state, kErrNoMemory);
      return;
    }
    if (left == 1) window.currentLine->flags |= kSoftEnd;
  } else {
    if (!GrowLine(state, above->next, room)) {
      ShowError(state, kErrNoMemory);
      return;
    }
    // In overwrite mode the word replaces the start of the line below instead of adding a line.
    // The view is adjusted by SyncCursorRows at the end.
    window.currentLine = above->next;
  }
  if (left == 1) above->flags |= kSoftEnd;
  std::memcpy(&window.currentLine->text[left], &above->text[p + 1], last - p);
  BlankPositions(*above, p, last);
  // k is how many characters of the word lie before the cursor. With margins 1 and 70, a letter
  // typed at 71 and a blank at 66, positions 67..71 move to 1..5; the column was 72, so k is 5 and
  // the new column 6. IndentLikeAbove resets the column to the indent, so k is added again after
  // it.
  const int k = window.column - p - 1;
  window.column = static_cast<int16_t>(left + k);
  if (window.autoIndent && IndentLikeAbove(state)) window.column = static_cast<int16_t>(window.column + k);
  SyncCursorRows(state);
}

}  // namespace

void TypeCharacter(State& state, uint8_t c) {
  EditWindow& window = CurrentWindow(state);
  TextLine* line = window.currentLine;
  const int column = window.column;
  // The column is held in 16 bits, so the increment below would overflow.
  if (column >= 32767) return;
  if (column < window.leftEdge) window.leftEdge = window.column;
  if (column > window.leftEdge + window.textColumns - 2) ScrollHorizontally(window);
  if (!window.overwrite) {
    int n = column + 1;
    // A character in the last position would fall off in the shift, so the line grows by at least
    // one position first.
    if (line->text[line->capacity] != kBlank && n < line->capacity + 1) n = line->capacity + 1;
    if (line->capacity < n && !GrowLine(state, line, n)) {
      ShowError(state, kErrNoMemory);
      return;
    }
    // With capacity 15 and column 5, positions 5..14 move to 6..15. The capacity is read again
    // here because GrowLine may have changed it.
    std::memmove(&line->text[column + 1], &line->text[column], line->capacity - column);
  } else if (column + 1 > line->capacity && !GrowLine(state, line, column + 16)) {
    ShowError(state, kErrNoMemory);
    return;
  }
  line->text[column] = c;
  if (window.leftMargin != 1) line->flags &= ~kSoftEnd;
  DrawCurrentLineRow(state);
  ++window.column;
  PlaceEditorCursor(state);
  state.editorConsole.CursorDirty = true;
  // Tested after the column has moved on: a character at the right margin itself stays, one beyond
  // it triggers the wrap.
  if (window.wordWrap && window.column > window.rightMargin + 1) WrapWord(state);
}

void PasteCharacter(State& state, uint8_t c) {
  EditWindow& window = CurrentWindow(state);
  const bool overwrite = window.overwrite, autoIndent = window.autoIndent;
  // Pasted text brings its own indentation and must push existing text aside, so both modes are
  // off for this one character and put back afterwards. Control codes other than Enter and Tab are
  // dropped.
  window.overwrite = false;
  window.autoIndent = false;
  if (c == kEnter)
    EnterCommand(state);
  else if (c == kTab)
    TabCommand(state);
  else if (c >= 32 && c != kDeleteChar)
    TypeCharacter(state, c);
  window.overwrite = overwrite;
  window.autoIndent = autoIndent;
}

// Expects the line's text to begin at the left margin. If the line above starts at 5 and the
// margin is 1, text at 1..10 moves to 5..14, positions 1..4 turn blank and the column becomes 5.
// False means the line could not grow; text and column are then unchanged. Without a line above
// nothing happens and the result is true.
bool IndentLikeAbove(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine* line = window.currentLine;
  TextLine* above = line->prev;
  if (!above) return true;
  int i = 1;
  while (i < above->capacity && above->text[i] == kBlank) ++i;
  if (i >= above->capacity) i = 1;  // a blank line above gives no indent
  const int left = window.leftMargin;
  const int d = i - left;
  if (d > 0) {
    int last = LastNonBlank(*line, 0);
    if (last >= left) {
      if (!GrowLine(state, line, last + d)) {
        ShowError(state, kErrNoMemory);
        SyncCursorRows(state);
        return false;
      }
      std::memmove(&line->text[left + d], &line->text[left], last - left + 1);
    }
    BlankPositions(*line, left, left + d - 1);
  }
  window.column = static_cast<int16_t>(i);
  if (i != 1) above->flags &= ~kSoftEnd;  // an indented continuation ends the line above
  return true;
}

void EnterCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine* above = window.currentLine;
  TextLine* line = NewLine(state, 16);
  if (!line) {
    ShowError(state, kErrNoMemory);
    return;
  }
  if (!window.overwrite) {
    const int last = LastNonBlank(*above, 1);
    // Counts the positions from the cursor to the capacity, so the copy below ends exactly at the
    // last one. A cursor beyond the capacity gives 1.
    int n = above->capacity - window.column + 1;
    if (n < 1) n = 1;
    // Made big enough before it is linked, so a failure leaves the text as it was.
    if (!GrowLine(state, line, n)) {
      DisposeLine(state, line);
      ShowError(state, kErrNoMemory);
      return;
    }
    above->flags &= ~kSoftEnd;
    LinkAfter(state, above, line);
    window.currentLine = line;
    ++window.lineNumber;
    ShowStatusLine(state);
    MoveViewDownOne(window);
    window.leftEdge = 1;
    if (last >= window.column) {
      std::memcpy(&line->text[1], &above->text[window.column], n);
      BlankPositions(*above, window.column, window.column + n - 1);
    }
    // Runs after the tail has left the line above. Enter at column 1 therefore leaves a blank line
    // there, and the moved text gets no further indent.
    if (window.autoIndent)
      IndentLikeAbove(state);
    else
      window.column = window.leftMargin;
  } else {
    // Overwrite mode splits nothing: the cursor just goes to the next line, and the new line is
    // used when there is none. Either way above->next is valid afterwards.
    if (!above->next)
      LinkAfter(state, above, line);
    else
      DisposeLine(state, line);
    ++window.lineNumber;
    window.currentLine = above->next;
    MoveViewDownOne(window);
    window.leftEdge = 1;
    above->flags &= ~kSoftEnd;
    window.column = static_cast<int16_t>(window.autoIndent ? FirstNonBlank(*above) : 1);
  }
  SyncCursorRows(state);
}

void SplitLineCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine* current = window.currentLine;
  const int last = LastNonBlank(*current, 0);
  // With the last character at 20 and the cursor at 12, 9 characters move down. A cursor past the
  // text gives 0 and a blank line follows. Unlike Enter, the cursor stays on the current line.
  int n = last - window.column + 1;
  if (n < 0) n = 0;
  TextLine* line = NewLine(state, n);
  if (!line) {
    ShowError(state, kErrNoMemory);
    return;
  }
  LinkAfter(state, current, line);
  current->flags &= ~kSoftEnd;
  if (n > 0) {
    std::memcpy(&line->text[1], &current->text[window.column], n);
    BlankPositions(*current, window.column, last);
  }
  SyncCursorRows(state);
}

void DeleteLeftCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine* line = window.currentLine;
  if (window.column == 1) {
    if (!line->prev) return;
    UpOneLine(state);
    // Set before the join, since JoinNextLine copies to the cursor column. Floor 0 makes a blank
    // upper line give column 1. If the join is refused, the cursor stays at the end of the upper
    // line.
    window.column = static_cast<int16_t>(LastNonBlank(*window.currentLine, 0) + 1);
    JoinNextLine(state);
  } else if (window.column > line->capacity) {
    --window.column;
  } else {
    RemovePositions(*line, window.column - 1, 1);
    --window.column;
  }
}

void DeleteUnderCursorCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine* line = window.currentLine;
  if (window.column >= line->capacity && !GrowLine(state, line, window.column + 1)) {
    ShowError(state, kErrNoMemory);
    return;
  }
  // Both are taken before the removal changes the line. With floor 1 a blank line also gives 1, so
  // at column 1 it is wasBlank that lets the next line join.
  const int last = LastNonBlank(*line, 1);
  const bool wasBlank = IsBlankLine(*line);
  RemovePositions(*line, window.column, 1);
  if (window.column > last || wasBlank) JoinNextLine(state);
}

// Removes the run of one character class at the cursor and then the blanks after it: at column 1
// of "foo  bar", first "foo" and then two blanks go, leaving "bar". Past the text it joins the
// next line instead and stops there.
void DeleteWordRightCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine* line = window.currentLine;
  const int column = window.column;
  if (column >= line->capacity) {
    if (!GrowLine(state, line, column + 1)) {
      ShowError(state, kErrNoMemory);
      return;
    }
    if (column > LastNonBlank(*line, 1) && JoinNextLine(state)) return;
  } else if (CharAt(*line, column) != kBlank) {
    const CharClass run = ClassOf(CharAt(*line, column));
    const int last = LastNonBlank(*line, 0);
    int end = column;
    while (end <= last && ClassOf(CharAt(*line, end)) == run) ++end;
    RemovePositions(*line, column, end - column);
  } else if ((column > LastNonBlank(*line, 1) || IsBlankLine(*line)) && JoinNextLine(state)) {
    return;
  }
  if (CharAt(*line, column) == kBlank) {
    int end = column;
    while (end <= line->capacity && CharAt(*line, end) == kBlank) ++end;
    // An end beyond the capacity means the rest of the line is blank, with nothing to pull left.
    if (end <= line->capacity) RemovePositions(*line, column, end - column);
  }
}

void DeleteLineCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine* line = window.currentLine;
  if (!line->prev && !line->next) {
    // The text keeps one line: a copy goes to the deleted lines so Esc can bring it back.
    line->flags = 0;
    // The copy gets the same buffer size, because rounding up from a capacity gives back the size
    // it came from, so taking over the text keeps the two in step.
    if (TextLine* copy = NewLine(state, line->capacity)) {
      copy->text = line->text;
      RetireLine(state, copy);
    }
    BlankPositions(*line, 1, line->capacity);
  } else if (!line->prev) {
    // This window moves off the line before it is retired; RetireLine then corrects the other
    // windows that still show it.
    window.topLine = window.currentLine = line->next;
    UnlinkLine(state, line);
    RetireLine(state, line);
  } else if (!line->next) {
    // If the line was also the top line, RetireLine moves the top to the previous line.
    window.currentLine = line->prev;
    UnlinkLine(state, line);
    RetireLine(state, line);
  } else {
    TextLine* const below = line->next;
    if (window.topLine == line) window.topLine = below;
    window.currentLine = below;
    UnlinkLine(state, line);
    RetireLine(state, line);
    // RetireLine sees a line gone from above the cursor and moves the cursor one line on to
    // keep its row; here the line below has already taken the deleted one's place.
    window.currentLine = below;
  }
  window.column = 1;
  SyncCursorRows(state);
}

void DeleteToLineEndCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  // Clipping makes this do nothing when the cursor is beyond the capacity.
  BlankPositions(*window.currentLine, window.column, window.currentLine->capacity);
}

void TabCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine* line = window.currentLine;
  const int width = state.editor.TabWidth > 0 ? state.editor.TabWidth : 8;
  const int column = window.column;
  // With width 8, columns 1 to 8 go to 9 and column 9 goes to 17.
  const int stop = ((column - 1) / width + 1) * width + 1;
  if (stop > kMaxColumn) return;
  if (window.overwrite || column > line->capacity) {
    window.column = static_cast<int16_t>(stop);
    return;
  }
  const int last = LastNonBlank(*line, 1);
  // With column 3, stop 9 and the last character at 10, positions 3..10 move to 9..16, so 16 are
  // needed and 3..8 turn blank.
  const int need = last + (stop - column);
  if (need > line->capacity && !GrowLine(state, line, need)) {
    ShowError(state, kErrNoMemory);
    return;
  }
  if (last >= column) std::memmove(&line->text[stop], &line->text[column], last - column + 1);
  BlankPositions(*line, column, stop - 1);
  window.column = static_cast<int16_t>(stop);
}

void RestoreDeletedLineCommand(State& state) {
  TextLine* line = TakeNewestDeletedLine(state);
  if (!line) return;
  line->flags = 0;
  EditWindow& window = CurrentWindow(state);
  TextLine* current = window.currentLine;
  if (IsSingleBlankText(current)) {
    // The blank line takes over the restored buffer instead of being replaced, so windows pointing
    // at it stay valid. Capacity must be swapped along with the text it describes.
    std::swap(current->text, line->text);
    std::swap(current->capacity, line->capacity);
    DisposeLine(state, line);
  } else {
    LinkBefore(state, current, line);
    // The line goes in above the current one; if that was the top, the view must start with the
    // new line to show it.
    if (window.topLine == current) window.topLine = line;
    window.currentLine = line;
  }
  SyncCursorRows(state);
}

void LiteralCommand(State& state) {
  uint8_t c = ReadSecondKey(state);
  // The flag, not the code, tells an interruption apart from a typed 255. A NUL in the text
  // would end the stored message there.
  if (!state.editorConsole.Interrupted && c != 0) TypeCharacter(state, c);
}

void SwitchCaseCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine& line = *window.currentLine;
  if (window.column > line.capacity) return;
  // A reference into the buffer, so the assignments below change the text itself. Characters
  // outside A..Z and a..z stay as they are.
  uint8_t& c = line.text[window.column];
  if (c >= 'A' && c <= 'Z')
    c = static_cast<uint8_t>(c + 32);
  else if (c >= 'a' && c <= 'z')
    c = static_cast<uint8_t>(c - 32);
}

void SwitchInsertCommand(State& state) { CurrentWindow(state).overwrite = !CurrentWindow(state).overwrite; }

void SwitchWordWrapCommand(State& state) { CurrentWindow(state).wordWrap = !CurrentWindow(state).wordWrap; }

void SwitchAutoIndentCommand(State& state) { CurrentWindow(state).autoIndent = !CurrentWindow(state).autoIndent; }

void EraseTextCommand(State& state) {
  // Allocated before anything is released, so a failure keeps the old text.
  TextLine* fresh = NewLine(state, 16);
  if (!fresh) {
    ShowError(state, kErrNoMemory);
    return;
  }
  EditorState& editor = state.editor;
  // Frees the lines of the text alone; those in DeletedLines are not on this chain and can still
  // be restored. Block ends, markers and windows still hold freed addresses until they are reset
  // below.
  DisposeLines(state, FirstLineOf(CurrentWindow(state).currentLine));
  editor.BlockBegin = editor.BlockEnd = nullptr;
  editor.BlockHidden = true;
  for (TextLine*& marker : editor.Markers) marker = nullptr;
  EditWindow* window = editor.WindowRing;
  do {
    window->topLine = window->currentLine = fresh;
    window->cursorRow = 1;
    window->column = 1;
    window = window->next;
  } while (window != editor.WindowRing);
}
