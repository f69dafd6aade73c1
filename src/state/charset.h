// Character sets of the full display: the names a message or the configuration can give, and
// the 8-bit tables built at start-up.
#pragma once
#include <cstdint>

// Every 8-bit charset comes before Utf8, so an id below kEightBitCharsets indexes the tables.
enum class CharsetId : uint8_t {
  Cp437, Cp850, Cp852, Cp866, Cp1250, Cp1251, Cp1252, Koi8R, Koi8U,
  Latin1, Latin2, Latin5, Latin9, Ascii, Utf8,
};
constexpr int kEightBitCharsets = static_cast<int>(CharsetId::Utf8);

// glyph[id][byte]: the character a byte shows in that charset. 0 stays 0 (a blank cell), 1..31
// and 127 are the PC glyphs in every charset, a byte the charset lacks is U+FFFD.
// typed[byte]: the same for the local charset's upper half as the keyboard may produce it; 0 marks
// a byte no typed character becomes.
struct CharsetTables {
  bool built = false;
  char32_t glyph[kEightBitCharsets][256] = {};
  char32_t typed[256] = {};
};
