#define NCURSES_WIDECHAR 1
#include "platform/terminal.h"

#include <curses.h>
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

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"

namespace {

// How long an ESC waits for the rest of a sequence before it counts as the Esc key.
constexpr long long kEscTimeoutMs = 50;
constexpr char kTooSmallNotice[] = "Terminal too small: KORVANE needs 80x25";
// Bracketed paste: the terminal marks pasted text, so that it is typed as text, not as keys.
constexpr char kPasteModeOn[] = "\033[?2004h";
constexpr char kPasteModeOff[] = "\033[?2004l";

enum class ColourMode { Mono, Eight, Sixteen };

struct TerminalBackend {
  Host* host = nullptr;
  int inputFd = STDIN_FILENO;
  // Input bytes not yet decoded, and when the last of them arrived (for the Esc timeout).
  uint8_t pending[256] = {};
  size_t pendingLength = 0;
  long long lastInputMs = 0;
  bool haveKey = false;
  KeyStroke key;
  bool pasting = false;  // inside a bracketed paste: the bytes are text
  // What the terminal shows now, so that only changed cells are sent.
  Cell shown[kScreenRows][kScreenColumns];
  bool redrawAll = true;
  bool tooSmall = false;
  int cursorShown = -1;  // last curs_set value, -1 unknown
  wchar_t glyph[256] = {};
  ColourMode colours = ColourMode::Mono;
  int pairBase = 1;
  bool alternateScreen = false;  // the terminal keeps the user's screen apart from ours
  bool emergencyRunning = false;
  bool restored = false;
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
  InstallHandler(SIGWINCH, OnResize, SA_RESTART);
  InstallHandler(SIGCONT, OnContinue, SA_RESTART);
}

const char* Capability(const char* name) {
  char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? "" : value;
}

// Padding marks ("$<2>") are for the terminfo output routine, not for the terminal.
void AppendCapability(const char* name) {
  for (const char* at = Capability(name); *at != '\0'; ++at) {
    if (at[0] == '$' && at[1] == '<' && std::strchr(at, '>') != nullptr) {
      at = std::strchr(at, '>');
      continue;
    }
    if (gRestoreLength < sizeof gRestoreBytes) gRestoreBytes[gRestoreLength++] = *at;
  }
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

void BuildGlyphs(TerminalBackend& t) {
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    auto wide = static_cast<wchar_t>(glyph);
    char encoded[MB_LEN_MAX];
    std::mbstate_t state{};
    bool showable = wcwidth(wide) == 1 && std::wcrtomb(encoded, wide, &state) != static_cast<size_t>(-1);
    t.glyph[byte] = showable ? wide : AsciiLookalike(glyph);
  }
}

// PC colour numbers (blue = 1, red = 4) in curses order (red = 1, blue = 4).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Sixteen colours: pair 1 + bg*16 + fg, with the bright colours 8..15. Eight: pair base + bg*8 + fg
// and bold for the bright ones; a terminal with only 64 pairs needs pair 0, which cannot be
// changed, so it is declared black on black, a combination that shows no text anyway.
short PairOf(const TerminalBackend& t, int foreground, int background) {
  if (t.colours == ColourMode::Sixteen) return static_cast<short>(1 + background * 16 + foreground);
  return static_cast<short>(t.pairBase + background * 8 + (foreground & 7));
}

void SetUpColours(TerminalBackend& t) {
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    t.colours = ColourMode::Sixteen;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        init_pair(PairOf(t, fg, bg), static_cast<short>(kCursesColour[fg & 7] + (fg & 8)), kCursesColour[bg]);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    t.colours = ColourMode::Eight;
    t.pairBase = COLOR_PAIRS > 64 ? 1 : 0;
    if (t.pairBase == 0) assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg)
        if (PairOf(t, fg, bg) != 0) init_pair(PairOf(t, fg, bg), kCursesColour[fg], kCursesColour[bg]);
  }
}

// Bit 7 (blink) is not shown: a blinking terminal cell helps no one.
void AttributeStyle(const TerminalBackend& t, uint8_t attribute, attr_t* style, short* pair) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  *style = A_NORMAL;
  *pair = 0;
  if (t.colours == ColourMode::Mono) {  // a coloured background is what marks bars and highlights
    if (foreground & 8) *style |= A_BOLD;
    if (background != 0) *style |= A_REVERSE;
    return;
  }
  if (t.colours == ColourMode::Eight && (foreground & 8)) *style |= A_BOLD;
  *pair = PairOf(t, foreground, background);
}

// --- drawing -------------------------------------------------------------------------------------

void DrawCell(const TerminalBackend& t, int row, int column, Cell cell) {
  wchar_t text[2] = {t.glyph[cell.ch], L'\0'};
  attr_t style;
  short pair;
  AttributeStyle(t, cell.attr, &style, &pair);
  cchar_t drawn;
  setcchar(&drawn, text, style, pair, nullptr);
  mvwadd_wch(stdscr, row, column, &drawn);
}

void SetCursorShown(TerminalBackend& t, int visible) {
  if (t.cursorShown == visible) return;
  curs_set(visible);
  t.cursorShown = visible;
}

