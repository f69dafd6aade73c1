/*
 * Keystrokes come from the host one at a time, turn into one or two codes and wait in a ring in
 * State's editorConsole until a command or the prompt line reads them. Equal read and write
 * indexes mean an empty ring. Ctrl-U and a code that finds the ring full are not stored but lead
 * to ShowError, which waits for Esc through this same queue, so QueueKey can be entered again
 * before its first call returns.
 */
#include "console/key_queue.h"

#include "console/error_display.h"
#include "console/prompt_line.h"
#include "platform/keys.h"

namespace {

// Only the first count entries of codes are queued; in a row with count 1 the second is filler.
struct ScanTranslation {
  uint8_t scan;
  uint8_t count;
  uint8_t codes[2];
};

// Extended keys (character code 0) by scan code; any other scan code is queued as 0, scan.
constexpr ScanTranslation kScanTranslations[] = {
    {kScanUp, 1, {Ctrl('E'), 0}}, {kScanDown, 1, {Ctrl('X'), 0}},
    {kScanLeft, 1, {Ctrl('S'), 0}}, {kScanRight, 1, {Ctrl('D'), 0}},
    {kScanPgUp, 1, {Ctrl('R'), 0}}, {kScanPgDn, 1, {Ctrl('C'), 0}},
    {kScanHome, 2, {Ctrl('Q'), Ctrl('S')}}, {kScanEnd, 2, {Ctrl('Q'), Ctrl('D')}},
    {kScanIns, 1, {Ctrl('V'), 0}}, {kScanDel, 1, {Ctrl('G'), 0}},
    {kScanCtrlLeft, 1, {Ctrl('A'), 0}}, {kScanCtrlRight, 1, {Ctrl('F'), 0}},
    {kScanCtrlHome, 2, {Ctrl('Q'), Ctrl('R')}}, {kScanCtrlEnd, 2, {Ctrl('Q'), Ctrl('C')}},
    {kScanExtendedA0, 1, {Ctrl('W'), 0}}, {kScanExtendedA4, 1, {Ctrl('Z'), 0}},
    {kScanF1, 2, {Ctrl('K'), Ctrl('Q')}}, {kScanF2, 2, {Ctrl('K'), Ctrl('D')}}, {kScanF3, 1, {Ctrl('N'), 0}},
    {kScanF4, 1, {Ctrl('Y'), 0}}, {kScanF5, 2, {Ctrl('K'), Ctrl('R')}}, {kScanF6, 2, {Ctrl('K'), Ctrl('W')}},
    {kScanF7, 2, {Ctrl('Q'), Ctrl('I')}}, {kScanF8, 2, {Ctrl('O'), Ctrl('W')}}, {kScanF9, 1, {Ctrl('V'), 0}},
    {kScanF10, 2, {Ctrl('K'), Ctrl('A')}},
};

EditorConsoleState& Console(State& state) { return state.editorConsole; }

// One slot stays unused, or a full ring would look like an empty one. With 500 slots, read index 0
// and write index 499, (499 + 1) % 500 is 0, so the ring is full with 499 codes.
bool QueueFull(const EditorConsoleState& console) {
  return (console.queueWrite + 1) % kTypeAheadSize == console.queueRead;
}

// Ctrl-U: its message waits for Esc, then the running command sees Interrupted. A Ctrl-U typed
// while the message shows is dropped.
void HandleInterruptKey(State& state) {
  EditorConsoleState& console = Console(state);
  // ShowError takes its keys through QueueKey, so another Ctrl-U arrives here while the message is
  // still up; the guard keeps it from opening a second message inside the first.
  if (console.interruptGuard) return;
  console.interruptGuard = true;
  ClearPrompt(state);
  console.Interrupted = false;
  ShowError(state, kErrInterrupted);
  // Raised only once Esc has been read, so nothing that runs during the message sees an interrupt
  // yet.
  console.Interrupted = true;
  ClearPrompt(state);
  console.interruptGuard = false;
}

void TakeKeystroke(State& state) {
  uint8_t codes[2];
  int count = TranslateKeystroke(HostTakeKey(*state.host), codes);
  for (int i = 0; i < count; ++i) QueueKey(state, codes[i]);
}

}  // namespace

// A nonzero character code decides alone and the scan code is ignored. Home has character 0 and
// gives Ctrl-Q, Ctrl-S with count 2.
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
  // The leading 0 tells ReadEditorKey and ReadPromptLine that a scan code follows.
  codes[0] = 0;
  codes[1] = key.scan;
  return 2;
}

