// What the area list shows of an area without entering it: how many messages it holds, how many
// lie above the user's last-read number, and whether one of those is to the user. For *.MSG
// directories and JAM bases alike; nothing is written, not even a missing LASTREAD.
#pragma once
#include "state/state.h"

struct AreaCounts {
  int messages = 0;
  int unread = 0;        // above the last-read number
  bool toUser = false;   // an unread one is to the user (names compared in capitals)
  bool readable = true;  // false when the area cannot be looked into
};

AreaCounts CountArea(State& state, const AreaEntry& entry);
