// The editor's file commands (read a file in, write the text out, the carbon-copy list), leaving
// without saving, the nine markers and going to a line or column.
#pragma once
#include "console/error_display.h"
#include "platform/files.h"
#include "state/state.h"

void ReadFileCommand(State& state);       // ^K R, F5
void WriteFileCommand(State& state);      // ^K W, F6
void CarbonCopiesCommand(State& state);   // ^K A, F10
void DiscardCommand(State& state);        // ^K Q, F1
void SetMarkerCommand(State& state);      // ^K M
void JumpToMarkerCommand(State& state);   // ^Q J
void GotoLineCommand(State& state);       // ^O N
void GotoColumnCommand(State& state);     // ^O I

// Marker n := the current line (error 28 outside 1..9).
void SetMarker(State& state, int n);
// To the line of marker n, in the first window that holds it (errors 28, 29, 30).
void JumpToMarker(State& state, int n);
template <int N>
void SetMarkerNCommand(State& state) {  // ^K 1..9
  SetMarker(state, N);
}
template <int N>
void JumpToMarkerNCommand(State& state) {  // ^Q 1..9
  JumpToMarker(state, N);
}

// The whole text in the text-file form that ^K R reads back: each line's characters, CR LF after
// a hard end or 141 LF after a soft one, two ^Z bytes at the end. Writes into the caller's open
// file; shows nothing. Returns kErrNone, or the error for the failed write (6, or 39 for a full
// disk). watchInterrupt: ^U stops the writing early.
EditorError WriteTextInto(State& state, DosFile& file, bool watchInterrupt);
