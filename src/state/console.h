// Reader console (screen cursor, intensities, typed-line input).
#pragma once
#include <cstdint>
#include <string>

constexpr int kConsoleLineCapacity = 126;  // characters ReadConsoleLine takes at most

struct ConsoleState {
  // The program starts in high intensity; start-up switches to low before it writes anything.
  uint8_t attribute = 0x0E;
  // Scan code of an extended key whose Esc ReadConsoleKey already returned; 0 when none.
  uint8_t pendingScan = 0;
  // The key read last came inside a pasted text (between the terminal's paste marks).
  bool pasting = false;
  // The line typed last (at most kConsoleLineCapacity), kept for the whole run for Ctrl-D/Ctrl-R.
  std::string lastLine;
};
