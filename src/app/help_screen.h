// The reader's help screen: the keys of the command bar, until any key.
#pragma once
#include "state/state.h"

// The help screen's rows.
void DrawHelpScreen(State& state);
// Shows the keys over the whole screen, waits for one key and puts the screen back as it was
// (the message is not read again, so it is not counted as shown once more).
void ShowHelpScreen(State& state);
