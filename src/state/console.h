// Reader console (screen cursor, intensities, typed-line input).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "state/charset.h"

struct State;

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
  // The charset written bytes are shown through: the shown message's while the reader draws it,
  // the local one otherwise (CP437 without the full display).
  CharsetId charset = CharsetId::Cp437;
  // Draws the current screen again after a resize (the rows below the text window are already
  // moved to the bottom); set by the screen that is shown, cleared by ConsoleClearScreen. A list
  // binds its own cursor into it.
  std::function<void(State& state)> redrawScreen;
};
