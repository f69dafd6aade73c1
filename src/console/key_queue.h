// The editor's keyboard queue: keystrokes move from the host into a 500-slot ring, cursor and
// function keys turned into the editor's control codes on the way. Ctrl-U never enters the
// ring: it shows its message and raises Interrupted.
#pragma once
#include <cstdint>

#include "platform/host.h"
#include "state/state.h"

// Codes of one keystroke as the editor sees them (one or two); returns their count.
int TranslateKeystroke(KeyStroke key, uint8_t codes[2]);

// The probes, and what each does besides answering (the host's two are in platform/host.h):
//
//   probe                shows the screen   waits briefly   asks the host           answers
//   HostKeyWaiting       yes                yes             always                  host has a key
//   HostKeyWaitingNow    no                 no              always                  host has a key
//   PollKeyboard         no                 no              always (takes one)      queue not empty
//   KeyWaiting           no                 no              when the queue is empty queue not empty
//   KeyWaitingIdle       yes                yes             when the queue is empty queue not empty
//   KeyInterruptsUpdate  no                 no              when the queue is empty editor ready and
//                                                                                   queue not empty
//
// Only a probe that shows the screen may wait: a loop that works (drawing, searching) uses the
// others, an idle loop ends in one that waits. WaitForEditorKey is the editor's one idle wait.
// What needs drawing is kept apart by who draws it: ScreenCells::changed (the host presents the
// cells), EditorConsoleState::ScreenStale and CursorDirty (the editor's update), and
// EditorState::ShadowValid (rows the editor must write again).

// Moves at most one waiting keystroke into the queue, without waiting; true when the queue is
// not empty afterwards. Loops that work through the text call it to catch ^U.
bool PollKeyboard(State& state);
// True when a code is queued. A keystroke is taken from the host only when the queue is empty:
// the loops that read keys one by one take them as they go, so a long paste waits in the
// terminal instead of overflowing the queue.
bool KeyWaiting(State& state);
// As KeyWaiting, but with nothing queued and no keystroke waiting the host shows the screen and
// waits briefly for one. For loops that have nothing else to do, so they never spin.
bool KeyWaitingIdle(State& state);
// The code at the read index; the queue must not be empty (PollKeyboard said true).
uint8_t ReadQueuedKey(State& state);
// The code ReadQueuedKey would give next; -1 when the queue is empty.
int PeekQueuedKey(const State& state);
void QueueKey(State& state, uint8_t code);
// True when the editor is ready and a code is queued (it looks for one in every case).
bool KeyInterruptsUpdate(State& state);

// How WaitForEditorKey keeps the editor's screen while it waits.
enum class EditorDraw {
  ChangedRows,  // the rows that changed (RunScreenRedraw)
  WholeUpdate,  // the whole update with the cursor placed, when something is stale (RunScreenUpdate)
};
// Waits until a code is queued, drawing between the probes; false when ^U interrupted the wait.
bool WaitForEditorKey(State& state, EditorDraw draw);
// Takes the queued code; an extended key without translation (0, scan) is taken whole and gives
// its scan code with *extended set.
uint8_t ReadEditorKey(State& state, bool* extended);

bool TypeAheadEmpty(const State& state);
void EmptyTypeAhead(State& state);
// Editor start-up: an empty ring, Interrupted and the Ctrl-U guard cleared.
void ResetKeyQueue(State& state);
