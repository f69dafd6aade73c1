#include "platform/terminal.h"

// The terminal is driven through its terminfo entry alone: the cell grid knows what changed, so
// the renderer sends only that, with the cheapest cursor moves, insert and delete character where
// a row shifted, and leaves the terminal in the attributes of the last cell it wrote.
#include <term.h>
// term.h names every capability as a macro; Backend has a field of the same name.
#undef bell
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include "platform/key_decoder.h"
#include "platform/keys.h"

namespace {

// How long an ESC waits for the rest of a sequence before it counts as the Esc key.
constexpr long long kEscTimeoutMs = 50;
constexpr char kTooSmallNotice[] = "Terminal too small: KORVANE needs 80x25";
// Bracketed paste: the terminal marks pasted text, so that it is typed as text, not as keys.
constexpr char kPasteModeOn[] = "\033[?2004h";
constexpr char kPasteModeOff[] = "\033[?2004l";
// Shifts of a row by insert or delete character that the renderer tries.
constexpr int kMostShift = 4;
// Fewer blanks than this are written rather than erased (an erase and the move after it cost more).
constexpr int kShortestErase = 10;

enum class ColourMode { Mono, Eight, Sixteen };

// The capabilities the renderer uses, as the terminfo entry gives them ("" when missing).
struct Capabilities {
  const char* cup = "";
  const char* hpa = "";
  const char* vpa = "";
  const char* cuf = "";
  const char* cub = "";
  const char* cuu = "";
  const char* cud = "";
  const char* cub1 = "";
  const char* cr = "";
  const char* ich = "";
  const char* ich1 = "";
  const char* dch = "";
  const char* dch1 = "";
  const char* el = "";
  const char* ech = "";
  const char* clear = "";
  const char* sgr0 = "";
  const char* bold = "";
  const char* rev = "";
  const char* setaf = "";
  const char* setab = "";
  const char* civis = "";
  const char* cnorm = "";
  const char* smcup = "";
  const char* rmcup = "";
  const char* bel = "";
  bool autoMargin = false;   // am: writing the last column wraps
  bool eatNewline = false;   // xenl: ... only with the next character
  bool eraseColour = false;  // bce: erasing fills with the current background
};

// How the terminal draws what it draws next: colours (-1 the terminal's default), bold, reverse.
struct Rendition {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Rendition&) const = default;
};

// Where the terminal's cursor is and how it draws; row or column -1 when not known (after a
// write into the last column, whose wrap is pending), known false after a reset of the terminal.
struct Pen {
  int row = -1;
  int column = -1;
  Rendition rendition;
  bool renditionKnown = false;
};

// What the terminal shows of one row of the grid; known false where it is not sure.
struct ShownRow {
  Cell cell[kScreenColumns];
  bool known[kScreenColumns] = {};
};

struct TerminalBackend {
  Host* host = nullptr;
  int inputFd = STDIN_FILENO;
  int outputFd = STDOUT_FILENO;
  // Input bytes not yet decoded, and when the last of them arrived (for the Esc timeout).
  uint8_t pending[256] = {};
  size_t pendingLength = 0;
  long long lastInputMs = 0;
  bool haveKey = false;
  KeyStroke key;
  bool pasting = false;  // inside a bracketed paste: the bytes are text
  Capabilities caps;
  int height = kScreenRows;  // the terminal's size
  int width = kScreenColumns;
  // What the terminal shows now, so that only changed cells are sent.
  ShownRow shown[kScreenRows];
  Pen pen;
  bool redrawAll = true;
  bool tooSmall = false;
  int cursorShown = -1;  // 1 visible, 0 hidden, -1 unknown
  ColourMode colours = ColourMode::Mono;
  bool alternateScreen = false;  // the terminal keeps the user's screen apart from ours
  bool emergencyRunning = false;
  bool restored = false;
  std::string out;  // what the present sends, written in one go
};

// --- signal plumbing: the one place with process-wide state -----------------------------------

volatile sig_atomic_t gTerminationSignal = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gContinued = 0;
// What an async-signal-safe restore needs: the terminal's original modes and the bytes that undo
// the full-screen mode (leave the alternate screen, reset attributes, show the cursor).
int gRestoreFd = -1;
termios gRestoreModes;
char gRestoreBytes[256];
size_t gRestoreLength = 0;

