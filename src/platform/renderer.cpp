#include "platform/renderer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>

#include "platform/terminfo.h"

void AppendCapability(std::string& out, const std::string& capability) { out += capability; }

void AppendCapability(std::string& out, const std::string& capability, int parameter) {
  if (!capability.empty()) out += FillCapability(capability, parameter);
}

void AppendCapability(std::string& out, const std::string& capability, int first, int second) {
  if (!capability.empty()) out += FillCapability(capability, first, second);
}

namespace {

// Shifts of a row by insert or delete character that the renderer tries.
constexpr int kMostShift = 4;
// Fewer blanks than this are written rather than erased (an erase and the move after it cost more).
constexpr int kShortestErase = 10;

// The terminal and its size (the grid's) while one screen is drawn.
struct Renderer {
  const TerminalCapabilities& caps;
  int rows;
  int columns;
};

// --- glyphs and colours ------------------------------------------------------------------------

// For a terminal whose locale cannot show a glyph: something of the same shape in ASCII.
wchar_t AsciiLookalike(char32_t glyph) {
  if (glyph >= 0x20 && glyph < 0x7F) return static_cast<wchar_t>(glyph);
  if (glyph == 0x2500 || glyph == 0x2550) return L'-';
  if (glyph == 0x2502 || glyph == 0x2551) return L'|';
  if (glyph > 0x2500 && glyph < 0x2580) return L'+';
  if (glyph >= 0x2580 && glyph < 0x25A0) return L'#';
  if (glyph == 0x00A0) return L' ';
  return L'?';
}

// The bytes of character in the terminal's encoding when the locale shows it in one column, else
// 0 bytes.
size_t EncodeShowable(char32_t character, char (&encoded)[MB_LEN_MAX]) {
  const auto wide = static_cast<wchar_t>(character);
  if (wcwidth(wide) != 1) return 0;
  std::mbstate_t state{};
  const size_t length = std::wcrtomb(encoded, wide, &state);
  return length == static_cast<size_t>(-1) ? 0 : length;
}

bool IsPrintableAscii(char32_t character) { return character >= 0x20 && character < 0x7F; }

// What the terminal is sent for a cell's character: the character itself where the locale shows
// it in one column, else its ASCII form (0 is a blank; a control character is never sent).
wchar_t GlyphOf(char32_t character) {
  if (character == 0) return L' ';
  // Printable ASCII shows itself in every locale: most cells need no asking of the C library.
  if (IsPrintableAscii(character)) return static_cast<wchar_t>(character);
  char encoded[MB_LEN_MAX];
  return EncodeShowable(character, encoded) != 0 ? static_cast<wchar_t>(character) : AsciiLookalike(character);
}

}  // namespace

// The one place where a cell becomes the bytes the terminal is sent for it: its glyph in the
// terminal's encoding, asked of the locale once. No control byte of the cell ever reaches the
// terminal.
void AppendCellText(Cell cell, std::string& out) {
  const char32_t character = cell.ch;
  char encoded[MB_LEN_MAX];
  const size_t length = character == 0 || IsPrintableAscii(character) ? 0 : EncodeShowable(character, encoded);
  if (length != 0)
    out.append(encoded, length);
  else
    out += character == 0 ? ' ' : static_cast<char>(AsciiLookalike(character));
}

namespace {

// PC colour numbers (blue = 1, red = 4) in the terminal's order (red = 1, blue = 4).
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

Rendition RenditionOf(const Renderer& t, uint8_t attribute) { return RenditionOf(t.caps, attribute); }

}  // namespace

// Bit 7 (blink) is not shown: a blinking terminal cell helps no one. Without colour a coloured
// background is what marks bars and highlights; with eight colours bold stands for bright.
Rendition RenditionOf(const TerminalCapabilities& terminal, uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  Rendition r;
  if (terminal.colours == ColourMode::Mono) {
    r.bold = (foreground & 8) != 0;
    r.reverse = background != 0;
    return r;
  }
  r.background = kTerminalColour[background];
  r.foreground = kTerminalColour[foreground & 7];
  if (terminal.colours == ColourMode::Sixteen)
    r.foreground += foreground & 8;
  else
    r.bold = (foreground & 8) != 0;
  return r;
}

