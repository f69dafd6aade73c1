// Nodelist lookups: the system name of a net/node in headers, and the addressee lookup by name.
#pragma once
#include <cstdint>

#include "state/state.h"

// Start-up step: opens Nodelist.dat, Nodelist.k1 and Nodelist.k2 when lookups are on (may end the
// program as start-up describes).
void OpenNodelistFiles(State& state);
// Writes the system name of net/node at the cursor and keeps it in LastNodeName; with lookups off
// or the node unknown, writes nothing and empties LastNodeName.
void ShowNodeName(State& state, int16_t net, int16_t node);
// Offers the nodelist entries from the typed addressee name on; true when one was accepted
// (ToName, DestNet, DestNode, ToPoint set). False at once when the name index is not open.
bool LookupAddressee(State& state);
