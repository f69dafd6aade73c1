// The terminal backend, driving the terminal through its terminfo entry (ncurses' terminfo
// library; no curses screen).
//
// Keys are read as raw bytes and decoded by DecodeKey (key_decoder.h); the cells are as large as
// the terminal (80x25 at least; smaller shows a notice), a change of size comes to the program as
// a resize keystroke, and the renderer (renderer.h) sends only what changed since the last update.
// Every way out restores the terminal:
// EndProgram, SIGHUP/SIGTERM/SIGINT (exit code 128 + the signal: 129, 143, 130), a lost terminal
// (as SIGHUP), and crashes (restored, then the signal's default action).
#pragma once
#include "platform/host.h"

// Puts the terminal into raw full-screen mode, installs the restore-on-exit handlers and connects
// host to it. Returns false (after writing why to stderr) when standard input is not a terminal.
bool AttachTerminal(Host& host);
