#include "nodelist/lookup.h"

// Placeholder with the behaviour of lookups switched off, until the nodelist lands.
void OpenNodelistFiles(State&) {}
void ShowNodeName(State&, int16_t, int16_t) {}
bool LookupAddressee(State&) { return false; }