void RestoreFromSignal() {
  if (gRestoreFd < 0) return;
  if (gRestoreLength > 0 && write(STDOUT_FILENO, gRestoreBytes, gRestoreLength) < 0) {
    // nothing more can be done inside a signal handler
  }
  tcsetattr(gRestoreFd, TCSANOW, &gRestoreModes);
}

// A hangup often comes twice (from the kernel and from the shell); the first one counts.
void OnTermination(int signal) {
  if (gTerminationSignal == 0) gTerminationSignal = signal;
}

void OnResize(int) { gResized = 1; }
void OnContinue(int) { gContinued = 1; }

void OnCrash(int signal) {
  RestoreFromSignal();
  raise(signal);  // delivered with the default action once the handler returns (SA_RESETHAND)
}

// Stopped from outside: the terminal goes back to the user first (SA_RESETHAND makes the raised
// stop take its default action); the handler comes back with SIGCONT.
void OnStop(int signal) {
  RestoreFromSignal();
  raise(signal);
}

void InstallHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void InstallSignalHandlers() {
  for (int number : {SIGHUP, SIGTERM, SIGINT}) InstallHandler(number, OnTermination, 0);
  for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT})
    InstallHandler(number, OnCrash, SA_RESETHAND);
  InstallHandler(SIGTSTP, OnStop, SA_RESETHAND | SA_RESTART);
  InstallHandler(SIGWINCH, OnResize, SA_RESTART);
  InstallHandler(SIGCONT, OnContinue, SA_RESTART);
}

const char* Capability(const char* name) {
  char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? "" : value;
}

// Padding marks ("$<2>") are for a terminfo output routine with delays, not for the terminal.
void AppendWithoutPadding(std::string& out, const char* text) {
  for (const char* at = text; *at != '\0'; ++at) {
    if (at[0] == '$' && at[1] == '<' && std::strchr(at, '>') != nullptr) {
      at = std::strchr(at, '>');
      continue;
    }
    out += *at;
  }
}

void AppendRestoreCapability(const char* value) {
  std::string bytes;
  AppendWithoutPadding(bytes, value);
  for (char ch : bytes)
    if (gRestoreLength < sizeof gRestoreBytes) gRestoreBytes[gRestoreLength++] = ch;
}

void Append(std::string& out, const char* capability) { AppendWithoutPadding(out, capability); }

void Append(std::string& out, const char* capability, int parameter) {
  if (*capability != '\0') AppendWithoutPadding(out, tiparm(capability, parameter));
}

void Append(std::string& out, const char* capability, int first, int second) {
  if (*capability != '\0') AppendWithoutPadding(out, tiparm(capability, first, second));
}

Capabilities ReadCapabilities() {
  Capabilities c;
  c.cup = Capability("cup");
  c.hpa = Capability("hpa");
  c.vpa = Capability("vpa");
  c.cuf = Capability("cuf");
  c.cub = Capability("cub");
  c.cuu = Capability("cuu");
  c.cud = Capability("cud");
  c.cub1 = Capability("cub1");
  c.cr = Capability("cr");
  c.ich = Capability("ich");
  c.ich1 = Capability("ich1");
  c.dch = Capability("dch");
  c.dch1 = Capability("dch1");
  c.el = Capability("el");
  c.ech = Capability("ech");
  c.clear = Capability("clear");
  c.sgr0 = Capability("sgr0");
  c.bold = Capability("bold");
  c.rev = Capability("rev");
  c.setaf = Capability("setaf");
  c.setab = Capability("setab");
  c.civis = Capability("civis");
  c.cnorm = Capability("cnorm");
  c.smcup = Capability("smcup");
  c.rmcup = Capability("rmcup");
  c.bel = Capability("bel");
  c.autoMargin = tigetflag("am") > 0;
  c.eatNewline = tigetflag("xenl") > 0;
  c.eraseColour = tigetflag("bce") > 0;
  return c;
}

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

// The one place where a cell becomes the bytes the terminal is sent for it: its glyph in the
// terminal's encoding, asked of the locale once. No control byte of the cell ever reaches the
// terminal.
void AppendCellText(const TerminalBackend&, Cell cell, std::string& out) {
  const char32_t character = cell.ch;
  char encoded[MB_LEN_MAX];
  const size_t length = character == 0 || IsPrintableAscii(character) ? 0 : EncodeShowable(character, encoded);
  if (length != 0)
    out.append(encoded, length);
  else
    out += character == 0 ? ' ' : static_cast<char>(AsciiLookalike(character));
}

