// The list of areas with their counts (key I): one row an area, the cursor on the current one.
#pragma once
#include "state/state.h"

// Shows the list until Enter opens an area (entered as the Area command enters it) or Esc goes
// back; arrows, PgUp/PgDn and Home/End move, typed letters find the first area whose name starts
// with them.
void AreaListCommand(State& state);
