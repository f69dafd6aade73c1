// The three bottom rows of the reading screen: menu, status and prompt, and the goto entry.
#pragma once
#include <cstdint>

#include "state/state.h"

// Draws the menu (unless in expert mode) and the status line, then returns one command key:
// typed characters as they are, N/P/U/D/H for the arrows and page keys, 0 for other special keys.
uint8_t CommandBar(State& state);
// The goto entry on row 25, started with its first digit; ends with GotoMessage.
void GotoEntry(State& state, uint8_t firstDigit);
