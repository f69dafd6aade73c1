#include "console/key_queue.h"

#include "console/error_display.h"
#include "console/prompt_line.h"

namespace {

constexpr uint8_t kCtrlU = 0x15;

struct ScanTranslation {
  uint8_t scan;
  uint8_t count;
  uint8_t codes[2];
};

// Extended keys (character code 0) by scan code; any other scan code is queued as 0, scan.
constexpr ScanTranslation kScanTranslations[] = {
    {0x48, 1, {0x05, 0}},     // Up: ^E
    {0x50, 1, {0x18, 0}},     // Down: ^X
    {0x4B, 1, {0x13, 0}},     // Left: ^S
    {0x4D, 1, {0x04, 0}},     // Right: ^D
    {0x49, 1, {0x12, 0}},     // PgUp: ^R
    {0x51, 1, {0x03, 0}},     // PgDn: ^C
    {0x47, 2, {0x11, 0x13}},  // Home: ^Q ^S
    {0x4F, 2, {0x11, 0x04}},  // End: ^Q ^D
    {0x52, 1, {0x16, 0}},     // Ins: ^V
    {0x53, 1, {0x07, 0}},     // Del: ^G
    {0x73, 1, {0x01, 0}},     // Ctrl-Left: ^A
    {0x74, 1, {0x06, 0}},     // Ctrl-Right: ^F
    {0x77, 2, {0x11, 0x12}},  // Ctrl-Home: ^Q ^R
    {0x75, 2, {0x11, 0x03}},  // Ctrl-End: ^Q ^C
    {0xA0, 1, {0x17, 0}},     // ^W
    {0xA4, 1, {0x1A, 0}},     // ^Z
    {0x3B, 2, {0x0B, 0x11}},  // F1: ^K ^Q
    {0x3C, 2, {0x0B, 0x04}},  // F2: ^K ^D
    {0x3D, 1, {0x0E, 0}},     // F3: ^N
    {0x3E, 1, {0x19, 0}},     // F4: ^Y
    {0x3F, 2, {0x0B, 0x12}},  // F5: ^K ^R
    {0x40, 2, {0x0B, 0x17}},  // F6: ^K ^W
    {0x41, 2, {0x11, 0x09}},  // F7: ^Q ^I
    {0x42, 2, {0x0F, 0x17}},  // F8: ^O ^W
    {0x43, 1, {0x16, 0}},     // F9: ^V
    {0x44, 2, {0x0B, 0x01}},  // F10: ^K ^A
};

EditorConsoleState& Console(State& state) { return state.editorConsole; }

bool QueueFull(const EditorConsoleState& console) {
  return (console.QueueWrite + 1) % kTypeAheadSize == console.QueueRead;
}

// Ctrl-U: its message waits for Esc, then the running command sees Interrupted. A Ctrl-U typed
// while the message shows is dropped.
void HandleInterruptKey(State& state) {
  EditorConsoleState& console = Console(state);
  if (console.InterruptGuard) return;
  console.InterruptGuard = true;
  ClearPrompt(state);
  console.Interrupted = false;
  ShowError(state, kErrInterrupted);
  console.Interrupted = true;
  ClearPrompt(state);
  console.InterruptGuard = false;
}

void TakeKeystroke(State& state) {
  uint8_t codes[2];
  int count = TranslateKeystroke(HostTakeKey(*state.host), codes);
  for (int i = 0; i < count; ++i) QueueKey(state, codes[i]);
}

}  // namespace

int TranslateKeystroke(KeyStroke key, uint8_t codes[2]) {
  if (key.ch != 0) {
    codes[0] = key.ch;
    return 1;
  }
  for (const ScanTranslation& t : kScanTranslations) {
    if (t.scan != key.scan) continue;
    codes[0] = t.codes[0];
    codes[1] = t.codes[1];
    return t.count;
  }
  codes[0] = 0;
  codes[1] = key.scan;
  return 2;
}

bool PollKeyboard(State& state) {
  if (HostKeyWaitingNow(*state.host)) TakeKeystroke(state);
  return !TypeAheadEmpty(state);
}

bool KeyWaiting(State& state) { return !TypeAheadEmpty(state) || PollKeyboard(state); }

bool KeyWaitingIdle(State& state) {
  if (!TypeAheadEmpty(state)) return true;
  if (HostKeyWaiting(*state.host)) TakeKeystroke(state);
  return !TypeAheadEmpty(state);
}

uint8_t ReadQueuedKey(State& state) {
  EditorConsoleState& console = Console(state);
  if (TypeAheadEmpty(state)) return 0;  // callers poll first; never read stale slots
  uint8_t code = console.TypeAheadQueue[console.QueueRead];
  console.QueueRead = static_cast<int16_t>((console.QueueRead + 1) % kTypeAheadSize);
  return code;
}

int PeekQueuedKey(const State& state) {
  if (TypeAheadEmpty(state)) return -1;
  return state.editorConsole.TypeAheadQueue[state.editorConsole.QueueRead];
}

void QueueKey(State& state, uint8_t code) {
  EditorConsoleState& console = Console(state);
  if (code == kCtrlU) {
    HandleInterruptKey(state);
    return;
  }
  if (QueueFull(console)) {
    // ShowError empties the queue, so everything typed ahead is dropped with this code.
    ClearPrompt(state);
    ShowError(state, kErrTypeAheadFull);
    return;
  }
  if (!console.PromptInputActive) ClearPrompt(state);
  console.TypeAheadQueue[console.QueueWrite] = code;
  console.QueueWrite = static_cast<int16_t>((console.QueueWrite + 1) % kTypeAheadSize);
}

bool KeyInterruptsUpdate(State& state) {
  bool queued = KeyWaiting(state);
  return Console(state).EditorReady && queued;
}

bool TypeAheadEmpty(const State& state) {
  return state.editorConsole.QueueRead == state.editorConsole.QueueWrite;
}

void EmptyTypeAhead(State& state) { Console(state).QueueRead = Console(state).QueueWrite; }

void ResetKeyQueue(State& state) {
  EditorConsoleState& console = Console(state);
  console.QueueRead = console.QueueWrite = 0;
  console.Interrupted = false;
  console.InterruptGuard = false;
}
