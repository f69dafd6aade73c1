// Cursor movement: by character, word, line, page and scroll step, to the ends of the line and
// of the text. None of them changes the text.
#pragma once
#include "state/state.h"

// One line up / down, keeping the screen row where the view allows; the line must exist.
void UpOneLine(State& state);
void DownOneLine(State& state);
// The column after the last character (1 for a blank line, the capacity for a full line).
int EndColumnOf(const TextLine& line);

void CharLeftCommand(State& state);        // ^S
void CharRightCommand(State& state);       // ^D
void LineUpCommand(State& state);          // ^E
void LineDownCommand(State& state);        // ^X
void WordLeftCommand(State& state);        // ^A
void WordRightCommand(State& state);       // ^F
void PageUpCommand(State& state);          // ^R
void PageDownCommand(State& state);        // ^C
void ScrollTextDownCommand(State& state);  // ^W
void ScrollTextUpCommand(State& state);    // ^Z
void LineStartOrEndCommand(State& state);  // ^J
void LineStartCommand(State& state);       // ^Q S
void LineEndCommand(State& state);         // ^Q D
void TextStartCommand(State& state);       // ^Q R
void TextEndCommand(State& state);         // ^Q C
