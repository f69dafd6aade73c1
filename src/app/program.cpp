#include "app/program.h"

// Placeholder until the program frame lands.
void RunProgram(State& state, int, char**) { EndProgram(*state.host, 0, false); }
