// Find and replace: the texts and options asked on the prompt line are kept for ^L, and the
// engines walk the lines from the cursor. A match never spans two lines.
#pragma once
#include <cstdint>
#include <string>

#include "state/state.h"

// The characters allowed next to a whole-word match: the blank and the punctuation of 33..47,
// 58..64, 91..96 and 123..125.
bool IsDelimiter(uint8_t c);

struct SearchPattern {
  std::string text;  // in upper case when ignoring case
  bool ignoreCase = false;
  bool wholeWords = false;
};

// The first match at or after column (forward) or at or before it (backward), following the
// lines; none at the end of the text or when ^U interrupted. column becomes the match's column.
TextLine* SearchForward(State& state, TextLine* line, const SearchPattern& pattern, int& column);
TextLine* SearchBackward(State& state, TextLine* line, const SearchPattern& pattern, int& column);

// With the kept texts and options; nothing without a search text.
void Find(State& state);
void Replace(State& state);

void FindCommand(State& state);          // ^Q F
void ReplaceCommand(State& state);       // ^Q A
void RepeatSearchCommand(State& state);  // ^L
