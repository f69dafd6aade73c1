// Writing a composed message into the current area: a new file under the next free number, or
// the current message's file replaced whole.
#pragma once
#include <string>

#include "platform/files.h"
#include "state/state.h"

// ".msg" or ".MSG", as the area's highest-numbered message file spells it; ".msg" in an area
// without message files (tossers on Linux only pick up lower-case names).
std::string NewMessageExtension(State& state);
// Creates a new message file after HighMessage (and after a tosser's high-water mark and the number
// it records; never number 1) and writes bytes into it. A number that another
// program took meanwhile is kept and counted, and the next one tried. The counters
// (HighMessage, MessageCount, LowMessage and CurrentMessage of an empty area) follow the files
// that exist afterwards, and extension follows a file found in the way. Returns the file result
// code; a file that could not be written whole is removed again.
FileResult WriteNewMessageFile(State& state, std::string& extension, const std::string& bytes);
// Sets the header's reply-to and first-reply numbers of a stored file to 0 (none).
void ClearReplyLinks(std::string& bytes);
// Replaces the current message's file (written beside it, then renamed over it).
FileResult ReplaceCurrentMessageFile(State& state, const std::string& bytes);
