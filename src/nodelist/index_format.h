// On-disk layout of the keyed files and the nodelist records, shared by the reader and the
// nodelist compiler (header-only: the compiler does not link the program).
//
// Every file is a sequence of fixed-length records numbered from 0; record 0 is the header
// (FirstFree, NumberFree, RootPage, record count: signed 16-bit little-endian words).
// An index page: item count (1 byte), left page (2), then 16 items of
// data reference (2), right page (2), key length byte (1) and L key bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/index_limits.h"

constexpr int kLastRecordNumber = 32767;  // record numbers are signed 16-bit

constexpr int kHeaderFirstFree = 0;
constexpr int kHeaderNumberFree = 2;
constexpr int kHeaderRootPage = 4;
constexpr int kHeaderRecordCount = 6;
constexpr int kHeaderWordsSize = 8;

constexpr int IndexItemSize(int keyLength) { return keyLength + 5; }
constexpr int IndexPageSize(int keyLength) { return kPageItems * IndexItemSize(keyLength) + 3; }
constexpr int IndexItemOffset(int keyLength, int item) {  // item 1..16
  return 3 + (item - 1) * IndexItemSize(keyLength);
}

// Nodelist.dat: 105-byte records. Net and node are length-prefixed texts of 5 characters
// (right-aligned numbers); the texts after them are length-prefixed, unused bytes zero.
constexpr int kNodeRecordSize = 105;
constexpr int kNodeNetOffset = 0;
constexpr int kNodeNodeOffset = 6;
constexpr int kNodeNumberField = 5;
constexpr int kNodeSystemOffset = 12;
constexpr int kNodeSystemField = 30;
constexpr int kNodeLocationOffset = 43;
constexpr int kNodeLocationField = 30;
constexpr int kNodeSysopOffset = 74;
constexpr int kNodeSysopField = 30;
static_assert(kNodeSysopOffset + 1 + kNodeSysopField == kNodeRecordSize);

// Nodelist.k1 keys: net and node right-aligned in 5 characters each. Nodelist.k2 keys: the name
// in capitals padded to 36, then the point right-aligned in 5 (all blanks for the node itself).
constexpr int kNumberKeyLength = 10;
constexpr int kNameKeyLength = 41;
constexpr int kNameKeyNameField = 36;
constexpr int kNameKeyPointField = 5;

inline int16_t GetWord(const uint8_t* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}
inline void PutWord(uint8_t* bytes, int16_t value) {
  const auto word = static_cast<uint16_t>(value);
  bytes[0] = static_cast<uint8_t>(word & 0xFF);
  bytes[1] = static_cast<uint8_t>(word >> 8);
}

// The number right-aligned in `width` characters, blanks in front (a longer number is not cut).
inline std::string RightAligned(long value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

inline std::string NumberKey(int16_t net, int16_t node) {
  return RightAligned(net, kNodeNumberField) + RightAligned(node, kNodeNumberField);
}

// Key order: unsigned bytes; a key that is a prefix of the other is the smaller.
inline int CompareKeys(const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength) {
  const size_t common = aLength < bLength ? aLength : bLength;
  for (size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  if (aLength == bLength) return 0;
  return aLength < bLength ? -1 : 1;
}
inline int CompareKeys(const std::string& a, const std::string& b) {
  return CompareKeys(reinterpret_cast<const uint8_t*>(a.data()), a.size(),
                     reinterpret_cast<const uint8_t*>(b.data()), b.size());
}