// PC colour numbers (blue = 1, red = 4) in the terminal's order (red = 1, blue = 4).
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void ChooseColours(TerminalBackend& t) {
  const int colours = tigetnum("colors");
  if (t.caps.setaf[0] == '\0' || t.caps.setab[0] == '\0' || colours < 8) return;
  t.colours = colours >= 16 ? ColourMode::Sixteen : ColourMode::Eight;
}

// Bit 7 (blink) is not shown: a blinking terminal cell helps no one. Without colour a coloured
// background is what marks bars and highlights; with eight colours bold stands for bright.
Rendition RenditionOf(const TerminalBackend& t, uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  Rendition r;
  if (t.colours == ColourMode::Mono) {
    r.bold = (foreground & 8) != 0;
    r.reverse = background != 0;
    return r;
  }
  r.background = kTerminalColour[background];
  r.foreground = kTerminalColour[foreground & 7];
  if (t.colours == ColourMode::Sixteen)
    r.foreground += foreground & 8;
  else
    r.bold = (foreground & 8) != 0;
  return r;
}

// --- drawing -------------------------------------------------------------------------------------

void ResetRendition(const TerminalBackend& t, Pen& pen, std::string& out) {
  Append(out, t.caps.sgr0);
  pen.rendition = Rendition{};
  pen.renditionKnown = true;
}

void SetRendition(const TerminalBackend& t, Pen& pen, const Rendition& wanted, std::string& out) {
  if (pen.renditionKnown && pen.rendition == wanted) return;
  const Rendition& now = pen.rendition;
  if (!pen.renditionKnown || (now.bold && !wanted.bold) || (now.reverse && !wanted.reverse) ||
      (now.foreground >= 0 && wanted.foreground < 0) || (now.background >= 0 && wanted.background < 0))
    ResetRendition(t, pen, out);
  if (wanted.bold && !pen.rendition.bold) Append(out, t.caps.bold);
  if (wanted.reverse && !pen.rendition.reverse) Append(out, t.caps.rev);
  if (wanted.foreground != pen.rendition.foreground) Append(out, t.caps.setaf, wanted.foreground);
  if (wanted.background != pen.rendition.background) Append(out, t.caps.setab, wanted.background);
  pen.rendition = wanted;
}

void KeepShorter(std::string& best, const std::string& candidate) {
  if (!candidate.empty() && candidate.size() < best.size()) best = candidate;
}

void KeepShorter(std::string& best, const char* capability) {
  std::string candidate;
  Append(candidate, capability);
  KeepShorter(best, candidate);
}

// Along one axis: the absolute move to `to`, or the relative one from `from`.
void KeepShorterAxisMove(std::string& best, const char* absolute, const char* forward, const char* backward,
                         int from, int to) {
  std::string candidate;
  Append(candidate, absolute, to);
  KeepShorter(best, candidate);
  candidate.clear();
  if (to > from) Append(candidate, forward, to - from);
  if (to < from) Append(candidate, backward, from - to);
  KeepShorter(best, candidate);
}

// The shortest way there among the terminal's moves; the cursor position stays known.
void MoveCursor(const TerminalBackend& t, Pen& pen, int row, int column, std::string& out) {
  if (pen.row == row && pen.column == column) return;
  const Capabilities& c = t.caps;
  std::string best;
  Append(best, c.cup, row, column);
  if (pen.row == row && pen.column >= 0) {
    if (column == 0) KeepShorter(best, c.cr);
    if (column == pen.column - 1) KeepShorter(best, c.cub1);
    KeepShorterAxisMove(best, c.hpa, c.cuf, c.cub, pen.column, column);
  } else if (pen.column == column && pen.row >= 0) {
    KeepShorterAxisMove(best, c.vpa, c.cud, c.cuu, pen.row, row);
  }
  out += best;
  pen.row = row;
  pen.column = column;
}

// Writing into the terminal's bottom-right corner would scroll a terminal that wraps at once.
bool WritableCell(const TerminalBackend& t, int row, int column) {
  return !(t.caps.autoMargin && !t.caps.eatNewline && row == t.height - 1 && column == t.width - 1);
}

