// Nodelist lookups: the system name of a net/node, and the entries of the name index from a typed
// name on. Nothing here draws: the reader and composing show what these find.
#pragma once
#include <cstdint>
#include <string>

#include "state/state.h"

// Every lookup stops at a keyed-file failure (KeyedFileFailed) and leaves its report to the caller.

enum class NodelistStart {
  Ready,          // opened, or lookups off
  NoNumberIndex,  // Nodelist.k1 is missing: lookups are turned off, and start-up says so
  NoDataFile,  // Nodelist.dat is missing: start-up cannot go on
  Failed,      // a keyed-file failure
};
// Start-up step: opens Nodelist.dat, Nodelist.k1 and Nodelist.k2 when lookups are on.
NodelistStart OpenNodelistFiles(State& state);
// The system name of net/node into LastNodeName; empty with lookups off or the node unknown.
// False on a keyed-file failure.
bool FindNodeName(State& state, int16_t net, int16_t node);
// The first entry of the name index at or after `name` (in capitals) into nodelist.shown; false
// when there is none or a keyed file failed (KeyedFileFailed tells).
bool FindNodeEntry(State& state, const std::string& name);
// The next or previous entry into nodelist.shown; false at either end (shown stays) or on failure.
bool StepNodeEntry(State& state, bool forward);
// The shown entry becomes the addressee: ToName, DestNet, DestNode, ToPoint, the own zone.
void AcceptNodeEntry(State& state);
