// Shows each keystroke the terminal backend decodes, for the terminal tests and for trying keys
// by hand. Two '@' in a row end it.
//
//   keyecho [--hook FILE] [--pid-file FILE]
//     --hook FILE      the emergency save writes "saved" to FILE
//     --pid-file FILE  writes the process id to FILE once the terminal is set up
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/key_names.h"
#include "platform/terminal.h"

namespace {

constexpr int kCountRow = 3;
constexpr int kFirstHistoryRow = 5;
constexpr int kLastHistoryRow = 24;

void WriteText(Host& host, int row, int column, const std::string& text, uint8_t attr = 0x07) {
  for (unsigned char ch : text) {
    if (column > kScreenColumns) break;
    host.screen.cell[row - 1][column - 1] = Cell{Cp437Glyph(ch), attr};
    ++column;
  }
  MarkScreenChanged(host);
}

void ClearRow(Host& host, int row) {
  for (Cell& cell : host.screen.cell[row - 1]) cell = Cell{};
}

void SaveMarker(void* context) {
  FILE* file = std::fopen(static_cast<const char*>(context), "w");
  if (file == nullptr) return;
  std::fputs("saved\n", file);
  std::fclose(file);
}

void ShowKey(Host& host, int count, KeyStroke key) {
  char line[80];
  std::snprintf(line, sizeof line, "#%d ch=%03u scan=%02X %s", count, key.ch, key.scan, KeyName(key).c_str());
  ClearRow(host, kCountRow);
  WriteText(host, kCountRow, 1, line, 0x0F);
  // History below, newest at the bottom.
  for (int row = kFirstHistoryRow; row < kLastHistoryRow; ++row)
    std::ranges::copy(host.screen.cell[row], host.screen.cell[row - 1].begin());
  ClearRow(host, kLastHistoryRow);
  WriteText(host, kLastHistoryRow, 1, line);
}

}  // namespace

int main(int argc, char** argv) {
  const char* hookFile = nullptr;
  const char* pidFile = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--hook") == 0) hookFile = argv[i + 1];
    if (std::strcmp(argv[i], "--pid-file") == 0) pidFile = argv[i + 1];
  }
  static Host host;
  if (!AttachTerminal(host)) return 2;
  if (hookFile != nullptr) {
    host.emergencySave = SaveMarker;
    host.emergencyContext = const_cast<char*>(hookFile);
  }
  WriteText(host, 1, 1, "keyecho: type keys, @@ ends");
  host.screen.cursorRow = kCountRow;
  host.screen.cursorColumn = 1;
  if (pidFile != nullptr) {
    if (FILE* file = std::fopen(pidFile, "w")) {
      std::fprintf(file, "%d\n", static_cast<int>(getpid()));
      std::fclose(file);
    }
  }
  int count = 0;
  bool lastWasAt = false;
  for (;;) {
    while (!HostKeyWaiting(host)) {
    }  // polls as the program's idle loops do
    KeyStroke key = HostTakeKey(host);
    ShowKey(host, ++count, key);
    if (key.ch == '@' && lastWasAt) EndProgram(host, 0, false);
    lastWasAt = key.ch == '@';
  }
}
