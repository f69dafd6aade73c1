#include "platform/host.h"

#include <algorithm>
#include <cstdlib>

namespace {

// An idle polling loop sleeps in the terminal's poll: a key or a signal ends the wait at once, so
// the length only decides how often an idle editor wakes up for nothing.
constexpr int kKeyPollWaitMs = 1000;

void PresentIfChanged(Host& host) {
  if (!host.screen.changed) return;
  if (host.backend.present) host.backend.present(host.backend.context, host.screen);
  host.screen.changed = false;
}

bool IsResize(KeyStroke key) { return key.ch == 0 && key.scan == kScanResize; }

void ApplyResize(Host& host) {
  int rows = kScreenRows, columns = kScreenColumns;
  if (host.backend.terminalSize) host.backend.terminalSize(host.backend.context, &rows, &columns);
  rows = ScreenRowsFor(rows);
  columns = ScreenColumnsFor(columns);
  if (host.screenResized)
    host.screenResized(host.resizeContext, rows, columns);
  else
    ResizeScreen(host.screen, rows, columns);
  host.screen.changed = true;
}

// True when a keystroke other than a resize waits. A resize found is handled, and the answer is
// no key at once: the caller draws what the resize left to draw before it probes again.
bool ProbeForKey(Host& host, int waitMs, bool present) {
  if (host.keyHeld) return true;
  if (present) PresentIfChanged(host);
  if (!host.backend.keyWaiting(host.backend.context, waitMs)) return false;
  host.heldKey = host.backend.takeKey(host.backend.context);
  host.keyHeld = !IsResize(host.heldKey);
  if (!host.keyHeld) ApplyResize(host);
  return host.keyHeld;
}

}  // namespace

int ScreenRowsFor(int terminalRows) { return std::clamp(terminalRows, kScreenRows, kMostScreenRows); }
int ScreenColumnsFor(int terminalColumns) { return std::clamp(terminalColumns, kScreenColumns, kMostScreenColumns); }

void ResizeScreen(ScreenCells& screen, int rows, int columns) {
  rows = ScreenRowsFor(rows);
  columns = ScreenColumnsFor(columns);
  CellGrid resized;
  resized.rows = rows;
  resized.columns = columns;
  resized.cells.assign(static_cast<size_t>(rows) * columns, Cell{});
  for (int row = 0; row < std::min(rows, screen.cell.rows); ++row)
    std::copy_n(screen.cell[row].begin(), std::min(columns, screen.cell.columns), resized[row].begin());
  screen.cell = std::move(resized);
  screen.cursorRow = std::min(screen.cursorRow, rows);
  screen.cursorColumn = std::min(screen.cursorColumn, columns);
  screen.changed = true;
}

void MarkScreenChanged(Host& host) { host.screen.changed = true; }

bool HostKeyWaiting(Host& host) { return ProbeForKey(host, kKeyPollWaitMs, true); }

bool HostKeyWaitingNow(Host& host) { return ProbeForKey(host, 0, false); }

KeyStroke HostTakeKey(Host& host) {
  for (;;) {
    PresentIfChanged(host);
    KeyStroke key = host.keyHeld ? host.heldKey : host.backend.takeKey(host.backend.context);
    host.keyHeld = false;
    if (!IsResize(key)) return key;
    ApplyResize(host);
  }
}

void HostPresent(Host& host) { PresentIfChanged(host); }

void HostBell(Host& host) {
  if (host.backend.bell) host.backend.bell(host.backend.context);
}

ClockReading HostClock(Host& host) { return host.backend.clock(host.backend.context); }

long long HostFreeMemory(const Host& host) {
  long long free = host.memoryBudget - host.memoryInUse;
  return free > 0 ? free : 0;
}

void HostNoteAllocation(Host& host, long long bytes) {
  host.memoryInUse += bytes;
  if (host.memoryInUse < 0) host.memoryInUse = 0;
}

void EndProgram(Host& host, int code, bool showScreen) {
  PresentIfChanged(host);
  host.backend.end(host.backend.context, code, showScreen);
  std::abort();  // a backend whose end returned: the program must not go on
}
