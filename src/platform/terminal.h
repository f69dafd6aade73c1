// The ncursesw terminal backend.
#pragma once
#include "platform/host.h"

// Puts the terminal into raw full-screen mode, installs the restore-on-exit handlers and connects
// host to it. Returns false (after writing why to stderr) when standard input is not a terminal.
bool AttachTerminal(Host& host);
