// The editor on the real terminal backend with a long text, writing the cell grid it has just
// presented to a file after every screen update: "keys N size CxR" (the keystrokes taken so far,
// resizes not counted, and the grid's size), one row of glyphs a line, trailing blanks removed,
// then "styles" and each row's cells as style tokens (cell_style.h). A terminal test compares it
// with what the terminal shows, so that a drawing fault of the renderer (a wrong shift, erase,
// cursor move or colour) shows up as a difference.
//
//   grid_editor GRID-FILE
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "editor/editor.h"
#include "cell_style.h"
#include "msgbase/stored_message.h"
#include "platform/cp437.h"
#include "platform/renderer.h"
#include "platform/terminfo.h"
#include "platform/terminal.h"
#include "state/state.h"

namespace {

// A test tool's own plumbing: the backend's present, and where the grid goes.
void (*gPresent)(void*, ScreenCells&) = nullptr;
KeyStroke (*gTakeKey)(void*) = nullptr;
const char* gGridFile = nullptr;
long gKeysTaken = 0;

void WriteGrid(const ScreenCells& screen) {
  std::string text = "keys " + std::to_string(gKeysTaken) + " size " + std::to_string(screen.cell.columns) + "x" +
                     std::to_string(screen.cell.rows) + "\n";
  for (int row = 0; row < screen.cell.rows; ++row) {
    std::string line;
    for (const Cell& cell : screen.cell[row]) AppendUtf8(line, cell.ch == 0 ? U' ' : cell.ch);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  text += "styles\n";
  const TerminalCapabilities caps = CurrentTerminalCapabilities();
  for (int row = 0; row < screen.cell.rows; ++row) {
    for (const Cell& cell : screen.cell[row]) {
      const Rendition r = RenditionOf(caps, cell.attr);
      text += StyleToken(ShowsBlank(cell), r.foreground, r.background, r.bold, r.reverse) + " ";
    }
    text += "\n";
  }
  const std::string partial = std::string(gGridFile) + ".partial";
  FILE* file = std::fopen(partial.c_str(), "w");
  if (file == nullptr) return;
  std::fputs(text.c_str(), file);
  std::fclose(file);
  std::rename(partial.c_str(), gGridFile);
}

void PresentAndWriteGrid(void* context, ScreenCells& screen) {
  gPresent(context, screen);
  WriteGrid(screen);
}

KeyStroke TakeAndCountKey(void* context) {
  const KeyStroke key = gTakeKey(context);
  if (!(key.ch == 0 && key.scan == kScanResize)) ++gKeysTaken;
  return key;
}

// About 6 KB of prose in lines of 40 to 79 characters.
std::string LongText() {
  const std::string words =
      "a point reads the echo late at night and answers at length about modems, nodelists and "
      "tossers, quoting what was said before and adding a word about the weather; ";
  std::string text;
  size_t at = 0;
  for (int line = 0; text.size() < 6000; ++line) {
    const size_t length = 40 + (line * 13) % 40;
    std::string row;
    while (row.size() < length) {
      row += words[at];
      at = (at + 1) % words.size();
    }
    text += row + "\r\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: grid_editor GRID-FILE\n");
    return 2;
  }
  gGridFile = argv[1];
  static Host host;
  static State state;
  if (!AttachTerminal(host)) return 2;
  gPresent = host.backend.present;
  host.backend.present = PresentAndWriteGrid;
  gTakeKey = host.backend.takeKey;
  host.backend.takeKey = TakeAndCountKey;
  state.host = &host;
  ConsoleConnect(state);
  const std::string text = LongText();
  SetMessageText(state.msgbase, text);
  RunEditor(state, EditorEntry{"ENTER NEW MESSAGE", true, false});
  EndProgram(host, 0, false);
}