namespace {

// --- drawing -------------------------------------------------------------------------------------

void ResetRendition(const Renderer& t, Pen& pen, std::string& out) {
  AppendCapability(out, t.caps.sgr0);
  pen.rendition = Rendition{};
  pen.renditionKnown = true;
}

void SetRendition(const Renderer& t, Pen& pen, const Rendition& wanted, std::string& out) {
  if (pen.renditionKnown && pen.rendition == wanted) return;
  const Rendition& now = pen.rendition;
  if (!pen.renditionKnown || (now.bold && !wanted.bold) || (now.reverse && !wanted.reverse) ||
      (now.foreground >= 0 && wanted.foreground < 0) || (now.background >= 0 && wanted.background < 0))
    ResetRendition(t, pen, out);
  if (wanted.bold && !pen.rendition.bold) AppendCapability(out, t.caps.bold);
  if (wanted.reverse && !pen.rendition.reverse) AppendCapability(out, t.caps.rev);
  if (wanted.foreground != pen.rendition.foreground) AppendCapability(out, t.caps.setaf, wanted.foreground);
  if (wanted.background != pen.rendition.background) AppendCapability(out, t.caps.setab, wanted.background);
  pen.rendition = wanted;
}

void KeepShorter(std::string& best, const std::string& candidate) {
  if (!candidate.empty() && candidate.size() < best.size()) best = candidate;
}

void KeepShorterCapability(std::string& best, const std::string& capability) {
  std::string candidate;
  AppendCapability(candidate, capability);
  KeepShorter(best, candidate);
}

// Along one axis: the absolute move to `to`, or the relative one from `from`.
void KeepShorterAxisMove(std::string& best, const std::string& absolute, const std::string& forward,
                         const std::string& backward,
                         int from, int to) {
  std::string candidate;
  AppendCapability(candidate, absolute, to);
  KeepShorter(best, candidate);
  candidate.clear();
  if (to > from) AppendCapability(candidate, forward, to - from);
  if (to < from) AppendCapability(candidate, backward, from - to);
  KeepShorter(best, candidate);
}

// The shortest way there among the terminal's moves; the cursor position stays known.
void MoveCursor(const Renderer& t, Pen& pen, int row, int column, std::string& out) {
  if (pen.row == row && pen.column == column) return;
  const TerminalCapabilities& c = t.caps;
  std::string best;
  AppendCapability(best, c.cup, row, column);
  if (pen.row == row && pen.column >= 0) {
    if (column == 0) KeepShorterCapability(best, c.cr);
    if (column == pen.column - 1) KeepShorterCapability(best, c.cub1);
    KeepShorterAxisMove(best, c.hpa, c.cuf, c.cub, pen.column, column);
  } else if (pen.column == column && pen.row >= 0) {
    KeepShorterAxisMove(best, c.vpa, c.cud, c.cuu, pen.row, row);
  }
  out += best;
  pen.row = row;
  pen.column = column;
}

// Writing into the terminal's bottom-right corner would scroll a terminal that wraps at once.
bool WritableCell(const Renderer& t, int row, int column) {
  return !(t.caps.autoMargin && !t.caps.eatNewline && row == t.rows - 1 && column == t.columns - 1);
}

void WriteCell(const Renderer& t, Pen& pen, int row, int column, Cell cell, std::string& out) {
  MoveCursor(t, pen, row, column, out);
  SetRendition(t, pen, RenditionOf(t, cell.attr), out);
  AppendCellText(cell, out);
  // After the last column the cursor waits for a wrap; only an absolute move is sure then.
  if (column + 1 >= t.columns)
    pen.row = pen.column = -1;
  else
    pen.column = column + 1;
}

bool IsBlank(wchar_t glyph) { return glyph == L' ' || glyph == 0x00A0; }

// Two cells look the same on the terminal: the same glyph in the same attributes, or both blank
// on the same background (the foreground of a blank shows nowhere).
bool LookSame(const Renderer& t, Cell a, Cell b) {
  if (a.ch == b.ch && a.attr == b.attr) return true;
  if (!IsBlank(GlyphOf(a.ch)) || !IsBlank(GlyphOf(b.ch)) || GlyphOf(a.ch) != GlyphOf(b.ch)) return false;
  const Rendition first = RenditionOf(t, a.attr), second = RenditionOf(t, b.attr);
  return first.background == second.background && first.reverse == second.reverse;
}

bool ShownAs(const Renderer& t, const ShownRow& shown, int column, Cell cell) {
  return shown.known[column] && LookSame(t, shown.cell[column], cell);
}

// An erase draws blanks of this attribute: it fills with the current colours (bce), or the
// attribute is the plain one.
bool EraseDrawsBlanks(const Renderer& t, uint8_t attribute) {
  return (t.caps.eraseColour && t.caps.colours != ColourMode::Mono) || RenditionOf(t, attribute) == Rendition{};
}

bool EraseToEndDrawsBlanks(const Renderer& t, uint8_t attribute) {
  return !t.caps.el.empty() && EraseDrawsBlanks(t, attribute);
}

// The blanks that look like the one at column, from there on.
int BlankRun(const Renderer& t, const Cell* wanted, int column) {
  if (!IsBlank(GlyphOf(wanted[column].ch))) return 0;
  int end = column + 1;
  while (end < t.columns && LookSame(t, wanted[end], wanted[column])) ++end;
  return end - column;
}

// The column from which the row is blanks on one background to its end, or t.columns.
int BlankTailStart(const Renderer& t, const Cell* wanted) {
  const Cell last = wanted[t.columns - 1];
  if (GlyphOf(last.ch) != L' ') return t.columns;
  int start = t.columns - 1;
  while (start > 0 && LookSame(t, wanted[start - 1], last)) --start;
  return start;
}

// The cell drawn in this rendition looks as it should.
bool DrawsAlike(const Renderer& t, Cell cell, const Rendition& rendition) {
  const Rendition own = RenditionOf(t, cell.attr);
  if (own == rendition) return true;
  return IsBlank(GlyphOf(cell.ch)) && own.background == rendition.background && own.reverse == rendition.reverse;
}

int ChangedCells(const Renderer& t, const ShownRow& shown, const Cell* wanted, int from) {
  int changed = 0;
  for (int c = from; c < t.columns; ++c) changed += ShownAs(t, shown, c, wanted[c]) ? 0 : 1;
  return changed;
}

// The unchanged cells from the cursor up to column, when sending them again is cheaper than a
// cursor move and they need no change of attributes.
bool WriteThroughGap(const Renderer& t, Pen& pen, int row, int column, const Cell* wanted,
                     const ShownRow& shown, std::string& out) {
  if (pen.row != row || pen.column < 0 || pen.column >= column || !pen.renditionKnown) return false;
  std::string gap;
  for (int c = pen.column; c < column; ++c) {
    if (!ShownAs(t, shown, c, wanted[c]) || !DrawsAlike(t, wanted[c], pen.rendition)) return false;
    AppendCellText(wanted[c], gap);
  }
  Pen moved = pen;
  std::string move;
  MoveCursor(t, moved, row, column, move);
  if (gap.size() > move.size()) return false;
  out += gap;
  pen.column = column;
  return true;
}

// Brings one row of the terminal from shown to wanted with plain writes.
void DrawRowChanges(const Renderer& t, Pen& pen, int row, const Cell* wanted, ShownRow& shown,
                    std::string& out) {
  const int tail = BlankTailStart(t, wanted);
  for (int column = 0; column < t.columns; ++column) {
    if (ShownAs(t, shown, column, wanted[column])) continue;
    // The cheap questions first: on a long row the counts would otherwise be made at every cell.
    if (column >= tail && EraseToEndDrawsBlanks(t, wanted[column].attr) && ChangedCells(t, shown, wanted, column) > 3) {
      if (!WriteThroughGap(t, pen, row, column, wanted, shown, out)) MoveCursor(t, pen, row, column, out);
      SetRendition(t, pen, RenditionOf(t, wanted[column].attr), out);
      AppendCapability(out, t.caps.el);
      for (int c = column; c < t.columns; ++c) {
        shown.cell[c] = wanted[c];
        shown.known[c] = true;
      }
      return;
    }
    const bool erasable = !t.caps.ech.empty() && EraseDrawsBlanks(t, wanted[column].attr);
    const int blanks = erasable ? BlankRun(t, wanted, column) : 0;
    if (blanks >= kShortestErase) {
      if (!WriteThroughGap(t, pen, row, column, wanted, shown, out)) MoveCursor(t, pen, row, column, out);
      SetRendition(t, pen, RenditionOf(t, wanted[column].attr), out);
      AppendCapability(out, t.caps.ech, blanks);  // the cursor stays where it is
      for (int c = column; c < column + blanks; ++c) {
        shown.cell[c] = wanted[c];
        shown.known[c] = true;
      }
      column += blanks - 1;
      continue;
    }
    if (!WritableCell(t, row, column)) continue;
    if (!WriteThroughGap(t, pen, row, column, wanted, shown, out)) MoveCursor(t, pen, row, column, out);
    WriteCell(t, pen, row, column, wanted[column], out);
    shown.cell[column] = wanted[column];
    shown.known[column] = true;
  }
}

// Shifts the shown row by `shift` cells at column (right for an insert, left for a delete), as
// the terminal's insert or delete character does; the cells it fills are not known.
void ShiftShown(const Renderer& t, ShownRow& shown, int column, int shift) {
  ShownRow before = shown;
  for (int c = column; c < t.columns; ++c) {
    const int from = c - shift;
    const bool inside = from >= column && from < t.columns;
    shown.known[c] = inside && before.known[from];
    if (inside) shown.cell[c] = before.cell[from];
  }
}

bool ShiftFits(const Renderer& t, const ShownRow& shown, const Cell* wanted, int column, int shift) {
  const int from = column - (shift > 0 ? 0 : shift);  // the shown cell that lands first
  const int to = column + (shift > 0 ? shift : 0);
  return to < t.columns && from < t.columns && ShownAs(t, shown, from, wanted[to]);
}

// The row with a shift of the shown cells first, when that is what the change was: a character
// typed into (or taken out of) the middle of a line moves the rest of it, which the terminal can
// do itself. Returns false when the terminal cannot shift.
bool DrawRowShifted(const Renderer& t, Pen& pen, int row, int column, int shift, const Cell* wanted,
                    ShownRow& shown, std::string& out) {
  const TerminalCapabilities& c = t.caps;
  const std::string& one = shift > 0 ? c.ich1 : c.dch1;
  const std::string& many = shift > 0 ? c.ich : c.dch;
  const int count = shift > 0 ? shift : -shift;
  if ((count == 1 && one[0] == '\0' && many[0] == '\0') || (count > 1 && many[0] == '\0')) return false;
  MoveCursor(t, pen, row, column, out);
  if (count == 1 && one[0] != '\0')
    AppendCapability(out, one);
  else
    AppendCapability(out, many, count);
  ShiftShown(t, shown, column, shift);
  DrawRowChanges(t, pen, row, wanted, shown, out);
  return true;
}

// The cheapest of plain writes and the shifts that fit, by the bytes each would send.
void DrawRow(const Renderer& t, Pen& pen, int row, const Cell* wanted, ShownRow& shown, std::string& out) {
  int first = 0;
  while (first < t.columns && ShownAs(t, shown, first, wanted[first])) ++first;
  if (first == t.columns) return;
  std::string best;
  Pen bestPen = pen;
  ShownRow bestShown = shown;
  DrawRowChanges(t, bestPen, row, wanted, bestShown, best);
  if (best.size() > 8) {
    for (int shift = -kMostShift; shift <= kMostShift; ++shift) {
      if (shift == 0 || !ShiftFits(t, shown, wanted, first, shift)) continue;
      std::string candidate;
      Pen candidatePen = pen;
      ShownRow candidateShown = shown;
      if (!DrawRowShifted(t, candidatePen, row, first, shift, wanted, candidateShown, candidate)) continue;
      if (candidate.size() >= best.size()) continue;
      best.swap(candidate);
      bestPen = candidatePen;
      bestShown = candidateShown;
    }
  }
  out += best;
  pen = bestPen;
  shown = bestShown;
}


void SetCursorShown(const Renderer& t, ShownScreen& shown, int visible, std::string& out) {
  if (shown.cursorShown == visible) return;
  AppendCapability(out, visible ? t.caps.cnorm : t.caps.civis);
  shown.cursorShown = visible;
}

// A cleared screen of the grid's size, and what the clear left known: with bce it is blanks in
// the colours set before it, else blanks in the terminal's default colours.
void ClearScreen(const Renderer& t, ShownScreen& shown, std::string& out) {
  shown.rows = t.rows;
  shown.columns = t.columns;
  shown.row.assign(static_cast<size_t>(t.rows), ShownRow{std::vector<Cell>(static_cast<size_t>(t.columns)),
                                                         std::vector<bool>(static_cast<size_t>(t.columns))});
  // A clear keeps the rendition and whether the cursor shows; only where the cursor is changes.
  shown.pen.row = shown.pen.column = -1;
  const uint8_t blank = 0x07;
  const bool colouredClear = t.caps.eraseColour && t.caps.colours != ColourMode::Mono;
  if (colouredClear)
    SetRendition(t, shown.pen, RenditionOf(t, blank), out);
  else
    ResetRendition(t, shown.pen, out);
  AppendCapability(out, t.caps.clear);
  shown.pen.row = shown.pen.column = 0;
  if (!colouredClear && !(RenditionOf(t, blank) == Rendition{})) return;
  for (ShownRow& row : shown.row) {
    std::fill(row.cell.begin(), row.cell.end(), Cell{' ', blank});
    std::fill(row.known.begin(), row.known.end(), true);
  }
}

}  // namespace

