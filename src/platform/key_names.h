// One key-name notation for scripts, test messages and the terminal tests:
// plain text types itself, ^K is Ctrl-K, <Enter> <Esc> <Tab> <BS> <Left> <Right> <Up> <Down>
// <Home> <End> <PgUp> <PgDn> <Ins> <Del> <F1>..<F10> <C-Left> <C-Right> <A-X> (Alt-letter), <^>
// for a literal caret, <lt> for a literal '<', <Break> for Ctrl-Break (both codes 0), <#130> for a
// character code with scan code 0 (bytes 128..255), <#0,160> for any character and scan code pair.
#pragma once
#include <string>
#include <vector>

#include "platform/host.h"

// Parses a script; returns false (and sets *error) on an unknown name.
bool ParseKeyScript(const std::string& script, std::vector<KeyStroke>& keys, std::string* error = nullptr);
std::string KeyName(KeyStroke key);
// The PC scan code of a printable ASCII character's key (0 when there is none).
uint8_t ScanCodeOfChar(uint8_t ch);
