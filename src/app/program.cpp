#include "app/program.h"

#include "app/main_loop.h"
#include "app/startup.h"
#include "console/console.h"

// Nothing is saved at the end: every change to a file was written when it happened.
void RunProgram(State& state, int argc, char** argv) {
  ConsoleConnect(state);
  StartUp(state, argc, argv);
  RunMainLoop(state);
  ConsoleLineEnd(state);
  EndProgram(*state.host, 0, false);
}
