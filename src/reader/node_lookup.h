// What the nodelist finds, on the screen: a system's name in headers, and the addressee lookup that
// offers the name index's entries from the typed name on.
#pragma once
#include <cstdint>

#include "state/state.h"

// Writes the system name of net/node at the cursor and keeps it in LastNodeName; with lookups off
// or the node unknown, writes nothing. A keyed-file failure ends with its report.
void ShowNodeName(State& state, int16_t net, int16_t node);

enum class LookupResult {
  Accepted,  // ToName, DestNet, DestNode and ToPoint set from the entry
  NotTaken,  // no name index, no entry, or Esc
  Failed,    // a keyed-file failure
};
// Offers the nodelist entries from the typed addressee name on.
LookupResult LookupAddressee(State& state);
