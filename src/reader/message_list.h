// The list of the current area's messages (key L): one row a message, the cursor on the current
// one; the headers are read once when the list opens.
#pragma once
#include "state/state.h"

// Shows the list until Enter makes the message under the cursor the current one or Esc goes back;
// arrows, PgUp/PgDn and Home/End move.
void MessageListCommand(State& state);
