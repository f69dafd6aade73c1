// Typing and the editing keys: insert and overwrite, word wrap, auto-indent, Enter and split,
// the deleting keys, Tab, restoring deleted lines, literal characters, case and mode switches.
#pragma once
#include <cstdint>

#include "state/state.h"

// Types c at the cursor (inserting or overwriting) and wraps past the right margin.
void TypeCharacter(State& state, uint8_t c);
// One key of a pasted text: inserted as text whatever the modes, Enter a hard line end without
// indent, Tab blanks to the next tab stop, other control codes dropped; a word longer than the
// line stays whole (no wrap error).
void PasteCharacter(State& state, uint8_t c);
// Indents the current line like the line above it; false (error 35 shown) when it cannot grow.
bool IndentLikeAbove(State& state);

void EnterCommand(State& state);               // ^M
void SplitLineCommand(State& state);           // ^N
void DeleteLeftCommand(State& state);          // ^H
void DeleteUnderCursorCommand(State& state);   // ^G, 127
void DeleteWordRightCommand(State& state);     // ^T
void DeleteLineCommand(State& state);          // ^Y
void DeleteToLineEndCommand(State& state);     // ^Q Y
void TabCommand(State& state);                 // ^I
void RestoreDeletedLineCommand(State& state);  // Esc
void LiteralCommand(State& state);             // ^P
void SwitchCaseCommand(State& state);          // ^O K
void SwitchInsertCommand(State& state);        // ^V
void SwitchWordWrapCommand(State& state);      // ^O W
void SwitchAutoIndentCommand(State& state);    // ^Q I
void EraseTextCommand(State& state);           // ^Q E
