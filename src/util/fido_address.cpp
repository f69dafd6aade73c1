/*
 * Reads and writes FidoNet addresses as text. ReadFidoAddress takes the numbers from left to right
 * through ReadNumber, which moves a shared position and collects range errors, so a number too
 * large does not stop the reading. ParseFidoAddress reduces the outcome to yes or no.
 */
#include "util/fido_address.h"

namespace {

// Decimal digits at pos; false when none stand there (outOfRange set for a number above 32767).
bool ReadNumber(const std::string& text, size_t& pos, int16_t& number, bool& outOfRange) {
  const size_t start = pos;
  long n = 0;
  // Once n passes 32767 it stops growing, so a long run of digits cannot overflow, while pos still
  // moves past all of them.
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
    if (n <= 32767) n = n * 10 + (text[pos] - '0');
  if (pos == start) return false;
  outOfRange = outOfRange || n > 32767;
  number = static_cast<int16_t>(n > 32767 ? 0 : n);
  return true;
}

}  // namespace

AddressReading ReadFidoAddress(const std::string& text, FidoAddress& address, size_t& length) {
  // Filled locally, so the caller's address stays unchanged unless the result is Read.
  FidoAddress a;
  size_t pos = 0;
  bool outOfRange = false;
  // Whether this is the zone or the net shows only at the next character: "2:240/1" or "240/1".
  int16_t first = 0;
  if (!ReadNumber(text, pos, first, outOfRange)) return AddressReading::NotAnAddress;
  if (pos < text.size() && text[pos] == ':') {
    a.zone = first;
    ++pos;
    if (!ReadNumber(text, pos, a.net, outOfRange)) return AddressReading::NotAnAddress;
  } else {
    a.net = first;
  }
  if (pos >= text.size() || text[pos] != '/') return AddressReading::NotAnAddress;
  ++pos;
  if (!ReadNumber(text, pos, a.node, outOfRange)) return AddressReading::NotAnAddress;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    if (!ReadNumber(text, pos, a.point, outOfRange)) return AddressReading::NotAnAddress;
  }
  length = pos;
  if (outOfRange) return AddressReading::OutOfRange;
  address = a;
  return AddressReading::Read;
}

bool ParseFidoAddress(const std::string& text, FidoAddress& address) {
  size_t length = 0;
  return ReadFidoAddress(text, address, length) == AddressReading::Read;
}

std::string ZonePrefix(int16_t zone) { return zone != 0 ? std::to_string(zone) + ":" : std::string(); }

std::string FidoAddressText(const FidoAddress& a) {
  std::string text = ZonePrefix(a.zone) + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0) text += "." + std::to_string(a.point);
  return text;
}
