// Start-up: title screen, configuration, areas, nodelist files and the first message.
#pragma once
#include <string>

#include "state/state.h"

// The title screen with version and free-memory lines, then one key. Skipped when KORVANE.EXE
// lies in the current directory or KORVAED.TLT is missing.
void ShowTitle(State& state);
// Opens the nodelist files; a missing data file or a keyed-file failure ends the program.
void StartNodelist(State& state);
// UserName up to and including its first blank; empty when it holds none.
std::string FirstNameOf(const std::string& userName);
// Everything before the main loop, in its order; may end the program (configuration, nodelist,
// area directory).
void StartUp(State& state, int argc, char** argv);
