// The reader console: a cursor over the host's cells, two text intensities, writing with wrap and
// scroll, and the reader-side key paths.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "state/state.h"

constexpr uint8_t kLowIntensity = 0x07;
constexpr uint8_t kHighIntensity = 0x0E;  // yellow: the terminal is a colour screen

void ConsoleGotoXY(State& state, int column, int row);  // outside the screen: ignored
int ConsoleColumn(const State& state);
int ConsoleRow(const State& state);
// The rows and columns of every screen at this size (rows >= 25, columns >= 80).
ScreenLayout LayoutForSize(int rows, int columns);
// Connects the console to its host: the layout follows the screen's size, and a resize keeps the
// bottom rows at the bottom, then draws the current screen again (ConsoleState::redrawScreen).
void ConsoleConnect(State& state);
// What a resize does: the cells at the new size with the bottom rows kept at the bottom, the
// layout of that size, then the current screen drawn again.
void ConsoleResize(State& state, int rows, int columns);

void ConsoleClearEol(State& state);     // blanks to the row's end in the current attribute
// All blank, cursor to 1,1; the screen drawn next sets redrawScreen if it can draw itself again.
void ConsoleClearScreen(State& state);
void ConsoleClearRow(State& state, int row);  // cursor to column 1 of row, then clear to its end
// ConsoleClearRow for rows first..last: the cursor ends at column 1 of the last.
void ConsoleClearRows(State& state, int first, int last);
void ConsoleLowIntensity(State& state);
void ConsoleHighIntensity(State& state);
uint8_t ConsoleAttribute(const State& state);
// The charset written bytes are shown through (see ConsoleState::charset).
void ConsoleSetCharset(State& state, CharsetId charset);
// Writes bytes at the cursor: 13, 10, 8 and 7 act as the console does, every other byte is a glyph.
void ConsoleWrite(State& state, std::string_view bytes);
void ConsoleWriteChar(State& state, uint8_t ch);
// Writes bytes as glyphs from the cursor to the end of its row: no byte acts as a control and
// nothing wraps, so a stranger's text can neither ring, move the cursor nor run into the next
// row. The cursor ends after the last glyph, at the last column at most.
void ConsoleWriteGlyphs(State& state, std::string_view bytes);
// Characters (one cell each) from the cursor to the end of its row, as ConsoleWriteGlyphs.
void ConsoleWriteCharacters(State& state, const char32_t* characters, size_t count);
void ConsoleWriteNumber(State& state, long value);  // decimal, no leading blanks
void ConsoleLineEnd(State& state);                  // CR LF
void ConsoleWriteLine(State& state, std::string_view bytes);  // bytes, then a line end

// Waits for one keystroke; Right/Left/PgUp/PgDn/Home become N/P/U/D/H, other extended keys 0.
// The keys of a pasted text are passed over.
uint8_t ReadCommandKey(State& state);
// Waits for one key without echo; an extended key arrives as Esc then its scan code.
uint8_t ReadConsoleKey(State& state);
// Whether the key read last came inside a pasted text: no answer to a question.
bool ConsoleKeyPasted(const State& state);
// Reads a typed line at the cursor with echo; the result is cut to maxLength.
std::string ReadConsoleLine(State& state, int maxLength, bool consumeLineEnd = true);

// The I/O error report: line end, "I/O error ", the code in two hex digits, " at " and the
// location text (a short name of the operation, e.g. "ReadMessage"), line end, "Program aborted",
// line end; exit code 1.
[[noreturn]] void IOErrorReport(State& state, FileResult code, const std::string& location);
// IOErrorReport when code is a failure; nothing for kFileOk.
void EndOnIOError(State& state, FileResult code, const std::string& location);
// The current area's directory cannot hold its LASTREAD: the screen says so (and that access was
// denied, when it was); exit code 1.
[[noreturn]] void MailareaProblem(State& state, bool permissionDenied);
// NodelistState::fault as the keyed-file I/O error lines; exit code 0.
[[noreturn]] void ReportKeyedFileFault(State& state);
