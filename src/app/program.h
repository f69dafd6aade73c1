// The program: start-up, the main loop and shutdown. Ends through EndProgram.
#pragma once
#include "state/state.h"

[[noreturn]] void RunProgram(State& state, int argc, char** argv);
