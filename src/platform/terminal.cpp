#include "platform/terminal.h"

// The terminal is driven through its terminfo entry alone; the renderer (renderer.h) makes the
// bytes that bring it up to date with the cells.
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
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "platform/renderer.h"
#include "platform/terminfo.h"

namespace {

// How long an ESC waits for the rest of a sequence before it counts as the Esc key.
constexpr long long kEscTimeoutMs = 50;
constexpr char kTooSmallNotice[] = "Terminal too small: KORVANE needs 80x25";
// Bracketed paste: the terminal marks pasted text, so that it is typed as text, not as keys.
constexpr char kPasteModeOn[] = "\033[?2004h";
constexpr char kPasteModeOff[] = "\033[?2004l";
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
  TerminalCapabilities caps;
  int height = kScreenRows;  // the terminal's size
  int width = kScreenColumns;
  bool resizePending = false;  // the size changed and the program has not been told yet
  // What the terminal shows now, so that only changed cells are sent.
  ShownScreen shown;
  bool redrawAll = true;
  bool tooSmall = false;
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

void AppendRestoreCapability(const std::string& bytes) {
  for (char ch : bytes)
    if (gRestoreLength < sizeof gRestoreBytes) gRestoreBytes[gRestoreLength++] = ch;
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

void ShowTooSmall(TerminalBackend& t) {
  if (!t.tooSmall || t.redrawAll)
    RenderNotice(t.caps, t.shown, std::string(kTooSmallNotice).substr(0, static_cast<size_t>(t.width)), t.out);
  t.tooSmall = true;
  t.redrawAll = false;
  Flush(t);
}

void Present(TerminalBackend& t, ScreenCells& screen) {
  screen.changed = false;
  if (t.restored) return;
  if (t.height < kScreenRows || t.width < kScreenColumns) return ShowTooSmall(t);
  if (t.tooSmall) t.redrawAll = true;
  t.tooSmall = false;
  // Until the program has taken the resize, its cells are of the old size: drawn after it has.
  if (screen.cell.rows != ScreenRowsFor(t.height) || screen.cell.columns != ScreenColumnsFor(t.width)) return;
  RenderScreen(t.caps, t.shown, screen, t.redrawAll, t.out);
  t.redrawAll = false;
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
    AppendCapability(t.out, t.caps.cup, t.height - 1, 0);
  }
  AppendCapability(t.out, t.caps.sgr0);
  AppendCapability(t.out, t.caps.cnorm);
  AppendCapability(t.out, t.caps.rmcup);
  t.out += kPasteModeOff;
  Flush(t);
  tcsetattr(t.inputFd, TCSANOW, &gRestoreModes);
  gRestoreFd = -1;  // the signal path has nothing more to undo
}

// The last screen's text, so that what a fatal end wrote stays readable in the user's terminal.
void PrintScreenText(const ScreenCells& screen) {
  std::vector<std::string> rows(static_cast<size_t>(screen.cell.rows));
  int lastRow = -1;
  for (int row = 0; row < screen.cell.rows; ++row) {
    int end = screen.cell.columns;
    while (end > 0 && ShowsBlank(screen.cell[row][end - 1])) --end;
    for (int column = 0; column < end; ++column) AppendCellText(screen.cell[row][column], rows[row]);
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
      PrintScreenText(t.host->screen);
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

// The program hears of a new size through a resize keystroke, after the keys typed before it.
void ReadTerminalSize(TerminalBackend& t) {
  const int height = t.height, width = t.width;
  winsize size;
  if (ioctl(t.inputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    t.height = size.ws_row;
    t.width = size.ws_col;
  } else {
    const int listedHeight = TerminfoNumber("lines");
    const int listedWidth = TerminfoNumber("cols");
    if (listedHeight > 0) t.height = listedHeight;
    if (listedWidth > 0) t.width = listedWidth;
  }
  if (t.height != height || t.width != width) t.resizePending = true;
}

// Full-screen mode, also again after a stop: the shell may have changed the modes meanwhile.
void EnterFullScreen(TerminalBackend& t) {
  SetRawModes(t.inputFd);
  AppendCapability(t.out, t.caps.smcup);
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
    ForgetShown(t.shown);  // the shell had the terminal meanwhile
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
    if (t.resizePending) {
      t.resizePending = false;
      t.key = KeyStroke{0, kScanResize};
      t.haveKey = true;
      return true;
    }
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
  AppendCapability(t.out, t.caps.bel.empty() ? "\a" : t.caps.bel);
  Flush(t);
}

void TerminalSize(void* context, int* rows, int* columns) {
  auto& t = *static_cast<TerminalBackend*>(context);
  *rows = t.height;
  *columns = t.width;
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
  if (!SetUpTerminfo(nullptr, STDOUT_FILENO) || CurrentTerminalCapabilities().cup.empty()) {
    std::fprintf(stderr, "KORVANE: cannot use the terminal type \"%s\"\n", getenv("TERM") ? getenv("TERM") : "");
    return false;
  }
  // Lives as long as the program; ends only with it.
  auto* t = new TerminalBackend;
  t->host = &host;
  t->caps = CurrentTerminalCapabilities();
  t->alternateScreen = !t->caps.smcup.empty();
  ReadTerminalSize(*t);
  t->resizePending = false;
  ResizeScreen(host.screen, t->height, t->width);

  gRestoreModes = original;
  gRestoreLength = 0;
  for (const std::string& value : {t->caps.rmcup, t->caps.sgr0, t->caps.cnorm, std::string(kPasteModeOff)})
    AppendRestoreCapability(value);
  EnterFullScreen(*t);
  InstallSignalHandlers();

  host.backend = Backend{.context = t,
                         .present = PresentTerminal,
                         .keyWaiting = TerminalKeyWaiting,
                         .takeKey = TerminalTakeKey,
                         .terminalSize = TerminalSize,
                         .bell = TerminalBell,
                         .clock = TerminalClock,
                         .end = EndTerminal};
  host.screen.changed = true;
  return true;
}
