#include "platform/host.h"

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

}  // namespace

void MarkScreenChanged(Host& host) { host.screen.changed = true; }

bool HostKeyWaiting(Host& host) {
  PresentIfChanged(host);
  return host.backend.keyWaiting(host.backend.context, kKeyPollWaitMs);
}

bool HostKeyWaitingNow(Host& host) { return host.backend.keyWaiting(host.backend.context, 0); }

KeyStroke HostTakeKey(Host& host) {
  PresentIfChanged(host);
  return host.backend.takeKey(host.backend.context);
}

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
