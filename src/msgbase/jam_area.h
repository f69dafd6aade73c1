// A JAM base as the current mail area: the cursor's numbering over the base's index, the current
// message in the display buffers, and writes from a stored message's bytes. The JAM side of
// msgbase/message_area.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/message_area.h"
#include "state/state.h"

AreaResult ScanJamArea(State& state);
void NextJamAreaMessage(State& state);
void PreviousJamAreaMessage(State& state);
// Reads the base's header again, and its index when another program changed it.
void RefreshJamArea(State& state);
bool JamAreaMessageExists(State& state, int16_t number);
FileResult ReadJamAreaMessage(State& state);
FileResult MarkJamAreaMessageRead(State& state, int16_t number);
FileResult SaveJamAreaLastRead(State& state);
AreaWrite RemoveJamAreaMessage(State& state, int16_t number);
// A composed message and its text as JAM stores it (the control lines stay in the text, where
// writing takes them out).
DecodedMessage DecodedFromShown(const ShownMessage& message, std::string_view text);
AreaWrite WriteJamAreaMessage(State& state, DecodedMessage message, bool moved);
AreaWrite ReplaceJamAreaMessage(State& state, DecodedMessage message);
FileResult ReadJamAreaMovedMessage(State& state, int16_t number, DecodedMessage& message);
void ReopenJamArea(State& state);
