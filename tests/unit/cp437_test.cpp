/*
 * Checks the conversion between code page 437 bytes and Unicode in both directions, and the UTF-8
 * text made from it. Glyphs go from byte to code point and typed characters from code point to
 * byte, with -1 where no byte exists.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, GlyphsOfKnownBytes) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0, U' '},       {1, 0x263A},   {2, 0x263B},   {7, 0x2022},   {8, 0x25D8},   {13, 0x266A},
      {26, 0x2192},    {27, 0x2190},  {31, 0x25BC},  {' ', U' '},   {'A', U'A'},   {'~', U'~'},
      {127, 0x2302},   {128, 0x00C7}, {129, 0x00FC}, {130, 0x00E9}, {158, 0x20A7}, {174, 0x00AB},
      {176, 0x2591},   {179, 0x2502}, {196, 0x2500}, {205, 0x2550}, {218, 0x250C}, {219, 0x2588},
      {224, 0x03B1},   {225, 0x00DF}, {227, 0x03C0}, {236, 0x221E}, {248, 0x00B0}, {254, 0x25A0},
      {255, 0x00A0},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << "byte " << int(c.byte);
}

// Each byte has its own glyph, so a typed glyph finds its byte again (0 shares the blank with 32).
TEST(Cp437, EveryGlyphMapsBackToItsByte) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int byte = 1; byte < 256; ++byte)
    EXPECT_EQ(Cp437ByteOf(Cp437Glyph(static_cast<uint8_t>(byte))), byte) << "byte " << byte;
}

// Bytes 9 and 27 do have glyphs, but the control code points with those values don't map to them;
// byte 27 is reached through its arrow, 0x2190.
TEST(Cp437, TypedCharactersWithoutAByteHaveNone) {
  for (char32_t codePoint : {char32_t{0}, char32_t{9}, char32_t{0x1B}, char32_t{0x7F}, char32_t{0x80},
                             char32_t{0x9F}, char32_t{0x20AC}, char32_t{0x00C0}, char32_t{0x1F600}})
    EXPECT_EQ(Cp437ByteOf(codePoint), -1) << std::hex << uint32_t(codePoint);
}

// The cases cover one to four bytes. 0x00E9 is 11101001 in binary: the top bits 11 go into C3 and
// the low six, 101001, into A9. Values that are no character become the replacement character EF
// BF BD.
TEST(Cp437, Utf8Encoding) {
  struct Case {
    char32_t codePoint;
    const char* utf8;
  };
  const Case cases[] = {
      {U'A', "A"},
      {0x00E9, "\xC3\xA9"},
      {0x2500, "\xE2\x94\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},    // a surrogate is not a character
      {0x110000, "\xEF\xBF\xBD"},  // past the last code point
  };
  for (const Case& c : cases) {
    std::string out;
    AppendUtf8(out, c.codePoint);
    EXPECT_EQ(out, c.utf8) << std::hex << uint32_t(c.codePoint);
  }
}

// Message texts come from strangers: no byte may come out as a terminal control character.
TEST(Cp437, TextNeverCarriesControlCharacters) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  std::string shown = Cp437ToUtf8(all);
  for (size_t i = 0; i < shown.size(); ++i) {
    auto byte = static_cast<unsigned char>(shown[i]);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "C0 control at " << i;
    // Code points 0x80 to 0x9F are encoded as C2 followed by 80 to 9F, so the second byte tells a
    // control from a printable character. Byte 255 becomes C2 A0, which is just allowed.
    if (byte == 0xC2 && i + 1 < shown.size()) {
      EXPECT_FALSE(static_cast<unsigned char>(shown[i + 1]) < 0xA0) << "C1 control at " << i;
    }
  }
  EXPECT_EQ(Cp437ToUtf8("\x1b[2J"), "\xE2\x86\x90[2J");
}

}  // namespace
