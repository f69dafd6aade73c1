// Entering an area from the reader's commands: the scan's failures end the program here, since
// the storage code only returns them.
#pragma once
#include "msgbase/message_area.h"
#include "state/state.h"

// Ends the program for a failed scan: the I/O error report for an unreadable LASTREAD, the
// mailarea problem for one that could be neither read nor created. Nothing for a good scan.
void EndOnAreaProblem(State& state, const AreaResult& result);
// EnterArea, then EndOnAreaProblem.
void EnterAreaOrEnd(State& state);
// The Area command: the numbered list (the list with counts when the areas do not fit it), a
// number that names an area, and that area entered.
void ChooseArea(State& state);
