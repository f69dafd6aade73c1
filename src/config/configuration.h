// The configuration file: keyword lines that set ConfigSettings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/state.h"

// Resets every setting to its default, then reads the file. A file that cannot be opened ends the
// program with exit code 3 after a one-line notice.
// A malformed POINT ADDRESS ends it too (exit code 3), with a line naming the file, the line and
// the fault.
void ReadConfiguration(State& state, const std::string& fileName);

// Ends start-up (exit code 3) with one line naming the file and line of a directory longer than
// kDirectoryLength.
[[noreturn]] void DirectoryTooLong(State& state, const std::string& fileName, int lineNumber);

// The one question behind every difference of 4D addressing: true when POINT ADDRESS was given.
inline bool FourDAddressing(const State& state) { return state.config.settings.pointAddressGiven; }

// Finds keyword in line and stores the text after it (one separator character skipped, leading
// blanks removed, cut to maxLength) in setting; an absent keyword leaves setting alone. The line is
// turned into capitals in place first, unless the keyword is "POINT USERNAME" or "BANNER".
void ExtractTextValue(const std::string& keyword, std::string& line, std::string& setting,
                      size_t maxLength = 40);
