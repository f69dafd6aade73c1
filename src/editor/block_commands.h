// Blocks of whole lines: marking, showing and hiding, copying, moving, deleting, and going to
// their ends. A block is every line from BlockBegin through BlockEnd.
#pragma once
#include "state/state.h"

// Takes the display mark off every line of each window's text.
void ClearBlockMarks(State& state);

void MarkBlockBeginCommand(State& state);  // ^K B
void MarkBlockEndCommand(State& state);    // ^K K
void HideBlockCommand(State& state);       // ^K H
void CopyBlockCommand(State& state);       // ^K C
void MoveBlockCommand(State& state);       // ^K V
void DeleteBlockCommand(State& state);     // ^K Y
void GotoBlockBeginCommand(State& state);  // ^Q B
void GotoBlockEndCommand(State& state);    // ^Q K
