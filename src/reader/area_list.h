// The list of areas with their counts (key I, and the Area and Move commands when the areas do not
// fit their numbered list): one row an area, the cursor on the current one.
#pragma once
#include "state/state.h"

// What the list asks on its bottom row when an area is chosen from it for a command.
struct AreaPrompt {
  const char* text = nullptr;  // the question; none: the list's keys are named there
  int abortNumber = -1;        // a number that, typed, gives up as Esc does (Move's 99); -1 none
};

constexpr int kNoAreaChosen = -1;

// Shows the list until an area is chosen, and returns it; kNoAreaChosen when Esc (or the abort
// number) gives up. Arrows, PgUp/PgDn and Home/End move, typed letters find the first area whose name starts
// with them, Enter chooses the area under the cursor. With a question, digits are typed after it
// and Enter then chooses the area of that number. A Squish base is refused on the bottom row.
int ChooseFromAreaList(State& state, const AreaPrompt& prompt);
// Key I: the list, the area chosen entered as the Area command enters it; Esc goes back.
void AreaListCommand(State& state);
