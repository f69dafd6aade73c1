// Shaping paragraphs: the margins, the tab width, refilling a paragraph between the margins and
// centring a line.
#pragma once
#include "state/state.h"

// Leading blanks go and every run of blanks inside the text becomes one; the text is then moved
// to start at the left margin. False when the line cannot grow for that (nothing shown).
bool NormaliseLine(State& state, TextLine* line);
// Refills the paragraph from the current line on between the margins: long lines push their
// last words into the next line, short ones pull words up from a following soft-ended line.
void ReformatParagraph(State& state);  // ^B

void LeftMarginCommand(State& state);   // ^O L
void RightMarginCommand(State& state);  // ^O R
void TabWidthCommand(State& state);     // ^K T
void CentreLineCommand(State& state);   // ^O C
