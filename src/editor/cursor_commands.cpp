/*
 * Moves the cursor through the current window's linked lines and keeps the view around it. The
 * position lives in shared window fields: currentLine and column say where the cursor is, and
 * cursorRow counts the rows from topLine down to currentLine, starting at 1. A step that moves one
 * of these must move the others to match. Character, word and line commands step with UpOneLine or
 * DownOneLine after checking for a neighbour, while paging, scrolling and jumps set the fields
 * themselves.
 */
#include "editor/cursor_commands.h"

#include "editor/screen.h"
#include "editor/text_buffer.h"

namespace {

// False at position 0, so the word loops that count down stop there without a bound of their own.
bool WordAt(const TextLine& line, int position) { return position >= 1 && IsWordChar(CharAt(line, position)); }

// ^Q D's end column: after the last character, but a full last position keeps the cursor on it.
int LineEndColumn(const TextLine& line) {
  int c = line.capacity;
  while (c > 1 && CharAt(line, c) == kBlank) --c;
  if (c < line.capacity && CharAt(line, c) != kBlank) ++c;
  return c;
}

// Needs the last line and a column at its capacity, not just behind the last character. StepRight
// would go on raising the column there, so ^F's loop stops on this test.
bool AtTextEnd(const EditWindow& window) {
  return window.column >= window.currentLine->capacity && !window.currentLine->next;
}

// ^F's step: past the capacity it goes on at the start of the next line.
void StepRight(State& state) {
  EditWindow& window = CurrentWindow(state);
  if (window.column >= window.currentLine->capacity && window.currentLine->next) {
    DownOneLine(state);
    window.column = 1;
  } else {
    ++window.column;
  }
}

}  // namespace

void UpOneLine(State& state) {
  EditWindow& window = CurrentWindow(state);
  window.currentLine = window.currentLine->prev;
  // On row 1 the line just left was topLine, so topLine must follow it up; its prev exists because
  // the caller checked it.
  if (window.cursorRow == 1)
    window.topLine = window.topLine->prev;
  else
    --window.cursorRow;
  --window.lineNumber;
  ShowStatusLine(state);
}

void DownOneLine(State& state) {
  EditWindow& window = CurrentWindow(state);
  window.currentLine = window.currentLine->next;
  if (window.cursorRow >= TextAreaRows(window))
    window.topLine = window.topLine->next;
  else
    ++window.cursorRow;
  ++window.lineNumber;
  ShowStatusLine(state);
}

int EndColumnOf(const TextLine& line) {
  // With "ab" in a line of capacity 10, c stops at 2 and the result is 3; a blank line runs down
  // to 0 and gives 1.
  int c = line.capacity;
  while (c > 0 && CharAt(line, c) == kBlank) --c;
  if (c < line.capacity) ++c;
  return c;
}

void CharLeftCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  if (window.column > 1) {
    --window.column;
    if (window.column < window.leftEdge) window.leftEdge = window.column;
  } else if (window.currentLine->prev) {
    UpOneLine(state);
    window.column = static_cast<int16_t>(EndColumnOf(*window.currentLine));
  }
}

void CharRightCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  // The limit is kMaxColumn and not the line's capacity, so the cursor can stand past the stored
  // text; the word commands clip it before they read characters.
  if (window.column < kMaxColumn) ++window.column;
}

void LineUpCommand(State& state) {
  if (CurrentWindow(state).currentLine->prev) UpOneLine(state);
}

void LineDownCommand(State& state) {
  if (CurrentWindow(state).currentLine->next) DownOneLine(state);
}

void WordLeftCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  const TextLine& line = *window.currentLine;
  if (window.column == 1) {
    if (line.prev) {
      UpOneLine(state);
      window.column = static_cast<int16_t>(EndColumnOf(*window.currentLine));
    }
    return;
  }
  int c = window.column > line.capacity ? line.capacity : window.column;
  // In "one two" from column 7, both 7 and 6 are word characters, so c runs down to 4 and the
  // column becomes 5. From 5 the neighbour is blank, so the search passes on to "one" and ends at
  // column 1.
  if (WordAt(line, c) && WordAt(line, c - 1)) {
    while (WordAt(line, c)) --c;  // to the start of this word
  } else {
    if (WordAt(line, c)) --c;  // at a word's start: look for the previous one
    while (c >= 1 && !WordAt(line, c)) --c;
    if (c == 0) {
      window.column = 1;
      return;
    }
    while (WordAt(line, c)) --c;
  }
  window.column = static_cast<int16_t>(c + 1);
}

void WordRightCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  if (AtTextEnd(window)) return;
  if (window.column > window.currentLine->capacity) window.column = window.currentLine->capacity;
  bool overWord = false;
  if (CharAt(*window.currentLine, window.column) == kBlank) {
    const TextLine& line = *window.currentLine;
    int p = window.column + 1;
    while (p <= line.capacity && CharAt(line, p) == kBlank) ++p;
    if (p > line.capacity && line.next) {
      DownOneLine(state);
      window.column = 1;
      return;
    }
    if (p <= line.capacity) window.column = static_cast<int16_t>(p);
  } else {
    CharClass start = ClassOf(CharAt(*window.currentLine, window.column));
    while (ClassOf(CharAt(*window.currentLine, window.column)) == start && !AtTextEnd(window)) StepRight(state);
    overWord = true;
  }
  while (CharAt(*window.currentLine, window.column) == kBlank && window.column < window.currentLine->capacity)
    StepRight(state);
  // Only blanks followed the word, so the loop above ran to the capacity. With "foo" in a line of
  // capacity 10 the column comes back from 10 to 4.
  if (overWord && CharAt(*window.currentLine, window.column) == kBlank) {
    int end = EndColumnOf(*window.currentLine);
    window.column = static_cast<int16_t>(end < window.currentLine->capacity ? end : window.currentLine->capacity);
  }
}

void PageUpCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  if (!window.topLine->prev) {
    window.currentLine = window.topLine;
    window.cursorRow = 1;
    window.lineNumber = 1;
    return;
  }
  // One step less than the rows shown keeps a line of the old page in view. Both pointers move by
  // the same count, so cursorRow stays right.
  for (int i = 0; i < TextAreaRows(window) - 1 && window.topLine->prev; ++i) {
    window.topLine = window.topLine->prev;
    window.currentLine = window.currentLine->prev;
  }
}

void PageDownCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  for (int i = 0; i < TextAreaRows(window) - 1 && window.topLine->next; ++i) {
    window.topLine = window.topLine->next;
    if (window.currentLine->next)
      window.currentLine = window.currentLine->next;
    else
      --window.cursorRow;  // the last line stays current and moves up the screen
  }
}

void ScrollTextDownCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  if (!window.topLine->prev) return;
  window.topLine = window.topLine->prev;
  // On the bottom row the current line would slide out of view, so the cursor passes to the line
  // above it; elsewhere it keeps its line, one row lower.
  if (window.cursorRow >= TextAreaRows(window)) {
    window.currentLine = window.currentLine->prev;
    --window.lineNumber;
    ShowStatusLine(state);
  } else {
    ++window.cursorRow;
  }
}

void ScrollTextUpCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  if (!window.topLine->next) return;
  window.topLine = window.topLine->next;
  if (window.cursorRow == 1) {
    window.currentLine = window.currentLine->next;
    ++window.lineNumber;
    ShowStatusLine(state);
  } else {
    --window.cursorRow;
  }
}

void LineStartOrEndCommand(State& state) {
  if (CurrentWindow(state).column == 1)
    LineEndCommand(state);
  else
    LineStartCommand(state);
}

void LineStartCommand(State& state) { CurrentWindow(state).column = 1; }

void LineEndCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  window.column = static_cast<int16_t>(LineEndColumn(*window.currentLine));
}

void TextStartCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  window.currentLine = window.topLine = FirstLineOf(window.currentLine);
  window.cursorRow = 1;
  window.column = 1;
  window.leftEdge = 1;
}

void TextEndCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  window.currentLine = LastLineOf(window.currentLine);
  window.column = 1;
  window.leftEdge = 1;
  window.topLine = window.currentLine;
  window.cursorRow = 1;
  // Puts the last line on the bottom row; a text of 5 lines in 20 rows stops at the first line
  // with cursorRow 5.
  while (window.cursorRow < TextAreaRows(window) && window.topLine->prev) {
    window.topLine = window.topLine->prev;
    ++window.cursorRow;
  }
  LineEndCommand(state);
}
