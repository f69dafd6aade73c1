// The text page of the full display: every message through its own charset, tabs, LF-only texts
// and words longer than a row shown whole.
#pragma once
#include "state/state.h"

// Draws page `page` into the cleared text window from the text position after p, as the classic
// pager does, and records where the next page begins.
void DrawFullTextPage(State& state, int page, int p);
