// Mail areas: area 0 from the configuration, then one area per line of the area file KORVANE.ARE.
#pragma once
#include <string>

#include "state/state.h"

constexpr int kMaxAreaFileLines = kMaxAreaNumber;
constexpr size_t kAreaFieldWidth = 64;

// Fills the area table: entry 0 "Mailarea" with MailDirectory, then with AREAS FROM the areas of
// the tosser's configuration (its netmail area as area 0 when DIRECTORY MAIL was not named), then
// one entry per line of the area file (directory, blanks, name). A missing area file leaves area 0
// alone; a tosser's file that cannot be used ends start-up with one line, exit code 3.
void LoadAreas(State& state);
// True for an area of echomail known by its tag: one the tosser exports from.
bool EchomailArea(const State& state, int number);
// After a message was written into area `number`: its tag into the tosser's echo-toss log, when
// there is one, so that the tosser's next scan exports it. A failure shows on the bottom row until
// a key is pressed.
void LogEchomailWritten(State& state, int number);
// Splits one area file line into directory and name; a directory "JAM:/path/base" names a JAM base.
AreaEntry ParseAreaLine(const std::string& line);
// A directory starting with "JAM:" (any case) makes the entry a JAM base at the path after it.
void TakeAreaFormat(AreaEntry& entry);
// True when every area has its place in the numbered list of two columns (areas 0..29); more
// areas are chosen from the list with counts.
bool AreasFitClassicList(const State& state);
// The numbered list of areas from row 7, two columns, areas 0..29.
void ShowAreaList(State& state);
// The number typed at "Areanumber: ": the first word of the line, 0 unless it is entirely a whole
// number in the 16-bit range; *empty tells whether the line held a word at all.
int ParseAreaNumber(const std::string& line, bool* empty);
// The Area command's question: the list, then "Areanumber: " until the answer names an area.
int AskAreaNumber(State& state);
