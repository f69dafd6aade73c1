// The headless backend: a key script, a fixed clock, and EndProgram unwinding to the test.
#pragma once
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/host.h"

// Thrown (test code only) when the program ends.
struct ProgramEnded {
  int code;
};
// Thrown when the program waits for a key that the script does not hold.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct HeadlessBackend {
  std::deque<KeyStroke> keys;
  ClockReading now;
  int bells = 0;
  int idleProbes = 0;  // consecutive probes that found no key
  int maxIdleProbes = 10000;
  // Probes that do not wait (busy loops that watch for a key while they work) get a far larger
  // allowance, so a long search passes while a loop that never ends still fails.
  long long busyProbes = 0;
  long long maxBusyProbes = 10000000;
  // The terminal's size, and the sizes that queued resize keystrokes change it to, in order.
  int rows = kScreenRows;
  int columns = kScreenColumns;
  std::deque<std::pair<int, int>> resizes;
};

// Connects host to the headless backend.
void AttachHeadless(Host& host, HeadlessBackend& backend);
void QueueKeys(HeadlessBackend& backend, const std::vector<KeyStroke>& keys);
// Queues a change of the terminal's size, taken in order with the keys around it.
void QueueResize(HeadlessBackend& backend, int rows, int columns);
