// The commands that create, change or remove messages: Enter, Reply (plain and quoting),
// Change, Forward, Kill and Move. The main loop shows the current message after each.
#pragma once
#include "state/state.h"

// A new message (the main loop's E).
void EnterMessageCommand(State& state);
// A reply to the shown message's sender (R), and one that quotes its text ('>').
void ReplyCommand(State& state);
void QuotingReplyCommand(State& state);
// The shown message's attributes and text, saved over its own file.
void ChangeCommand(State& state);
// The shown message sent on to a new addressee, with three lines saying where it came from;
// then the shown message is kept or killed.
void ForwardCommand(State& state);
void KillCommand(State& state);
// The shown message saved into another area, then removed from this one.
void MoveCommand(State& state);

// Deletes the current message's file and moves on, keeping the counters and LASTREAD right.
// stopOnError: a failing delete or LASTREAD write ends the program with the I/O error report;
// otherwise a failed delete leaves the area as it was and a failed LASTREAD write is ignored.
void RemoveCurrent(State& state, bool stopOnError);
// The area number typed at the Move prompt: an empty line is the current area, a line that
// holds no number is 99 (no move).
int MoveTargetOf(const std::string& line, int currentArea);
