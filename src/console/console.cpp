#include "console/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/keys.h"
#include "util/charset.h"

namespace {

ScreenCells& Screen(State& state) { return state.host->screen; }

// Copies the first `done` of count elements onto the rest, in blocks that double: a handful of
// copies rather than a loop over the elements. The fuzz targets clear the screen thousands of
// times a second, and under their sanitizers every turn of a loop storing one cell pays checks
// (alignment, bounds, pointer overflow), each of them traced.
template <typename T>
void CopyOnwards(T* first, size_t done, size_t count) {
  for (; done < count; done *= 2) std::memcpy(first + done, first, std::min(done, count - done) * sizeof(T));
}

void BlankCells(State& state, int row, int fromColumn) {
  if (fromColumn > kScreenColumns) return;  // a cursor just past the last column
  Cell* cells = Screen(state).cell[row - 1] + fromColumn - 1;
  cells[0] = Cell{' ', state.console.attribute};
  CopyOnwards(cells, 1, static_cast<size_t>(kScreenColumns - fromColumn + 1));
}

// Rows first..last blank in the current attribute: one row blanked, then copied onward.
void BlankRows(State& state, int first, int last) {
  BlankCells(state, first, 1);
  CopyOnwards(Screen(state).cell + first - 1, 1, static_cast<size_t>(last - first + 1));
}

void ScrollUp(State& state) {
  ScreenCells& screen = Screen(state);
  for (int row = 1; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column)
      screen.cell[row - 1][column] = screen.cell[row][column];
  BlankCells(state, kScreenRows, 1);
}

void NextRow(State& state) {
  ScreenCells& screen = Screen(state);
  if (screen.cursorRow >= kScreenRows) {
    ScrollUp(state);
    screen.cursorRow = kScreenRows;
  } else {
    ++screen.cursorRow;
  }
}

void PutCharacter(State& state, char32_t ch) {
  ScreenCells& screen = Screen(state);
  screen.cell[screen.cursorRow - 1][screen.cursorColumn - 1] = Cell{ch, state.console.attribute};
  if (++screen.cursorColumn > kScreenColumns) {
    screen.cursorColumn = 1;
    NextRow(state);
  }
}

// The bytes the console acts on rather than shows: bell, backspace, line feed, carriage return.
bool ActsAsControl(uint8_t ch) {
  constexpr uint32_t kActing = 1u << 7 | 1u << 8 | 1u << 10 | 1u << 13;
  return ch < 14 && (kActing >> ch & 1u);
}

// One byte of an 8-bit charset without marking the screen changed; the public writers mark once
// per call.
void PutByte(State& state, const char32_t* glyphs, uint8_t ch) {
  if (!ActsAsControl(ch)) return PutCharacter(state, glyphs[ch]);
  ScreenCells& screen = Screen(state);
  switch (ch) {
    case 7:
      HostBell(*state.host);
      return;
    case 8:
      if (screen.cursorColumn > 1) --screen.cursorColumn;
      return;
    case 10:
      NextRow(state);
      return;
    default:  // 13
      screen.cursorColumn = 1;
  }
}

// Bytes of an 8-bit charset. A run of bytes that act as no control goes straight into the row,
// up to the column before the last; PutByte takes the controls and the last column, where the
// cursor wraps. The same cells as a PutByte a byte, with far fewer checks a cell under the fuzz
// targets' sanitizers.
void PutBytes(State& state, const char32_t* glyphs, std::string_view bytes) {
  ScreenCells& screen = Screen(state);
  const uint8_t attribute = state.console.attribute;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size();) {
    Cell* row = screen.cell[screen.cursorRow - 1];
    int column = screen.cursorColumn;
    for (; at < bytes.size() && column < kScreenColumns && !ActsAsControl(data[at]); ++at, ++column)
      row[column - 1] = Cell{glyphs[data[at]], attribute};
    screen.cursorColumn = column;
    if (at < bytes.size()) PutByte(state, glyphs, data[at++]);
  }
}

const char32_t* CurrentGlyphs(const State& state) { return CharsetGlyphs(state.charsets, state.console.charset); }

// Bytes through the current charset; each UTF-8 character beyond ASCII is one cell. each(ch) gets
// the byte of an ASCII or 8-bit character, glyph(ch) a decoded character.
template <typename ByteAction, typename CharacterAction>
void ForEachCharacter(const State& state, std::string_view bytes, ByteAction each, CharacterAction glyph) {
  if (state.console.charset != CharsetId::Utf8) {
    for (char ch : bytes) each(static_cast<uint8_t>(ch));
    return;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size();) {
    if (data[at] < 0x80) {
      each(data[at++]);
      continue;
    }
    glyph(NextCharacter(state.charsets, CharsetId::Utf8, data, bytes.size(), at));
  }
}

// Cursor back, a blank, cursor back: how typed characters are taken off the screen.
void EraseTyped(State& state, std::string& typed, size_t count) {
  for (; count > 0 && !typed.empty(); --count) {
    typed.pop_back();
    ConsoleWrite(state, "\b \b");
  }
}

