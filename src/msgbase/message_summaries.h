// The summaries of the current area's messages for the lists and the reply links (number, names,
// subject, date, reply numbers, MSGID and REPLY), kept in state.msgbase.summaries while the user
// stays in the area and read as they are needed: a list shows its first screen after reading the
// rows in view, and the chain keys read the rest once. Nothing is written.
//
// They stay right as the area changes: numbers that appear (a tosser, another reader, this
// program) are listed and read when next needed, numbers gone are dropped, this program's own
// writes forget the number written, and a JAM base whose ModCounter moved is read again. A *.MSG
// message that another program rewrites in place under the same number keeps the summary read
// before until the area is entered again: noticing it would take a look at every file on every
// key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "state/state.h"

// The current area's messages in the order of their numbers, listed again when the area changed
// since; their summaries are read or not yet (`read`).
std::vector<MessageSummary>& ListedMessages(State& state);
// Reads the summaries of the entries from `from` on until `count` of them are read or the list
// ends; a message that cannot be read (gone, shorter than a header, damaged) leaves the list, so
// the entries after it move up.
void ReadSummaries(State& state, size_t from, size_t count);
// The entry of `number`, or of the first number above it; the number of entries when none is.
size_t EntryAtOrAbove(const std::vector<MessageSummary>& entries, uint32_t number);

// Entering an area (another one, or the same again) starts afresh.
void DropSummaries(State& state);
// This program counted a showing in the JAM base: times read and the Read bit, nothing that the
// summaries hold. When the base's ModCounter moved by that update alone, the summaries stay.
void KeepSummariesOverOwnCount(State& state, uint32_t counterBefore);
// This program wrote, replaced or removed message `number` of the current area: its summary is
// read again when next needed, and the area listed again.
void ForgetSummary(State& state, int number);
