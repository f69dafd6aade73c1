// Nothing typed is lost: when the program is ended from outside (hangup, termination) while the
// editor is open, its text goes to a file in the form ^K W writes, so ^K R reads it back.
#pragma once
#include <string>

#include "state/state.h"

// Writes the editor's text to KORVANE.SAV in the current directory, or to the first free one of
// KORVANE.SV1..KORVANE.SV9 there when an earlier save is in the way (never over it), or else in
// the same way under $HOME. Sets the host's emergency notice that says where it went. Returns the
// name written, "" when the text is empty or could be written nowhere.
std::string EmergencySave(State& state);

// The editor arms the save for its time on the screen and disarms it when it leaves.
void ArmEmergencySave(State& state);
void DisarmEmergencySave(State& state);