void TypeChar(State& state, std::string& typed, uint8_t ch) {
  if (typed.size() >= static_cast<size_t>(kConsoleLineCapacity)) return;
  typed.push_back(static_cast<char>(ch));
  ConsoleWriteChar(state, ch);
}

// Ctrl-D and Ctrl-R: characters of the previous line from the current position on.
void RecallFromLastLine(State& state, std::string& typed, size_t count) {
  const std::string& last = state.console.lastLine;
  for (; count > 0 && typed.size() < last.size(); --count)
    TypeChar(state, typed, static_cast<uint8_t>(last[typed.size()]));
}

}  // namespace

void ConsoleGotoXY(State& state, int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  Screen(state).cursorColumn = column;
  Screen(state).cursorRow = row;
  MarkScreenChanged(*state.host);
}

int ConsoleColumn(const State& state) { return state.host->screen.cursorColumn; }
int ConsoleRow(const State& state) { return state.host->screen.cursorRow; }

void ConsoleClearEol(State& state) {
  BlankCells(state, Screen(state).cursorRow, Screen(state).cursorColumn);
  MarkScreenChanged(*state.host);
}

void ConsoleClearScreen(State& state) {
  BlankRows(state, 1, kScreenRows);
  Screen(state).cursorColumn = 1;
  Screen(state).cursorRow = 1;
  MarkScreenChanged(*state.host);
}

void ConsoleClearRow(State& state, int row) {
  ConsoleGotoXY(state, 1, row);
  ConsoleClearEol(state);
}

void ConsoleClearRows(State& state, int first, int last) {
  if (first < 1 || last > kScreenRows || first > last) return;
  ConsoleGotoXY(state, 1, last);
  BlankRows(state, first, last);
  MarkScreenChanged(*state.host);
}

void ConsoleLowIntensity(State& state) { state.console.attribute = kLowIntensity; }
void ConsoleHighIntensity(State& state) { state.console.attribute = kHighIntensity; }
uint8_t ConsoleAttribute(const State& state) { return state.console.attribute; }

void ConsoleSetCharset(State& state, CharsetId charset) { state.console.charset = charset; }

void ConsoleWrite(State& state, std::string_view bytes) {
  const char32_t* glyphs = CurrentGlyphs(state);
  if (state.console.charset != CharsetId::Utf8) {
    PutBytes(state, glyphs, bytes);
  } else {
    ForEachCharacter(
        state, bytes, [&](uint8_t ch) { PutByte(state, glyphs, ch); }, [&](char32_t ch) { PutCharacter(state, ch); });
  }
  MarkScreenChanged(*state.host);
}

void ConsoleWriteChar(State& state, uint8_t ch) {
  PutByte(state, CurrentGlyphs(state), ch);
  MarkScreenChanged(*state.host);
}

namespace {

// count cells from the cursor on, characterAt(i) in the ith; the row takes what fits and the
// cursor stays on the last column once that is written. Held in locals, since a cell's byte
// store could otherwise change anything for the compiler.
template <typename CharacterAt>
void FillFromCursor(State& state, size_t count, CharacterAt characterAt) {
  ScreenCells& screen = Screen(state);
  const int column = screen.cursorColumn;
  const size_t fits = std::min(count, static_cast<size_t>(kScreenColumns - column + 1));
  Cell* cells = screen.cell[screen.cursorRow - 1] + column - 1;
  const uint8_t attribute = state.console.attribute;
  for (size_t i = 0; i < fits; ++i) cells[i] = Cell{characterAt(i), attribute};
  screen.cursorColumn = std::min(column + static_cast<int>(fits), kScreenColumns);
  MarkScreenChanged(*state.host);
}

}  // namespace

void ConsoleWriteCharacters(State& state, const char32_t* characters, size_t count) {
  FillFromCursor(state, count, [characters](size_t i) { return characters[i]; });
}

void ConsoleWriteGlyphs(State& state, std::string_view bytes) {
  const char32_t* glyphs = CurrentGlyphs(state);
  if (state.console.charset != CharsetId::Utf8) {  // a cell a byte: no characters to decode first
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    return FillFromCursor(state, bytes.size(), [glyphs, data](size_t i) { return glyphs[data[i]]; });
  }
  std::u32string characters;
  characters.reserve(bytes.size());
  ForEachCharacter(
      state, bytes, [&](uint8_t ch) { characters.push_back(glyphs[ch]); },
      [&](char32_t ch) { characters.push_back(ch); });
  ConsoleWriteCharacters(state, characters.data(), characters.size());
}

void ConsoleWriteNumber(State& state, long value) { ConsoleWrite(state, std::to_string(value)); }

void ConsoleLineEnd(State& state) { ConsoleWrite(state, "\r\n"); }

void ConsoleWriteLine(State& state, std::string_view bytes) {
  ConsoleWrite(state, bytes);
  ConsoleLineEnd(state);
}

