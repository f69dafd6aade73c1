#include <cstdio>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/terminal.h"
#include "state/state.h"

int main(int argc, char** argv) {
  if (const auto answer = CommandLineAnswer(argc, argv)) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }
  static Host host;    // static: the state outlives every way out through EndProgram
  static State state;
  if (!AttachTerminal(host)) return 2;
  state.host = &host;
  RunProgram(state, argc, argv);  // ends through EndProgram
  return 0;
}
