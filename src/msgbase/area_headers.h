// The messages of the current area read once, for the lists: each one's number and decoded
// message, in the order of their numbers, for *.MSG directories and JAM bases alike. Nothing is
// written.
#pragma once
#include <vector>

#include "msgbase/decoded_message.h"
#include "state/state.h"

// Reads every message of the current area into `messages` (their `number` set); a message that
// cannot be read is left out.
void ReadAreaHeaders(State& state, std::vector<DecodedMessage>& messages);
