// The reading screen: the six header rows and the text window below them (rows 7 to 22 at 80x25,
// every row down to the command bar on a taller terminal), page by page.
#pragma once
#include "state/state.h"

// The column the text wraps at: the right margin, or the width minus 2 on a wider terminal that
// is narrower than the margin plus 2 (at 80 columns the margin holds, as it always did).
int ReaderWrapColumn(const State& state);

// The shown message's fields (names and subject in the local charset, addresses, points, zones,
// times read) and its charset, from the buffers ReadMessage filled: once when it is read.
void DecodeShownMessage(State& state);
// Draws rows 1 to 6 from the current message and the decoded fields; changes nothing.
void ShowHeader(State& state);
// "Reading message........" on the bottom row while the message is read; page 1 is next.
void AnnounceReading(State& state);
// "NO MESSAGES in <area> !" on a cleared screen.
void ShowNoMessages(State& state);
// The labels of the set attribute bits at the cursor, then "Subj:" or "File:" at row 5.
void ShowAttributes(State& state);
// Draws page `page` of MessageText into the text window. On return page is the page on the screen:
// at least 1, and one back when the requested page lies beyond the end of the text.
void ShowTextPage(State& state, int& page);
// A message file shorter than a header: its number, file name and size on the header rows.
void ShowDamagedMessage(State& state);
// Reads the current message again, raises LastRead, draws it and counts the showing. A missing
// file leaves LastRead alone; a damaged one is shown as such and not counted.
void ShowCurrent(State& state);
// The message screen drawn again at the screen's size: header, then the page shown, from the same
// first line; the command bar rows below it are kept as they are.
void RedrawMessageScreen(State& state);
