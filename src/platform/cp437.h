// The PC character set: every byte 0..255 is one glyph, shown through its Unicode code point, and
// typed Unicode characters map back to bytes where the set has them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The code point of the glyph that byte shows. 0 shows as a blank; 255 is a no-break space.
char32_t Cp437Glyph(uint8_t byte);
// The byte whose glyph is codePoint, or -1 when the set has none. ASCII maps to itself.
int Cp437ByteOf(char32_t codePoint);
// The byte a cell's character shows in CP437 (0 for a blank cell, '?' for a character CP437 lacks):
// how screens read as the classic byte rows.
char Cp437CellByte(char32_t cellCharacter);
// The byte of the upper half (128..255) showing ch in a 256-entry table of glyphs, or -1. Neither
// 0 (no glyph) nor U+FFFD (a byte the charset leaves undefined) is ever found.
int UpperByteOf(const char32_t* glyphs, char32_t ch);
// One UTF-8 character at bytes[0] (length at least 1). Invalid: length is how many bytes begin no
// character (at least 1). NeedMore: the bytes so far are a valid start of one cut short.
struct Utf8Step {
  enum Status { Done, NeedMore, Invalid } status;
  char32_t codePoint;
  size_t length;
};
Utf8Step StepUtf8(const uint8_t* bytes, size_t length);
// Appends the UTF-8 form of codePoint (invalid code points become U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);
// The glyphs of a CP437 byte string, as UTF-8.
std::string Cp437ToUtf8(const std::string& bytes);