namespace {

struct CommandKeyMapping {
  uint8_t scan;
  uint8_t command;
};
constexpr CommandKeyMapping kCommandKeys[] = {
    {kScanLeft, 'P'},
    {kScanRight, 'N'},
    {kScanPgUp, 'U'},
    {kScanPgDn, 'D'},
    {kScanHome, 'H'},
};

// The next keystroke that is not a paste mark; state.console.pasting tells whether it was pasted.
KeyStroke TakeConsoleKey(State& state) {
  for (;;) {
    KeyStroke key = HostTakeKey(*state.host);
    if (!IsPasteMark(key)) return key;
    state.console.pasting = key.scan == kScanPasteBegin;
  }
}

// A pasted character goes into a typed line up to the field's length; its line ends are dropped.
void TypePasted(State& state, std::string& typed, uint8_t ch, int maxLength) {
  if (ch == kTab) ch = ' ';
  if (ch < 32 || typed.size() >= static_cast<size_t>(maxLength)) return;
  TypeChar(state, typed, ch);
}

}  // namespace

bool ConsoleKeyPasted(const State& state) { return state.console.pasting; }

// A pasted text holds no commands.
uint8_t ReadCommandKey(State& state) {
  HostKeyWaiting(*state.host);  // a probe whose answer is not needed: the take below waits anyway
  KeyStroke key = TakeConsoleKey(state);
  while (state.console.pasting) key = TakeConsoleKey(state);
  if (key.ch != 0) return key.ch;
  for (const CommandKeyMapping& mapping : kCommandKeys)
    if (mapping.scan == key.scan) return mapping.command;
  return 0;
}

uint8_t ReadConsoleKey(State& state) {
  if (state.console.pendingScan != 0) {
    uint8_t scan = state.console.pendingScan;
    state.console.pendingScan = 0;
    return scan;
  }
  KeyStroke key = TakeConsoleKey(state);
  if (key.ch != 0) return key.ch;
  if (key.scan == kScanNone) return kCtrlBreak;
  state.console.pendingScan = key.scan;
  return kEsc;
}

std::string ReadConsoleLine(State& state, int maxLength, bool consumeLineEnd) {
  std::string typed;
  if (maxLength < 0) maxLength = 0;
  for (;;) {
    uint8_t ch = ReadConsoleKey(state);
    if (ConsoleKeyPasted(state)) {
      TypePasted(state, typed, ch, maxLength);
      continue;
    }
    if (ch == kEnter) break;
    if (ch == kBackspace || ch == kDeleteChar) {
      EraseTyped(state, typed, 1);
    } else if (ch == Ctrl('X') || ch == kEsc) {
      EraseTyped(state, typed, typed.size());
    } else if (ch == Ctrl('D')) {
      RecallFromLastLine(state, typed, 1);
    } else if (ch == Ctrl('R')) {
      RecallFromLastLine(state, typed, kConsoleLineCapacity);
    } else if (ch >= 32) {
      TypeChar(state, typed, ch);
    }
  }
  state.console.lastLine = typed;
  if (consumeLineEnd) ConsoleLineEnd(state);
  if (typed.size() > static_cast<size_t>(maxLength)) typed.resize(maxLength);
  return typed;
}

void IOErrorReport(State& state, FileResult code, const std::string& location) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(code) & 0xFF);
  ConsoleLineEnd(state);
  ConsoleWrite(state, std::string("I/O error ") + hex + " at " + location);
  ConsoleLineEnd(state);
  ConsoleWriteLine(state, "Program aborted");
  EndProgram(*state.host, 1);
}

void EndOnIOError(State& state, FileResult code, const std::string& location) {
  if (code != kFileOk) IOErrorReport(state, code, location);
}

void MailareaProblem(State& state, bool permissionDenied) {
  ConsoleClearScreen(state);
  ConsoleWriteChar(state, kBell);
  ConsoleWrite(state, "Mailarea problem with ");
  ConsoleWrite(state, state.msgbase.area.MailDirectory);
  if (permissionDenied) ConsoleWrite(state, " (permission denied)");
  ConsoleWriteLine(state, ". Is your directory definition");
  ConsoleWriteLine(state, "in KORVANES configfile or  KORVANE.ARE okay ?");
  ConsoleWriteLine(state, "Check the directory specification......");
  EndProgram(*state.host, 1, true);  // an area that cannot be used is an I/O error, as --help says
}

void ReportKeyedFileFault(State& state) {
  const KeyedFileFault& fault = state.nodelist.fault;
  ConsoleLineEnd(state);
  const int code = fault.damagedPage ? kDamagedIndexPage : static_cast<int>(fault.result);
  ConsoleWriteLine(state, "Keyed file I/O error " + std::to_string(code));
  ConsoleWriteLine(state, "File " + fault.name + " Record " + std::to_string(fault.record));
  ConsoleWriteLine(state, "Program aborted");
  EndProgram(*state.host, 0);
}