void ForgetShown(ShownScreen& shown) {
  for (ShownRow& row : shown.row) std::fill(row.known.begin(), row.known.end(), false);
  shown.pen = Pen{};
  shown.cursorShown = -1;
}

void RenderScreen(const TerminalCapabilities& terminal, ShownScreen& shown, const ScreenCells& wanted,
                  bool redrawAll, std::string& out) {
  const Renderer t{terminal, wanted.cell.rows, wanted.cell.columns};
  if (redrawAll || shown.rows != t.rows || shown.columns != t.columns) ClearScreen(t, shown, out);
  for (int row = 0; row < t.rows; ++row)
    DrawRow(t, shown.pen, row, wanted.cell[row].data(), shown.row[static_cast<size_t>(row)], out);
  const bool cursorOnScreen = wanted.cursorRow >= 1 && wanted.cursorRow <= t.rows && wanted.cursorColumn >= 1 &&
                              wanted.cursorColumn <= t.columns;
  const bool cursorVisible = wanted.cursorVisible && cursorOnScreen;
  if (cursorVisible) MoveCursor(t, shown.pen, wanted.cursorRow - 1, wanted.cursorColumn - 1, out);
  SetCursorShown(t, shown, cursorVisible ? 1 : 0, out);
}

void RenderNotice(const TerminalCapabilities& terminal, ShownScreen& shown, const std::string& text,
                  std::string& out) {
  AppendCapability(out, terminal.sgr0);
  AppendCapability(out, terminal.clear);
  out += text;
  shown = ShownScreen{};
  AppendCapability(out, terminal.civis);
  shown.cursorShown = 0;
}

bool ShowsBlank(Cell cell) { return IsBlank(GlyphOf(cell.ch)); }

