// What the area list shows of an area without entering it: how many messages it holds, how many
// lie above the user's last-read number, and whether one of those is to the user. For *.MSG
// directories and JAM bases alike; nothing is written, not even a missing LASTREAD.
#pragma once
#include <string>
#include <vector>

#include "state/state.h"

struct AreaCounts {
  int messages = 0;
  int unread = 0;         // above the last-read number
  bool toUser = false;    // an unread one is to the user (names compared in capitals)
  bool markKnown = false; // toUser was looked for
  bool readable = true;   // false when the area cannot be looked into
  // *.MSG: the files of the unread messages as the listing found them, for the look for the mark.
  std::vector<std::string> unreadFiles;
  uint32_t jamLastRead = 0;  // JAM: the user's last-read number
};

// The counts alone, from the listing (or the JAM index) and the last-read number: no message is
// read but a *.MSG area's 1.MSG, which may be the tosser's high-water mark rather than a message.
AreaCounts CountAreaMessages(State& state, const AreaEntry& entry);
// Sets toUser and markKnown: the unread messages' headers are read until one is to the user.
void LookForMailToUser(State& state, const AreaEntry& entry, AreaCounts& counts);
// Both of the above.
AreaCounts CountArea(State& state, const AreaEntry& entry);
