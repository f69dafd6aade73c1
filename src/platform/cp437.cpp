/*
 * Converts between CP437 bytes, Unicode code points and UTF-8. Two constant tables hold the glyphs
 * of the bytes outside printable ASCII; Cp437Glyph reads them and Cp437ByteOf searches through it,
 * so both directions share one source. StepUtf8 decodes one character per call and AppendUtf8
 * encodes one. No function keeps state between calls, so a caller of StepUtf8 has to hold back the
 * bytes of an unfinished character itself.
 */
#include "platform/cp437.h"

namespace {

// Glyphs of the bytes below 32 and of 127..255; 32..126 are ASCII and show themselves.
constexpr char32_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};

// Entry 0 belongs to byte 127, so byte 128 is at index 1 and byte 255 at index 128, the last.
constexpr char32_t kHighGlyphs[129] = {
    0x2302,                                                          // 7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

}  // namespace

char32_t Cp437Glyph(uint8_t byte) {
  if (byte < 32) return kLowGlyphs[byte];
  if (byte < 127) return byte;
  return kHighGlyphs[byte - 127];
}

int Cp437ByteOf(char32_t codePoint) {
  if (codePoint >= 32 && codePoint < 127) return static_cast<int>(codePoint);
  if (codePoint < 128) return -1;  // control characters and DEL are not glyphs
  // A linear walk is plenty for typed characters.
  for (int byte = 1; byte < 256; ++byte) {
    // Bytes 32..126 are skipped because ASCII has already returned, and byte 0 because its blank
    // belongs to 32. U+00E9 is found at byte 130.
    if ((byte < 32 || byte >= 127) && Cp437Glyph(static_cast<uint8_t>(byte)) == codePoint) return byte;
  }
  return -1;
}

char Cp437CellByte(char32_t cellCharacter) {
  // Tested first, because Cp437ByteOf returns -1 for 0 and a blank cell would read as '?'.
  if (cellCharacter == 0) return 0;
  const int byte = Cp437ByteOf(cellCharacter);
  return static_cast<char>(byte < 0 ? '?' : byte);
}

int UpperByteOf(const char32_t* glyphs, char32_t ch) {
  if (ch == 0 || ch == 0xFFFD) return -1;
  // The lowest byte wins if a glyph stands in several slots; the lower half of the table is not
  // searched.
  for (int byte = 128; byte < 256; ++byte)
    if (glyphs[byte] == ch) return byte;
  return -1;
}

Utf8Step StepUtf8(const uint8_t* bytes, size_t length) {
  const uint8_t lead = bytes[0];
  if (lead < 0x80) return {Utf8Step::Done, lead, 1};
  size_t need;
  char32_t codePoint;
  // C0 and C1 are left out because they could only encode values below 0x80, and leads above F4
  // would exceed 0x10FFFF. The masks keep the lead's payload bits.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4, codePoint = lead & 0x07;
  } else {
    return {Utf8Step::Invalid, 0, 1};  // a stray continuation byte or an invalid lead byte
  }
  for (size_t i = 1; i < need; ++i) {
    // Checked byte by byte, so E2 82 alone is NeedMore, while E2 41 is Invalid with length 1 and
    // the 41 is decoded next as its own character.
    if (i >= length) return {Utf8Step::NeedMore, 0, 0};
    if ((bytes[i] & 0xC0) != 0x80) return {Utf8Step::Invalid, 0, i};
    // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
    codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
  }
  // Indexed by need: the smallest code point that requires that many bytes. E0 80 80 yields 0,
  // below 0x800, and is rejected as overlong.
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[need] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return {Utf8Step::Invalid, 0, need};
  return {Utf8Step::Done, codePoint, need};
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  // Replaced before the length is chosen, so the substitute takes the three-byte branch.
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    // U+00E9 becomes C3 A9: the top bits 3 go into the lead, the low six bits 0x29 into the
    // continuation byte.
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

std::string Cp437ToUtf8(const std::string& bytes) {
  std::string out;
  // Only a starting size: a byte gives one to three UTF-8 bytes, as the table glyphs all lie below
  // 0x10000. A zero byte comes out as a blank.
  out.reserve(bytes.size());
  for (unsigned char byte : bytes) AppendUtf8(out, Cp437Glyph(byte));
  return out;
}
