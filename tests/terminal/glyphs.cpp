// Fills the screen with every byte 0..255 (each as the console shows it in CP437), the colour attributes the program uses and a text full
// of terminal escape sequences, then ends on the first key and leaves the screen's text behind.
#include <string>

#include "platform/cp437.h"
#include "platform/terminal.h"

namespace {

Cell Cp437Cell(uint8_t byte, uint8_t attr) { return Cell{byte == 0 ? U'\0' : Cp437Glyph(byte), attr}; }

void WriteText(Host& host, int row, int column, const std::string& text, uint8_t attr = 0x07) {
  for (unsigned char ch : text) host.screen.cell[row - 1][column++ - 1] = Cp437Cell(ch, attr);
}

}  // namespace

int main() {
  static Host host;
  if (!AttachTerminal(host)) return 2;
  for (int byte = 0; byte < 256; ++byte) host.screen.cell[byte / 64][byte % 64] = Cp437Cell(static_cast<uint8_t>(byte), 0x07);
  const uint8_t attributes[] = {0x07, 0x0E, 0x0F, 0x70, 0x0B, 0x30, 0x1F, 0x4E};
  int column = 1;
  for (uint8_t attr : attributes) {
    static const char kHex[] = "0123456789ABCDEF";
    WriteText(host, 6, column, std::string("A") + kHex[attr >> 4] + kHex[attr & 15], attr);
    column += 4;
  }
  // What a hostile subject line might hold: title change, clear screen, colour, reset, leaving
  // the alternate screen, an 8-bit CSI.
  WriteText(host, 8, 1, "\x1b]2;HACKED\x07\x1b[2J\x1b[31mRED\x1b" "c\x1b[?1049l\x9b" "31m end");
  WriteText(host, 25, 1, "press a key");
  host.screen.cell[24][79] = Cell{'#', 0x07};
  host.screen.cursorRow = 10;
  host.screen.cursorColumn = 5;
  MarkScreenChanged(host);
  HostTakeKey(host);
  EndProgram(host, 0, true);
}
