// Mail areas: area 0 from the configuration, areas 1..29 from the area file KORVANE.ARE.
#pragma once
#include <string>

#include "state/state.h"

constexpr int kMaxAreaFileLines = kAreaTableSize - 1;
constexpr size_t kAreaFieldWidth = 64;

// Fills the area table: entry 0 "Mailarea" with MailDirectory, then one entry per line of the area
// file (directory, blanks, name). A missing area file leaves area 0 alone.
void LoadAreas(State& state);
// Splits one area file line into directory and name; a directory "JAM:/path/base" names a JAM base.
AreaEntry ParseAreaLine(const std::string& line);
// A directory starting with "JAM:" (any case) makes the entry a JAM base at the path after it.
void TakeAreaFormat(AreaEntry& entry);
// The numbered list of areas on rows 7 to 25, two columns.
void ShowAreaList(State& state);
// The number typed at "Areanumber: ": the first word of the line, 0 unless it is entirely a whole
// number in the 16-bit range; *empty tells whether the line held a word at all.
int ParseAreaNumber(const std::string& line, bool* empty);
// The Area command's question: the list, then "Areanumber: " until the answer names an area.
int AskAreaNumber(State& state);
