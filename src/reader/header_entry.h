// The header of a message being composed, filled in on rows 1 to 5 before the editor opens:
// addressee, address or broadcast file, subject, and the attribute menu.
#pragma once
#include <cstdint>

#include "state/state.h"

// An empty header for a new message on rows 1 to 4; the sender is the user at the point.
// MessageText is emptied unless a quoting reply or a direct save needs it.
void NewHeaderScreen(State& state);
// The addressee's name and, in the net mail area, the address or a broadcast file "=name".
// False when the user gave up with an empty entry.
bool AskAddressee(State& state);
// False on an empty subject.
bool AskSubject(State& state);
// The reply's header: the addressee shown, the old subject offered as the default.
void ReplyHeader(State& state);
// True for GoEdit (or Enter), false when the user confirmed Quit.
bool HeaderMenu(State& state);
// Reads keys without echo until one of allowed comes (letters in capitals); returns it in capitals.
uint8_t ReadChoiceKey(State& state, const char* allowed);
// key: one of P, C, F, H, K, R, U. At most one of file attached, file request and update
// request stays set; row 1 shows the result.
void ToggleAttribute(State& state, uint8_t key);
