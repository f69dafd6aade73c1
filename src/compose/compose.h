// The last stage of every composing command: the editor on the prepared header, and the save
// that writes the message file, once per address for broadcasts and carbon copies.
#pragma once
#include <string>

#include "msgbase/message_area.h"
#include "state/state.h"

// Runs the editor (or saves at once when the request saves directly). True when the message was saved and every
// copy written; false when the user discarded it or a copy failed.
bool ComposeMessage(State& state);
// The editor's save (^K D, F2): writes the message and leaves the editor. When a file cannot be
// written the failure is shown and, in the editor, the editor stays open with its text.
void SaveMessage(State& state);
// Move's save: the message as its area stored it, as a new message of the current area.
// True when written; a failure is shown on row 25 and waits for a key.
bool SaveMovedMessage(State& state, const MovedMessage& moved);
