/*
 * Plugs functions over a HeadlessBackend into a Host's backend record, so that a program runs on
 * queued keystrokes instead of a terminal. The queue functions append at the back, and taking a
 * key pops the front. The end of the program and an exhausted script both come out as exceptions.
 */
#include "platform/headless.h"

#include <string>

namespace {

HeadlessBackend& Of(void* context) { return *static_cast<HeadlessBackend*>(context); }

// The count grows before the compare: with maxIdleProbes at 10000, the 10001st waiting probe in a
// row throws.
bool HeadlessKeyWaiting(void* context, int waitMs) {
  HeadlessBackend& backend = Of(context);
  if (!backend.keys.empty()) {
    backend.idleProbes = 0;
    backend.busyProbes = 0;
    return true;
  }
  // A loop that keeps polling an empty script would otherwise never end the test.
  if (waitMs > 0 ? ++backend.idleProbes > backend.maxIdleProbes : ++backend.busyProbes > backend.maxBusyProbes)
    throw ScriptExhausted("the key script ran out while the program kept polling for a key (" +
                          std::to_string(waitMs > 0 ? backend.idleProbes : backend.busyProbes) + " empty probes)");
  return false;
}

KeyStroke HeadlessTakeKey(void* context) {
  HeadlessBackend& backend = Of(context);
  if (backend.keys.empty()) throw ScriptExhausted("the key script ran out while the program waited for a key");
  KeyStroke key = backend.keys.front();
  backend.keys.pop_front();
  // The size changes only as its keystroke is taken, so terminalSize, asked right after, answers
  // the size that belongs to it.
  if (key.ch == 0 && key.scan == kScanResize && !backend.resizes.empty()) {
    backend.rows = backend.resizes.front().first;
    backend.columns = backend.resizes.front().second;
    backend.resizes.pop_front();
  }
  backend.idleProbes = 0;
  backend.busyProbes = 0;
  return key;
}

void HeadlessBell(void* context) { ++Of(context).bells; }

ClockReading HeadlessClock(void* context) { return Of(context).now; }

void HeadlessTerminalSize(void* context, int* rows, int* columns) {
  *rows = Of(context).rows;
  *columns = Of(context).columns;
}

// Throwing leaves EndProgram before it reaches its std::abort.
[[noreturn]] void HeadlessEnd(void*, int code, bool) { throw ProgramEnded{code}; }

}  // namespace

void AttachHeadless(Host& host, HeadlessBackend& backend) {
  host.backend = Backend{};
  // Only the address is kept, so backend must outlive host's use of it.
  host.backend.context = &backend;
  host.backend.present = nullptr;
  host.backend.keyWaiting = HeadlessKeyWaiting;
  host.backend.takeKey = HeadlessTakeKey;
  host.backend.bell = HeadlessBell;
  host.backend.clock = HeadlessClock;
  host.backend.terminalSize = HeadlessTerminalSize;
  host.backend.end = HeadlessEnd;
}

void QueueKeys(HeadlessBackend& backend, const std::vector<KeyStroke>& keys) {
  backend.keys.insert(backend.keys.end(), keys.begin(), keys.end());
}

void QueueResize(HeadlessBackend& backend, int rows, int columns) {
  // Each size pairs with one resize keystroke, so both queues grow together.
  backend.resizes.emplace_back(rows, columns);
  backend.keys.push_back(KeyStroke{0, kScanResize});
}