void WriteCell(const TerminalBackend& t, Pen& pen, int row, int column, Cell cell, std::string& out) {
  MoveCursor(t, pen, row, column, out);
  SetRendition(t, pen, RenditionOf(t, cell.attr), out);
  AppendCellText(t, cell, out);
  // After the last column the cursor waits for a wrap; only an absolute move is sure then.
  if (column + 1 >= t.width)
    pen.row = pen.column = -1;
  else
    pen.column = column + 1;
}

bool IsBlank(wchar_t glyph) { return glyph == L' ' || glyph == 0x00A0; }

// Two cells look the same on the terminal: the same glyph in the same attributes, or both blank
// on the same background (the foreground of a blank shows nowhere).
bool LookSame(const TerminalBackend& t, Cell a, Cell b) {
  if (a.ch == b.ch && a.attr == b.attr) return true;
  if (!IsBlank(GlyphOf(a.ch)) || !IsBlank(GlyphOf(b.ch)) || GlyphOf(a.ch) != GlyphOf(b.ch)) return false;
  const Rendition first = RenditionOf(t, a.attr), second = RenditionOf(t, b.attr);
  return first.background == second.background && first.reverse == second.reverse;
}

bool ShownAs(const TerminalBackend& t, const ShownRow& shown, int column, Cell cell) {
  return shown.known[column] && LookSame(t, shown.cell[column], cell);
}

// An erase draws blanks of this attribute: it fills with the current colours (bce), or the
// attribute is the plain one.
bool EraseDrawsBlanks(const TerminalBackend& t, uint8_t attribute) {
  return (t.caps.eraseColour && t.colours != ColourMode::Mono) || RenditionOf(t, attribute) == Rendition{};
}

// Erase to the end of the line also erases beyond column 80; only where the terminal ends there.
bool EraseToEndDrawsBlanks(const TerminalBackend& t, uint8_t attribute) {
  return t.caps.el[0] != '\0' && t.width == kScreenColumns && EraseDrawsBlanks(t, attribute);
}

// The blanks that look like the one at column, from there on.
int BlankRun(const TerminalBackend& t, const Cell* wanted, int column) {
  if (!IsBlank(GlyphOf(wanted[column].ch))) return 0;
  int end = column + 1;
  while (end < kScreenColumns && LookSame(t, wanted[end], wanted[column])) ++end;
  return end - column;
}

// The column from which the row is blanks on one background to its end, or kScreenColumns.
int BlankTailStart(const TerminalBackend& t, const Cell* wanted) {
  const Cell last = wanted[kScreenColumns - 1];
  if (GlyphOf(last.ch) != L' ') return kScreenColumns;
  int start = kScreenColumns - 1;
  while (start > 0 && LookSame(t, wanted[start - 1], last)) --start;
  return start;
}

// The cell drawn in this rendition looks as it should.
bool DrawsAlike(const TerminalBackend& t, Cell cell, const Rendition& rendition) {
  const Rendition own = RenditionOf(t, cell.attr);
  if (own == rendition) return true;
  return IsBlank(GlyphOf(cell.ch)) && own.background == rendition.background && own.reverse == rendition.reverse;
}

int ChangedCells(const TerminalBackend& t, const ShownRow& shown, const Cell* wanted, int from) {
  int changed = 0;
  for (int c = from; c < kScreenColumns; ++c) changed += ShownAs(t, shown, c, wanted[c]) ? 0 : 1;
  return changed;
}

