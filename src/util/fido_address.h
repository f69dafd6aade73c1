// FidoNet addresses in their text form, "zone:net/node.point".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct FidoAddress {
  int16_t zone = 0, net = 0, node = 0, point = 0;  // zone 0: none given
};

enum class AddressReading { Read, NotAnAddress, OutOfRange };
// Reads "[zone:]net/node[.point]" from the start of text; length gets the characters it took
// (anything after them, such as "@domain", is the caller's), also when a number above 32767 made
// it OutOfRange.
AddressReading ReadFidoAddress(const std::string& text, FidoAddress& address, size_t& length);
// The same, true when text starts with an address.
bool ParseFidoAddress(const std::string& text, FidoAddress& address);
// "zone:" in front of an address that has a zone; empty for zone 0.
std::string ZonePrefix(int16_t zone);
// "zone:net/node.point": "zone:" left out for zone 0, ".point" for point 0.
std::string FidoAddressText(const FidoAddress& address);
