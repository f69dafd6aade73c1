// The editor's text: a doubly linked list of blank-padded lines, the windows that view it, and
// the primitive line operations every command is built from.
#pragma once
#include <string>

#include "state/state.h"

constexpr uint8_t kBlank = ' ';

EditWindow& CurrentWindow(State& state);
// Rows of a window's text area (17 for the editor's window).
int TextAreaRows(const EditWindow& window);
// The view follows a current line that moved one line down: the cursor row, or the top line.
void MoveViewDownOne(EditWindow& window);

// The character at a position; blanks outside 1..capacity.
uint8_t CharAt(const TextLine& line, int position);
// The last position holding a non-blank; an all-blank line gives floor (0 or 1), and with
// floor 1 a line whose only character is at position 1 gives 1 as well.
int LastNonBlank(const TextLine& line, int floor);
bool IsBlankLine(const TextLine& line);
// Word characters: the apostrophe, digits and the letters A..Z, a..z.
bool IsWordChar(uint8_t c);
// What word movement and ^T tell apart: blanks, word characters and everything else.
enum CharClass { kBlankClass, kWordClass, kOtherClass };
CharClass ClassOf(uint8_t c);
void BlankPositions(TextLine& line, int from, int to);  // clipped to 1..capacity
TextLine* FirstLineOf(TextLine* line);
TextLine* LastLineOf(TextLine* line);
// The text is a single line holding only blanks.
bool IsSingleBlankText(const TextLine* line);

// A blank line of at least n positions, unlinked; none when the memory reserve would be touched.
TextLine* NewLine(State& state, int n);
void DisposeLine(State& state, TextLine* line);
// Releases a line and every line after it.
void DisposeLines(State& state, TextLine* first);
// Makes room for n positions, keeping the text; false (nothing changed) past the longest line
// or the memory reserve.
bool GrowLine(State& state, TextLine* line, int n);
// A new line of n positions after the current line becomes current; the view moves down one.
bool InsertLineAfterCurrent(State& state, int n);
// Every change to the text's links goes through these, so that line counting knows of it.
void LinkAfter(State& state, TextLine* anchor, TextLine* line);
// The lines first..last, linked among themselves, go in after anchor.
void LinkChainAfter(State& state, TextLine* anchor, TextLine* first, TextLine* last);
void LinkBefore(State& state, TextLine* anchor, TextLine* line);
// Takes a line out of the list; its own links keep naming its former neighbours.
void UnlinkLine(State& state, TextLine* line);
// An unlinked line leaves the text for DeletedLines: block ends, windows and markers let go of it.
void RetireLine(State& state, TextLine* line);
// The line retired last, unlinked from DeletedLines; none when it is empty.
TextLine* TakeNewestDeletedLine(State& state);
// The next line's text joins the current line at the cursor column (errors 41 and 35).
bool JoinNextLine(State& state);
void SyncCursorRows(State& state);
// Line numbers of every window.
bool RecountLineNumbers(State& state);  // false when a waiting key stopped it
EditWindow* OpenEditWindow(State& state, int firstRow, int height, const std::string& title, int row,
                           int column);
// Pours MessageText into lines at the cursor, each line prefixed " >" when quoting (error 40).
// False (after error 40) when memory ran out and only part of the text was loaded.
bool LoadMessageText(State& state, bool quoting);
// Releases every line, the deleted lines and the windows.
void ReleaseEditorText(State& state);
