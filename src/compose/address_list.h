// Addressees: the address row of the header, and the address lists of broadcasts and carbon
// copies (one address per line, optionally followed by a name).
#pragma once
#include <string>

#include "platform/files.h"
#include "state/state.h"

// " on net/node.point, " then "Point under " for a point, then the node's system name, in low
// intensity at the cursor.
void ShowAddresseeAddress(State& state);
// Row 4 from column 7: the addressee's name in high intensity, then its address.
void ShowAddresseeRow(State& state);

struct AddressListEntry {
  std::string address;  // the text up to the first blank
  std::string name;     // the rest, leading blanks removed; empty when the line holds none
};
// The entry a list line holds: false for a line without "/" (comments, empty lines).
bool ParseAddressListLine(const std::string& line, AddressListEntry& entry);

// Closes its file when it goes.
struct AddressList {
  TextReader reader;
  bool open = false;
};
// A list that cannot be opened reads as an empty one.
void OpenAddressList(State& state, const std::string& fileName, AddressList& list);
// The next entry; false at the end of the list.
bool NextAddressListEntry(State& state, AddressList& list, AddressListEntry& entry);
// Makes the entry the addressee: a name, in capitals, replaces ToName, which is then name-cased
// (also when the entry had none); the address sets DestNet, DestNode and ToPoint.
void TakeAddressListEntry(State& state, const AddressListEntry& entry);
