// The terminfo library's part: an entry's capabilities, and capabilities with parameters filled
// in. Kept apart because its header names every capability as a macro (lines, columns, ...).
#pragma once
#include <string>

#include "platform/renderer.h"

// Sets up the entry of the terminal type (nullptr: $TERM) for output on fd; false when there is none.
bool SetUpTerminfo(const char* type, int fd);
// The capabilities of the entry set up last, padding marks removed.
TerminalCapabilities CurrentTerminalCapabilities();
// A number of the entry set up last; -1 when it has none.
int TerminfoNumber(const char* name);
// The capability with its parameters filled in.
std::string FillCapability(const std::string& capability, int parameter);
std::string FillCapability(const std::string& capability, int first, int second);
// The capabilities of the named entry, read and let go again; false when there is none.
bool ReadTerminfoEntry(const char* type, TerminalCapabilities& capabilities);
