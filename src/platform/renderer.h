// The renderer: what a terminal is sent to bring it from the cells it shows to the cells wanted.
// No terminal behind it: a terminfo entry's capabilities and two grids in, bytes out. It sends
// only what changed, with the cheapest cursor moves, erases, and insert or delete character where
// a row shifted, and leaves the terminal in the attributes of the last cell it wrote.
#pragma once
#include <string>
#include <vector>

#include "platform/host.h"

enum class ColourMode { Mono, Eight, Sixteen };

// The capabilities the renderer uses, as a terminfo entry gives them ("" when missing; padding
// marks removed), and how many colours it uses of the entry's.
struct TerminalCapabilities {
  std::string cup, hpa, vpa, cuf, cub, cuu, cud, cub1, cr;
  std::string ich, ich1, dch, dch1, el, ech, clear;
  std::string sgr0, bold, rev, setaf, setab, civis, cnorm, smcup, rmcup, bel;
  bool autoMargin = false;   // am: writing the last column wraps
  bool eatNewline = false;   // xenl: ... only with the next character
  bool eraseColour = false;  // bce: erasing fills with the current background
  ColourMode colours = ColourMode::Mono;
};

// How the terminal draws what it draws next: colours (-1 the terminal's default), bold, reverse.
struct Rendition {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Rendition&) const = default;
};
Rendition RenditionOf(const TerminalCapabilities& terminal, uint8_t attribute);

// Where the terminal's cursor is and how it draws; row or column -1 when not known (after a
// write into the last column, whose wrap is pending), known false after a reset of the terminal.
struct Pen {
  int row = -1;
  int column = -1;
  Rendition rendition;
  bool renditionKnown = false;
};

// What the terminal shows of one row: cells, with known[c] false where the renderer is not sure.
struct ShownRow {
  std::vector<Cell> cell;
  std::vector<bool> known;
};

// What the terminal shows, as far as the renderer knows: its rows, the pen, and whether the
// cursor is shown (1, 0, -1 unknown). Its size is the last grid's; a grid of another size is
// drawn after a clear.
struct ShownScreen {
  int rows = 0;
  int columns = 0;
  std::vector<ShownRow> row;
  Pen pen;
  int cursorShown = -1;
};

// Appends to out what brings the terminal from shown to wanted (cells and cursor), and makes
// shown what the terminal then shows. redrawAll (or a grid of another size than shown): the
// terminal is cleared first, as after a resize or when what it shows is not known.
void RenderScreen(const TerminalCapabilities& terminal, ShownScreen& shown, const ScreenCells& wanted,
                  bool redrawAll, std::string& out);
// Clears the terminal and writes text at the top left in its default attributes, the cursor
// hidden; afterwards nothing is known of what it shows.
void RenderNotice(const TerminalCapabilities& terminal, ShownScreen& shown, const std::string& text,
                  std::string& out);
// Nothing of what the terminal shows is known any more.
void ForgetShown(ShownScreen& shown);

// The bytes of one cell's character in the terminal's encoding (the locale's): the character
// where the locale shows it in one column, else an ASCII look-alike; never a control byte.
void AppendCellText(Cell cell, std::string& out);
// The cell's character shows as a blank.
bool ShowsBlank(Cell cell);
// A capability with its parameters filled in (tiparm), padding marks removed.
void AppendCapability(std::string& out, const std::string& capability);
void AppendCapability(std::string& out, const std::string& capability, int parameter);
void AppendCapability(std::string& out, const std::string& capability, int first, int second);