void ShowTooSmall(TerminalBackend& t) {
  if (!t.tooSmall || t.redrawAll) {
    werase(stdscr);
    attr_t style;
    short pair;
    AttributeStyle(t, 0x07, &style, &pair);
    wattr_set(stdscr, style, pair, nullptr);
    mvwaddnstr(stdscr, 0, 0, kTooSmallNotice, COLS);
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    clearok(curscr, TRUE);
  }
  t.tooSmall = true;
  t.redrawAll = false;
  SetCursorShown(t, 0);
  wnoutrefresh(stdscr);
  doupdate();
}

void Present(TerminalBackend& t, ScreenCells& screen) {
  screen.changed = false;
  if (t.restored) return;
  if (LINES < kScreenRows || COLS < kScreenColumns) return ShowTooSmall(t);
  if (t.tooSmall) t.redrawAll = true;
  t.tooSmall = false;
  if (t.redrawAll) {
    werase(stdscr);  // a larger terminal shows blank space beyond the 80x25
    clearok(curscr, TRUE);
  }
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      Cell cell = screen.cell[row][column];
      Cell& shown = t.shown[row][column];
      if (!t.redrawAll && cell.ch == shown.ch && cell.attr == shown.attr) continue;
      DrawCell(t, row, column, cell);
      shown = cell;
    }
  }
  t.redrawAll = false;
  bool cursorOnScreen = screen.cursorRow >= 1 && screen.cursorRow <= kScreenRows && screen.cursorColumn >= 1 &&
                        screen.cursorColumn <= kScreenColumns;
  if (screen.cursorVisible && cursorOnScreen) wmove(stdscr, screen.cursorRow - 1, screen.cursorColumn - 1);
  SetCursorShown(t, screen.cursorVisible && cursorOnScreen ? 1 : 0);
  wnoutrefresh(stdscr);
  doupdate();
}

void Redraw(TerminalBackend& t) {
  t.redrawAll = true;
  Present(t, t.host->screen);
}

// --- program end ------------------------------------------------------------------------------

void RestoreTerminal(TerminalBackend& t) {
  if (t.restored) return;
  t.restored = true;
  curs_set(1);
  wattrset(stdscr, A_NORMAL);
  endwin();
  std::fputs(kPasteModeOff, stdout);
  std::fflush(stdout);
  gRestoreFd = -1;  // the signal path has nothing more to undo
}

bool IsBlank(wchar_t glyph) { return glyph == L' ' || glyph == 0x00A0; }

// The last screen's text, so that what a fatal end wrote stays readable in the user's terminal.
void PrintScreenText(const TerminalBackend& t, const ScreenCells& screen) {
  std::string rows[kScreenRows];
  int lastRow = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    int end = kScreenColumns;
    while (end > 0 && IsBlank(t.glyph[screen.cell[row][end - 1].ch])) --end;
    std::mbstate_t state{};
    for (int column = 0; column < end; ++column) {
      char encoded[MB_LEN_MAX];
      size_t length = std::wcrtomb(encoded, t.glyph[screen.cell[row][column].ch], &state);
      if (length != static_cast<size_t>(-1)) rows[row].append(encoded, length);
    }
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

void HandleSignals(TerminalBackend& t) {
  if (t.emergencyRunning) return;
  if (gTerminationSignal != 0) EndOnSignal(t, gTerminationSignal);
  if (gContinued) {
    gContinued = 0;
    reset_prog_mode();  // the shell may have changed the modes while the program was stopped
    Redraw(t);
  }
  if (gResized) {
    gResized = 0;
    winsize size;
    if (ioctl(t.inputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
      resize_term(size.ws_row, size.ws_col);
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
bool DecodePending(TerminalBackend& t) {
  while (t.pendingLength > 0) {
    KeyStroke key;
    DecodeResult result = t.pasting ? DecodePastedKey(t.pending, t.pendingLength, false, &key)
                                    : DecodeKey(t.pending, t.pendingLength, &key);
    if (result.status == DecodeStatus::NeedMore) {
      if (NowMs() - t.lastInputMs < kEscTimeoutMs && t.pendingLength < sizeof t.pending) return false;
      result = t.pasting ? DecodePastedKey(t.pending, t.pendingLength, true, &key)
                         : DecodeAfterTimeout(t.pending, t.pendingLength, &key);
    }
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

void TerminalBell(void*) { beep(); }

ClockReading TerminalClock(void*) {
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,    static_cast<int>(local.tm_gmtoff / 60)};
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
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    std::fprintf(stderr, "KORVANE: cannot use the terminal type \"%s\"\n", getenv("TERM") ? getenv("TERM") : "");
    return false;
  }
  // Lives as long as the program; ends only with it.
  auto* t = new TerminalBackend;
  t->host = &host;
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // keys are decoded from the raw bytes, by one table
  typeahead(-1);          // input is read by the backend alone
  SetRawModes(STDIN_FILENO);
  def_prog_mode();
  t->alternateScreen = Capability("smcup")[0] != '\0';
  BuildGlyphs(*t);
  SetUpColours(*t);

  gRestoreModes = original;
  gRestoreLength = 0;
  for (const char* name : {"rmcup", "sgr0", "cnorm"}) AppendCapability(name);
  for (const char* at = kPasteModeOff; *at != '\0' && gRestoreLength < sizeof gRestoreBytes; ++at)
    gRestoreBytes[gRestoreLength++] = *at;
  gRestoreFd = STDIN_FILENO;
  InstallSignalHandlers();
  std::fputs(kPasteModeOn, stdout);
  std::fflush(stdout);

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
