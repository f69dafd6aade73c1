// Date and time stamps from the host clock, in the forms of the message date field.
#pragma once
#include <string>

#include "state/state.h"

// "dd Mon yy", 9 characters: day and year right-aligned with a leading blank, e.g. " 5 May 87".
std::string DateString(State& state);
// "hh:mm:ss", 8 characters, every field zero-padded.
std::string TimeString(State& state);
