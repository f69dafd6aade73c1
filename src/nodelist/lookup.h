// Nodelist lookups: the system name of a net/node in headers, and the addressee lookup by name.
#pragma once
#include <cstdint>

#include "state/state.h"

// Every lookup stops at a keyed-file failure (KeyedFileFailed) and leaves its report to the caller.

enum class NodelistStart {
  Ready,       // opened, or lookups off (a missing number index turns them off, saying so)
  NoDataFile,  // Nodelist.dat is missing: start-up cannot go on
  Failed,      // a keyed-file failure
};
// Start-up step: opens Nodelist.dat, Nodelist.k1 and Nodelist.k2 when lookups are on.
NodelistStart OpenNodelistFiles(State& state);
// Writes the system name of net/node at the cursor and keeps it in LastNodeName; with lookups off
// or the node unknown, writes nothing and empties LastNodeName. False on a keyed-file failure.
bool ShowNodeName(State& state, int16_t net, int16_t node);

enum class LookupResult {
  Accepted,  // ToName, DestNet, DestNode and ToPoint set from the entry
  NotTaken,  // no name index, no entry, or Esc
  Failed,    // a keyed-file failure
};
// Offers the nodelist entries from the typed addressee name on.
LookupResult LookupAddressee(State& state);
