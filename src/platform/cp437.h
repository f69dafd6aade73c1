// The PC character set: every byte 0..255 is one glyph, shown through its Unicode code point, and
// typed Unicode characters map back to bytes where the set has them.
#pragma once
#include <cstdint>
#include <string>

// The code point of the glyph that byte shows. 0 shows as a blank; 255 is a no-break space.
char32_t Cp437Glyph(uint8_t byte);
// The byte whose glyph is codePoint, or -1 when the set has none. ASCII maps to itself.
int Cp437ByteOf(char32_t codePoint);
// The byte a cell's character shows in CP437 (0 for a blank cell, '?' for a character CP437 lacks):
// how screens read as the classic byte rows.
char Cp437CellByte(char32_t cellCharacter);
// Appends the UTF-8 form of codePoint (invalid code points become U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);
// The glyphs of a CP437 byte string, as UTF-8.
std::string Cp437ToUtf8(const std::string& bytes);
