#include "console/console.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/keys.h"
#include "util/charset.h"
#include "util/text.h"

namespace {

ScreenCells& Screen(State& state) { return state.host->screen; }
int Rows(const State& state) { return state.host->screen.cell.rows; }
int Columns(const State& state) { return state.host->screen.cell.columns; }

void BlankCells(State& state, int row, int fromColumn) {
  if (fromColumn > Columns(state)) return;  // a cursor just past the last column
  std::span<Cell> cells = Screen(state).cell[row - 1];
  std::fill(cells.begin() + fromColumn - 1, cells.end(), Cell{' ', state.console.attribute});
}

void BlankRows(State& state, int first, int last) {
  for (int row = first; row <= last; ++row) BlankCells(state, row, 1);
}

void ScrollUp(State& state) {
  ScreenCells& screen = Screen(state);
  std::copy(screen.cell.cells.begin() + Columns(state), screen.cell.cells.end(), screen.cell.cells.begin());
  BlankCells(state, Rows(state), 1);
}

void NextRow(State& state) {
  ScreenCells& screen = Screen(state);
  if (screen.cursorRow >= Rows(state)) {
    ScrollUp(state);
    screen.cursorRow = Rows(state);
  } else {
    ++screen.cursorRow;
  }
}

void PutCharacter(State& state, char32_t ch) {
  ScreenCells& screen = Screen(state);
  screen.cell[screen.cursorRow - 1][screen.cursorColumn - 1] = Cell{ch, state.console.attribute};
  if (++screen.cursorColumn > Columns(state)) {
    screen.cursorColumn = 1;
    NextRow(state);
  }
}

// One byte of an 8-bit charset without marking the screen changed; the public writers mark once
// per call. Bell, backspace, line feed and carriage return act as the console does.
void PutByte(State& state, const char32_t* glyphs, uint8_t ch) {
  ScreenCells& screen = Screen(state);
  switch (ch) {
    case kBell:
      HostBell(*state.host);
      return;
    case kBackspace:
      if (screen.cursorColumn > 1) --screen.cursorColumn;
      return;
    case kLineFeed:
      NextRow(state);
      return;
    case kCarriageReturn:
      screen.cursorColumn = 1;
      return;
    default:
      PutCharacter(state, glyphs[ch]);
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
  if (column < 1 || column > Columns(state) || row < 1 || row > Rows(state)) return;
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
  BlankRows(state, 1, Rows(state));
  Screen(state).cursorColumn = 1;
  Screen(state).cursorRow = 1;
  state.console.redrawScreen = nullptr;  // a new screen: whoever draws it says how to draw it again
  MarkScreenChanged(*state.host);
}

void ConsoleClearRow(State& state, int row) {
  ConsoleGotoXY(state, 1, row);
  ConsoleClearEol(state);
}

void ConsoleClearRows(State& state, int first, int last) {
  if (first < 1 || last > Rows(state) || first > last) return;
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
    for (char ch : bytes) PutByte(state, glyphs, static_cast<uint8_t>(ch));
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
  const size_t fits = std::min(count, static_cast<size_t>(Columns(state) - column + 1));
  Cell* cells = screen.cell[screen.cursorRow - 1].data() + column - 1;
  const uint8_t attribute = state.console.attribute;
  for (size_t i = 0; i < fits; ++i) cells[i] = Cell{characterAt(i), attribute};
  screen.cursorColumn = std::min(column + static_cast<int>(fits), Columns(state));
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

ScreenLayout LayoutForSize(int rows, int columns) {
  ScreenLayout layout;
  layout.rows = rows;
  layout.columns = columns;
  layout.bottomRow = rows;
  layout.menuRow = rows - 1;
  layout.commandBarFirstRow = rows - 2;
  layout.textLastRow = rows - 3;
  layout.editorTextLastRow = rows - 1;
  layout.markerColumn = columns;
  return layout;
}

namespace {

// The bottom rows of the reader (the command bar, its questions and prompts) that a resize keeps
// at the bottom; the rows above them stay where they are.
constexpr int kBottomRows = 3;

void ResizeConsole(void* context, int rows, int columns) { ConsoleResize(*static_cast<State*>(context), rows, columns); }

}  // namespace

void ConsoleResize(State& state, int rows, int columns) {
  ScreenCells& screen = Screen(state);
  const int oldRows = screen.cell.rows;
  const int kept = std::min(kBottomRows, std::min(oldRows, rows));
  std::vector<std::vector<Cell>> bottom;
  for (int row = oldRows - kept; row < oldRows; ++row)
    bottom.emplace_back(screen.cell[row].begin(), screen.cell[row].end());
  const int cursorRow = screen.cursorRow;
  ResizeScreen(screen, rows, columns);
  if (rows != oldRows) {
    for (int row = oldRows - kept; row < std::min(oldRows, rows); ++row)
      std::fill(screen.cell[row].begin(), screen.cell[row].end(), Cell{});
    for (int i = 0; i < kept; ++i) {
      std::span<Cell> target = screen.cell[rows - kept + i];
      std::copy_n(bottom[i].begin(), std::min(bottom[i].size(), target.size()), target.begin());
    }
    if (cursorRow > oldRows - kept) screen.cursorRow = std::clamp(cursorRow + rows - oldRows, 1, rows);
  }
  state.layout = LayoutForSize(rows, columns);
  if (state.console.redrawScreen) state.console.redrawScreen(state);
  MarkScreenChanged(*state.host);
}

void ConsoleConnect(State& state) {
  state.host->screenResized = ResizeConsole;
  state.host->resizeContext = &state;
  state.layout = LayoutForSize(state.host->screen.cell.rows, state.host->screen.cell.columns);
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
  // An aborted program has failed: exit code 1, as for every other I/O error report.
  EndProgram(*state.host, 1);
}
