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
// others, an idle loop ends in one that waits. WaitForEditorKey (below) is the one wait of the
// editor's commands, its prompt line and its error display; the key loop's own idle step is
// KeyWaitingIdle.
//
// What needs drawing is kept by three flags, each with one owner (stated where it is declared):
// ScreenCells::changed (cleared by the host when it presents the cells), EditorConsoleState::
// CursorDirty (cleared by the editor's screen update) and EditorState::shadowValid (per row, set
// by the editor's row writer: rows it must write again whatever they hold are unset).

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

// How WaitForEditorKey keeps the editor's screen while it waits, and whether ^U ends the wait:
//
//   EditorDraw   a code already queued  before each idle probe               ^U ends it  used by
//   ChangedRows  taken at once          the changed rows (RunScreenRedraw)    yes         second keys, y/n
//   WholeUpdate  taken at once          the update when stale (RunScreenUpdate) yes       replace question
//   EveryKey     drawn for first        the update when stale (RunScreenUpdate) yes       prompt answers
//   AsShown      taken at once          nothing                               no          error display
//
// EveryKey shows each character of an answer before the next is taken, a pasted one too. AsShown
// is for a caller that drew the screen itself before its first wait: the error display, whose
// message must stay on the screen while the keys it drops clear the prompt line behind it.
enum class EditorDraw {
  ChangedRows,
  WholeUpdate,
  EveryKey,
  AsShown,
};
// Waits until a code is queued, drawing as draw says; false when ^U interrupted the wait (never
// for AsShown, which waits on through ^U).
bool WaitForEditorKey(State& state, EditorDraw draw);
// Takes the queued code; an extended key without translation (0, scan) is taken whole and gives
// its scan code with *extended set.
uint8_t ReadEditorKey(State& state, bool* extended);

bool TypeAheadEmpty(const State& state);
void EmptyTypeAhead(State& state);
// Editor start-up: an empty ring, Interrupted and the Ctrl-U guard cleared.
void ResetKeyQueue(State& state);