// The unchanged cells from the cursor up to column, when sending them again is cheaper than a
// cursor move and they need no change of attributes.
bool WriteThroughGap(const TerminalBackend& t, Pen& pen, int row, int column, const Cell* wanted,
                     const ShownRow& shown, std::string& out) {
  if (pen.row != row || pen.column < 0 || pen.column >= column || !pen.renditionKnown) return false;
  std::string gap;
  for (int c = pen.column; c < column; ++c) {
    if (!ShownAs(t, shown, c, wanted[c]) || !DrawsAlike(t, wanted[c], pen.rendition)) return false;
    AppendCellText(t, wanted[c], gap);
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
void DrawRowChanges(const TerminalBackend& t, Pen& pen, int row, const Cell* wanted, ShownRow& shown,
                    std::string& out) {
  const int tail = BlankTailStart(t, wanted);
  for (int column = 0; column < kScreenColumns; ++column) {
    if (ShownAs(t, shown, column, wanted[column])) continue;
    if (column >= tail && ChangedCells(t, shown, wanted, column) > 3 && EraseToEndDrawsBlanks(t, wanted[column].attr)) {
      if (!WriteThroughGap(t, pen, row, column, wanted, shown, out)) MoveCursor(t, pen, row, column, out);
      SetRendition(t, pen, RenditionOf(t, wanted[column].attr), out);
      Append(out, t.caps.el);
      for (int c = column; c < kScreenColumns; ++c) {
        shown.cell[c] = wanted[c];
        shown.known[c] = true;
      }
      return;
    }
    const int blanks = BlankRun(t, wanted, column);
    if (blanks >= kShortestErase && t.caps.ech[0] != '\0' && EraseDrawsBlanks(t, wanted[column].attr)) {
      if (!WriteThroughGap(t, pen, row, column, wanted, shown, out)) MoveCursor(t, pen, row, column, out);
      SetRendition(t, pen, RenditionOf(t, wanted[column].attr), out);
      Append(out, t.caps.ech, blanks);  // the cursor stays where it is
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
void ShiftShown(ShownRow& shown, int column, int shift) {
  ShownRow before = shown;
  for (int c = column; c < kScreenColumns; ++c) {
    const int from = c - shift;
    const bool inside = from >= column && from < kScreenColumns;
    shown.known[c] = inside && before.known[from];
    if (inside) shown.cell[c] = before.cell[from];
  }
}

bool ShiftFits(const TerminalBackend& t, const ShownRow& shown, const Cell* wanted, int column, int shift) {
  const int from = column - (shift > 0 ? 0 : shift);  // the shown cell that lands first
  const int to = column + (shift > 0 ? shift : 0);
  return to < kScreenColumns && from < kScreenColumns && ShownAs(t, shown, from, wanted[to]);
}

// The row with a shift of the shown cells first, when that is what the change was: a character
// typed into (or taken out of) the middle of a line moves the rest of it, which the terminal can
// do itself. Returns false when the terminal cannot shift.
bool DrawRowShifted(const TerminalBackend& t, Pen& pen, int row, int column, int shift, const Cell* wanted,
                    ShownRow& shown, std::string& out) {
  const Capabilities& c = t.caps;
  const char* one = shift > 0 ? c.ich1 : c.dch1;
  const char* many = shift > 0 ? c.ich : c.dch;
  const int count = shift > 0 ? shift : -shift;
  if ((count == 1 && one[0] == '\0' && many[0] == '\0') || (count > 1 && many[0] == '\0')) return false;
  MoveCursor(t, pen, row, column, out);
  if (count == 1 && one[0] != '\0')
    Append(out, one);
  else
    Append(out, many, count);
  ShiftShown(shown, column, shift);
  DrawRowChanges(t, pen, row, wanted, shown, out);
  return true;
}

// The cheapest of plain writes and the shifts that fit, by the bytes each would send.
void DrawRow(const TerminalBackend& t, Pen& pen, int row, const Cell* wanted, ShownRow& shown, std::string& out) {
  int first = 0;
  while (first < kScreenColumns && ShownAs(t, shown, first, wanted[first])) ++first;
  if (first == kScreenColumns) return;
  std::string best;
  Pen bestPen = pen;
  ShownRow bestShown = shown;
  DrawRowChanges(t, bestPen, row, wanted, bestShown, best);
  // The terminal's own shift moves cells beyond column 80 too; it is used only where there are none.
  if (t.width == kScreenColumns && best.size() > 8) {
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

void SetCursorShown(TerminalBackend& t, int visible) {
  if (t.cursorShown == visible) return;
  Append(t.out, visible ? t.caps.cnorm : t.caps.civis);
  t.cursorShown = visible;
}

void Flush(TerminalBackend& t) {
  size_t done = 0;
  while (done < t.out.size()) {
    const ssize_t wrote = write(t.outputFd, t.out.data() + done, t.out.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;  // a lost terminal shows up as a hangup on the input side
    done += static_cast<size_t>(wrote);
  }
  t.out.clear();
}

void ForgetShown(TerminalBackend& t) {
  for (ShownRow& row : t.shown)
    for (bool& known : row.known) known = false;
  t.pen = Pen{};
  t.cursorShown = -1;
}

// A cleared screen, and what the clear left known: with bce it is blanks in the colours set
// before it, else blanks in the terminal's default colours.
void ClearScreen(TerminalBackend& t) {
  ForgetShown(t);
  const uint8_t blank = 0x07;
  const bool wholeTerminal = t.height == kScreenRows && t.width == kScreenColumns;
  const bool colouredClear = wholeTerminal && t.caps.eraseColour && t.colours != ColourMode::Mono;
  if (colouredClear)
    SetRendition(t, t.pen, RenditionOf(t, blank), t.out);
  else
    ResetRendition(t, t.pen, t.out);
  Append(t.out, t.caps.clear);
  t.pen.row = t.pen.column = 0;
  if (!colouredClear && !(RenditionOf(t, blank) == Rendition{})) return;
  for (ShownRow& row : t.shown) {
    for (int c = 0; c < kScreenColumns; ++c) {
      row.cell[c] = Cell{' ', blank};
      row.known[c] = true;
    }
  }
}

void ShowTooSmall(TerminalBackend& t) {
  if (!t.tooSmall || t.redrawAll) {
    ClearScreen(t);
    ResetRendition(t, t.pen, t.out);
    t.out.append(kTooSmallNotice, std::min<size_t>(std::strlen(kTooSmallNotice), static_cast<size_t>(t.width)));
    ForgetShown(t);
  }
  t.tooSmall = true;
  t.redrawAll = false;
  SetCursorShown(t, 0);
  Flush(t);
}

void Present(TerminalBackend& t, ScreenCells& screen) {
  screen.changed = false;
  if (t.restored) return;
  if (t.height < kScreenRows || t.width < kScreenColumns) return ShowTooSmall(t);
  if (t.tooSmall) t.redrawAll = true;
  t.tooSmall = false;
  if (t.redrawAll) ClearScreen(t);  // a larger terminal shows blank space beyond the 80x25
  t.redrawAll = false;
  for (int row = 0; row < kScreenRows; ++row) DrawRow(t, t.pen, row, screen.cell[row], t.shown[row], t.out);
  const bool cursorOnScreen = screen.cursorRow >= 1 && screen.cursorRow <= kScreenRows && screen.cursorColumn >= 1 &&
                              screen.cursorColumn <= kScreenColumns;
  const bool cursorVisible = screen.cursorVisible && cursorOnScreen;
  if (cursorVisible) MoveCursor(t, t.pen, screen.cursorRow - 1, screen.cursorColumn - 1, t.out);
  SetCursorShown(t, cursorVisible ? 1 : 0);
  Flush(t);
}

void Redraw(TerminalBackend& t) {
  t.redrawAll = true;
  Present(t, t.host->screen);
}

// --- program end ------------------------------------------------------------------------------

void RestoreTerminal(TerminalBackend& t) {
  if (t.restored) return;
  t.restored = true;
  // Without an alternate screen ours stays; the user's prompt comes back below it.
  if (!t.alternateScreen) {
    t.pen = Pen{};
    MoveCursor(t, t.pen, t.height - 1, 0, t.out);
  }
  Append(t.out, t.caps.sgr0);
  Append(t.out, t.caps.cnorm);
  Append(t.out, t.caps.rmcup);
  t.out += kPasteModeOff;
  Flush(t);
  tcsetattr(t.inputFd, TCSANOW, &gRestoreModes);
  gRestoreFd = -1;  // the signal path has nothing more to undo
}

// The last screen's text, so that what a fatal end wrote stays readable in the user's terminal.
void PrintScreenText(const TerminalBackend& t, const ScreenCells& screen) {
  std::string rows[kScreenRows];
  int lastRow = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    int end = kScreenColumns;
    while (end > 0 && IsBlank(GlyphOf(screen.cell[row][end - 1].ch))) --end;
    for (int column = 0; column < end; ++column) AppendCellText(t, screen.cell[row][column], rows[row]);
    if (end > 0) lastRow = row;
  }
  for (int row = 0; row <= lastRow; ++row) std::printf("%s\n", rows[row].c_str());
  std::fflush(stdout);
}

[[noreturn]] void EndTerminal(void* context, int code, bool showScreen) {
  auto& t = *static_cast<TerminalBackend*>(context);
  RestoreTerminal(t);
  if (showScreen) {
    // Without an alternate screen ours is still there; only keep the prompt off its last row.
    if (t.alternateScreen)
      PrintScreenText(t, t.host->screen);
    else
      std::fputs("\n", stdout);
  }
  std::exit(code);
}

[[noreturn]] void EndOnSignal(TerminalBackend& t, int signal) {
  Host& host = *t.host;
  if (!t.emergencyRunning) {
    t.emergencyRunning = true;
    if (host.emergencySave != nullptr) host.emergencySave(host.emergencyContext);
  }
  RestoreTerminal(t);
  if (!host.emergencyNotice.empty()) std::fprintf(stderr, "%s\n", host.emergencyNotice.c_str());
  std::exit(128 + signal);
}

// --- keys ---------------------------------------------------------------------------------------

long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000ll + now.tv_nsec / 1000000;
}

// Raw mode in full: every control key, Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z, Ctrl-O and Ctrl-V included,
// reaches the program, and CR stays CR.
void SetRawModes(int fd) {
  termios modes;
  if (tcgetattr(fd, &modes) != 0) return;
  modes.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  modes.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &modes);
}

void ReadTerminalSize(TerminalBackend& t) {
  winsize size;
  if (ioctl(t.inputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    t.height = size.ws_row;
    t.width = size.ws_col;
    return;
  }
  const int listedHeight = tigetnum("lines");
  const int listedWidth = tigetnum("cols");
  if (listedHeight > 0) t.height = listedHeight;
  if (listedWidth > 0) t.width = listedWidth;
}

// Full-screen mode, also again after a stop: the shell may have changed the modes meanwhile.
void EnterFullScreen(TerminalBackend& t) {
  SetRawModes(t.inputFd);
  Append(t.out, t.caps.smcup);
  t.out += kPasteModeOn;
  gRestoreFd = t.inputFd;
}

void HandleSignals(TerminalBackend& t) {
  if (t.emergencyRunning) return;
  if (gTerminationSignal != 0) EndOnSignal(t, gTerminationSignal);
  if (gContinued) {
    gContinued = 0;
    InstallHandler(SIGTSTP, OnStop, SA_RESETHAND | SA_RESTART);
    EnterFullScreen(t);
    ReadTerminalSize(t);
    Redraw(t);
  }
  if (gResized) {
    gResized = 0;
    ReadTerminalSize(t);
    Redraw(t);
  }
}

void DropPending(TerminalBackend& t, size_t length) {
  if (length > t.pendingLength) length = t.pendingLength;
  std::memmove(t.pending, t.pending + length, t.pendingLength - length);
  t.pendingLength -= length;
}

// Decodes the pending bytes into at most one keystroke. While the too-small notice shows, keys
// are dropped: they would act on a screen the user cannot see. Paste marks always pass.
void TerminalBell(void* context);

bool DecodePending(TerminalBackend& t) {
  while (t.pendingLength > 0) {
    KeyStroke key;
    const char32_t* typing = t.host->typingGlyphs;
    DecodeResult result = t.pasting ? DecodePastedKey(t.pending, t.pendingLength, false, &key, typing)
                                    : DecodeKey(t.pending, t.pendingLength, &key, typing);
    if (result.status == DecodeStatus::NeedMore) {
      if (NowMs() - t.lastInputMs < kEscTimeoutMs && t.pendingLength < sizeof t.pending) return false;
      result = t.pasting ? DecodePastedKey(t.pending, t.pendingLength, true, &key, typing)
                         : DecodeAfterTimeout(t.pending, t.pendingLength, &key, typing);
    }
    if (result.refused) TerminalBell(&t);
    DropPending(t, result.length);
    if (result.status != DecodeStatus::Consumed) continue;
    if (IsPasteMark(key)) t.pasting = key.scan == kScanPasteBegin;
    if (t.tooSmall && !IsPasteMark(key)) continue;
    t.key = key;
    t.haveKey = true;
    return true;
  }
  return false;
}

// Waits up to timeoutMs (-1: no limit) for input and adds what arrived to the pending bytes. A
// closed or failed terminal counts as a hangup.
void ReadInput(TerminalBackend& t, int timeoutMs) {
  if (t.pendingLength == sizeof t.pending) return;  // settled by DecodePending first
  pollfd input = {t.inputFd, POLLIN, 0};
  int ready = poll(&input, 1, timeoutMs);
  if (ready <= 0) return;  // timeout, or a signal (EINTR) for HandleSignals
  ssize_t got = read(t.inputFd, t.pending + t.pendingLength, sizeof t.pending - t.pendingLength);
  if (got > 0) {
    t.pendingLength += static_cast<size_t>(got);
    t.lastInputMs = NowMs();
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    if (gTerminationSignal == 0) gTerminationSignal = SIGHUP;
  }
}

// Gets the next keystroke into t.key within waitMs (-1: as long as it takes).
bool WaitForKey(TerminalBackend& t, int waitMs) {
  if (t.haveKey) return true;
  long long deadline = waitMs < 0 ? -1 : NowMs() + waitMs;
  for (bool first = true;; first = false) {
    HandleSignals(t);
    if (t.emergencyRunning) return false;
    if (DecodePending(t)) return true;
    long long now = NowMs();
    if (!first && deadline >= 0 && now >= deadline) return false;
    long long timeout = deadline < 0 ? -1 : deadline - now;
    if (deadline >= 0 && timeout < 0) timeout = 0;
    if (t.pendingLength > 0) {  // wake up in time to settle a waiting ESC
      long long escape = t.lastInputMs + kEscTimeoutMs - now;
      if (escape < 0) escape = 0;
      if (timeout < 0 || escape < timeout) timeout = escape;
    }
    ReadInput(t, static_cast<int>(timeout));
  }
}

// --- the backend's functions ------------------------------------------------------------------

void PresentTerminal(void* context, ScreenCells& screen) { Present(*static_cast<TerminalBackend*>(context), screen); }

bool TerminalKeyWaiting(void* context, int waitMs) {
  return WaitForKey(*static_cast<TerminalBackend*>(context), waitMs < 0 ? 0 : waitMs);
}

KeyStroke TerminalTakeKey(void* context) {
  auto& t = *static_cast<TerminalBackend*>(context);
  if (!WaitForKey(t, -1)) return {kEsc, kScanEsc};  // only while the emergency save runs
  t.haveKey = false;
  return t.key;
}

void TerminalBell(void* context) {
  auto& t = *static_cast<TerminalBackend*>(context);
  if (t.restored) return;
  Append(t.out, t.caps.bel[0] != '\0' ? t.caps.bel : "\a");
  Flush(t);
}

ClockReading TerminalClock(void*) {
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,    static_cast<int>(local.tm_gmtoff / 60)};
}

}  // namespace

bool AttachTerminal(Host& host) {
  std::setlocale(LC_ALL, "");
  if (!isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "KORVANE: standard input is not a terminal\n");
    return false;
  }
  termios original;
  if (tcgetattr(STDIN_FILENO, &original) != 0) {
    std::fprintf(stderr, "KORVANE: cannot read the terminal settings: %s\n", std::strerror(errno));
    return false;
  }
  int setupError = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &setupError) != 0 || Capability("cup")[0] == '\0') {
    std::fprintf(stderr, "KORVANE: cannot use the terminal type \"%s\"\n", getenv("TERM") ? getenv("TERM") : "");
    return false;
  }
  // Lives as long as the program; ends only with it.
  auto* t = new TerminalBackend;
  t->host = &host;
  t->caps = ReadCapabilities();
  t->alternateScreen = t->caps.smcup[0] != '\0';
  ChooseColours(*t);
  ReadTerminalSize(*t);

  gRestoreModes = original;
  gRestoreLength = 0;
  for (const char* value : {t->caps.rmcup, t->caps.sgr0, t->caps.cnorm, kPasteModeOff}) AppendRestoreCapability(value);
  EnterFullScreen(*t);
  InstallSignalHandlers();

  host.backend = Backend{.context = t,
                         .present = PresentTerminal,
                         .keyWaiting = TerminalKeyWaiting,
                         .takeKey = TerminalTakeKey,
                         .bell = TerminalBell,
                         .clock = TerminalClock,
                         .end = EndTerminal};
  host.screen.changed = true;
  return true;
}
