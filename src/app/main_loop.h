// The main loop: one command key per pass, dispatched through a table.
#pragma once
#include <cstdint>

#include "state/state.h"

struct CommandEntry {
  const char* keys;                     // the characters that run it (case-sensitive)
  void (*run)(State& state, uint8_t key);
  bool showAfter;                       // ShowCurrent reads and draws the message again
};

// The entry for key, or nullptr: such a key rings the bell twice and redraws nothing.
const CommandEntry* FindCommand(uint8_t key);
// Runs one command key as a pass of the main loop does.
void RunCommandKey(State& state, uint8_t key);
// Passes until Quit.
void RunMainLoop(State& state);
