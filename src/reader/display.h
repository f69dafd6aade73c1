// The reading screen: the six header rows and the text window of rows 7 to 22, page by page.
#pragma once
#include "state/state.h"

constexpr int kTextFirstRow = 7;
constexpr int kTextLastRow = 22;

// Draws rows 1 to 6 from MessageHeader and MessageText and fills MessageFields.
void ShowHeader(State& state);
// The labels of the set attribute bits at the cursor, then "Subj:" or "File:" at row 5.
void ShowAttributes(State& state);
// Draws page `page` of MessageText into rows 7 to 22. On return page is the page on the screen:
// at least 1, and one back when the requested page lies beyond the end of the text.
void ShowTextPage(State& state, int& page);
// A message file shorter than a header: its number, file name and size on the header rows.
void ShowDamagedMessage(State& state);
// Reads the current message again, raises LastRead, draws it and counts the showing. A missing
// file leaves LastRead alone; a damaged one is shown as such and not counted.
void ShowCurrent(State& state);