bool PollKeyboard(State& state) {
  // The host is asked even when codes are queued, so a Ctrl-U typed behind them is noticed by a
  // loop that reads none of them.
  if (HostKeyWaitingNow(*state.host)) TakeKeystroke(state);
  return !TypeAheadEmpty(state);
}

bool KeyWaiting(State& state) { return !TypeAheadEmpty(state) || PollKeyboard(state); }

bool KeyWaitingIdle(State& state) {
  if (!TypeAheadEmpty(state)) return true;
  if (HostKeyWaiting(*state.host)) TakeKeystroke(state);
  // Tested again because a keystroke may have been taken without leaving a code: Ctrl-U is never
  // stored.
  return !TypeAheadEmpty(state);
}

uint8_t ReadQueuedKey(State& state) {
  EditorConsoleState& console = Console(state);
  if (TypeAheadEmpty(state)) return 0;  // callers poll first; never read stale slots
  uint8_t code = console.TypeAheadQueue[console.queueRead];
  console.queueRead = static_cast<int16_t>((console.queueRead + 1) % kTypeAheadSize);
  return code;
}

// The result is an int so that -1 for an empty queue differs from every code, 0 included.
int PeekQueuedKey(const State& state) {
  if (TypeAheadEmpty(state)) return -1;
  return state.editorConsole.TypeAheadQueue[state.editorConsole.queueRead];
}

void QueueKey(State& state, uint8_t code) {
  EditorConsoleState& console = Console(state);
  // Tested before the room in the ring, so Ctrl-U gets through even when the ring is full.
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
  // A new key wipes the old message or request from the prompt line, but not while ReadPromptLine
  // is collecting an answer there.
  if (!console.PromptInputActive) ClearPrompt(state);
  console.TypeAheadQueue[console.queueWrite] = code;
  console.queueWrite = static_cast<int16_t>((console.queueWrite + 1) % kTypeAheadSize);
}

bool KeyInterruptsUpdate(State& state) {
  // Kept apart from the EditorReady test: inside the && it would be skipped while the editor is
  // not ready, and a waiting Ctrl-U would go unnoticed.
  bool queued = KeyWaiting(state);
  return Console(state).EditorReady && queued;
}

bool WaitForEditorKey(State& state, EditorDraw draw) {
  // A reference, since the probes below can raise the flag in the middle of the loop.
  const bool& interrupted = Console(state).Interrupted;
  // The table in key_queue.h: a queued code ends the wait before any drawing, except for
  // EveryKey; AsShown neither draws nor ends on ^U.
  const bool queuedFirst = draw == EditorDraw::ChangedRows || draw == EditorDraw::WholeUpdate;
  const bool endsOnInterrupt = draw != EditorDraw::AsShown;
  for (;;) {
    if (queuedFirst) {
      if (KeyWaiting(state)) return !interrupted;
      if (interrupted) return false;
    }
    if (draw == EditorDraw::ChangedRows) RunScreenRedraw(state);
    if (draw == EditorDraw::WholeUpdate || draw == EditorDraw::EveryKey) RunScreenUpdate(state);
    // Tested after the update, so the cleared prompt line is drawn before the wait ends.
    if (draw == EditorDraw::EveryKey && interrupted) return false;
    if (KeyWaitingIdle(state)) return !(endsOnInterrupt && interrupted);
    // Ctrl-U leaves the queue empty, so the idle probe answers false and the interrupt has to be
    // caught here to end the wait without another pass.
    if (queuedFirst && interrupted) return false;
  }
}

uint8_t ReadEditorKey(State& state, bool* extended) {
  uint8_t code = ReadQueuedKey(state);
  *extended = code == 0;
  // The queued pair 0, 100 gives 100 with *extended true, so the caller must look at the flag
  // before taking the result for a character.
  if (code == 0 && KeyWaiting(state)) code = ReadQueuedKey(state);
  return code;
}

bool TypeAheadEmpty(const State& state) {
  return state.editorConsole.queueRead == state.editorConsole.queueWrite;
}

// Drops only codes already in the ring; keystrokes the host still holds arrive later.
void EmptyTypeAhead(State& state) { Console(state).queueRead = Console(state).queueWrite; }

void ResetKeyQueue(State& state) {
  EditorConsoleState& console = Console(state);
  console.queueRead = console.queueWrite = 0;
  console.Interrupted = false;
  console.interruptGuard = false;
}
