/*
 * Checks how bytes, characters and charset names map onto one another, from the C library's
 * converters up to configuration and typed keys. Most tests walk a table of cases and print the
 * charset or input of a failing row. Those that need glyphs, conversion or key decoding build a
 * table set through Tables, which holds the glyphs of all charsets but is built for one local
 * charset. Tests that need a whole program or its configuration run it in a Scenario and read the
 * exit code, the state or the screen. The one state shared between tests is missingConverter,
 * which has to be null again before other code builds tables.
 */
#include "util/charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "config/configuration.h"
#include "platform/key_decoder.h"
#include "platform/cp437.h"
#include "scenario/harness.h"

// The test binary is linked with iconv_open wrapped, so that a test can take a converter away.
namespace {
// The source charset whose converter is to seem absent, or null to let each request through. It is
// global to the test binary, so a value left set would make later table builds fail too.
const char* missingConverter = nullptr;
}
extern "C" iconv_t __real_iconv_open(const char* to, const char* from);
// With the linker's wrap option, calls to iconv_open arrive here and __real_iconv_open reaches the
// C library. Both need C linkage, since the linker matches the plain symbol names.
extern "C" iconv_t __wrap_iconv_open(const char* to, const char* from) {
  // Only the source name is compared, exactly and with case, so the converter is refused whatever
  // the target encoding is.
  if (missingConverter != nullptr && std::strcmp(from, missingConverter) == 0) {
    errno = EINVAL;
    // iconv_open reports an unsupported pair by returning (iconv_t)-1 with errno set to EINVAL, so
    // callers can't tell this refusal from a real one.
    return reinterpret_cast<iconv_t>(-1);
  }
  return __real_iconv_open(to, from);
}

namespace {

// A set of tables built for one test and freed with it. The local charset makes a difference to
// the typed-key table that the typing test uses; Glyph takes its charset as an argument.
struct Tables {
  std::unique_ptr<CharsetTables> tables = std::make_unique<CharsetTables>();
  explicit Tables(CharsetId local = CharsetId::Cp437) { BuildCharsetTables(*tables, local); }
  // The byte is used as an index without a check, so it must be 0..255. A plain char above 7Fh may
  // be negative and has to be converted first.
  char32_t Glyph(CharsetId id, int byte) const { return CharsetGlyphs(*tables, id)[byte]; }
};

// Points from the published tables of each charset, chosen where the charsets differ: CP437 and
// CP850 at 9Bh..9Fh and D5h, CP866's and CP1251's Cyrillic, KOI8-R against KOI8-U at A4h, A6h,
// A7h, ADh, B4h, B6h, B7h, BDh, the euro of CP1250, CP1251, CP1252 and LATIN-9 against LATIN-1's
// currency sign, LATIN-5's Turkish letters; 0xFFFD where a table has no character.
struct Point {
  int byte;
  char32_t expected;
};
struct PublishedTable {
  CharsetId id;
  std::vector<Point> points;
};
// Each point is looked up on its own, so the order within a row is free and a point can be added
// anywhere.
const PublishedTable kPublished[] = {
    {CharsetId::Cp437,
     {{0x80, 0x00C7}, {0x82, 0x00E9}, {0x9B, 0x00A2}, {0x9C, 0x00A3}, {0x9D, 0x00A5}, {0x9E, 0x20A7},
      {0x9F, 0x0192}, {0xB0, 0x2591}, {0xC4, 0x2500}, {0xD5, 0x2552}, {0xE1, 0x00DF}, {0xE3, 0x03C0},
      {0xFE, 0x25A0}, {0xFF, 0x00A0}}},
    {CharsetId::Cp850,
     {{0x80, 0x00C7}, {0x82, 0x00E9}, {0x9B, 0x00F8}, {0x9C, 0x00A3}, {0x9D, 0x00D8}, {0x9E, 0x00D7},
      {0x9F, 0x0192}, {0xB5, 0x00C1}, {0xBD, 0x00A2}, {0xBE, 0x00A5}, {0xC4, 0x2500}, {0xCF, 0x00A4},
      {0xD0, 0x00F0}, {0xD5, 0x0131}, {0xE3, 0x00D2}, {0xFE, 0x25A0}}},
    {CharsetId::Cp852,
     {{0x80, 0x00C7}, {0x85, 0x016F}, {0x86, 0x0107}, {0x88, 0x0142}, {0x8A, 0x0150}, {0x9B, 0x0164},
      {0x9C, 0x0165}, {0x9D, 0x0141}, {0x9F, 0x010D}, {0xA4, 0x0104}, {0xA5, 0x0105}, {0xC4, 0x2500},
      {0xE1, 0x00DF}, {0xFE, 0x25A0}}},
    {CharsetId::Cp866,
     {{0x80, 0x0410}, {0x8D, 0x041D}, {0x9F, 0x042F}, {0xA0, 0x0430}, {0xAF, 0x043F}, {0xB0, 0x2591},
      {0xC4, 0x2500}, {0xE0, 0x0440}, {0xEF, 0x044F}, {0xF0, 0x0401}, {0xF1, 0x0451}, {0xF2, 0x0404},
      {0xF8, 0x00B0}, {0xFC, 0x2116}, {0xFF, 0x00A0}}},
    {CharsetId::Cp1250,
     {{0x80, 0x20AC}, {0x81, 0xFFFD}, {0x8A, 0x0160}, {0x8C, 0x015A}, {0x8D, 0x0164}, {0x8E, 0x017D},
      {0x8F, 0x0179}, {0x9A, 0x0161}, {0xA3, 0x0141}, {0xA5, 0x0104}, {0xB9, 0x0105}, {0xC8, 0x010C},
      {0xD5, 0x0150}, {0xE8, 0x010D}, {0xF8, 0x0159}}},
    {CharsetId::Cp1251,
     {{0x80, 0x0402}, {0x88, 0x20AC}, {0x98, 0xFFFD}, {0xA8, 0x0401}, {0xAA, 0x0404}, {0xB2, 0x0406},
      {0xB8, 0x0451}, {0xB9, 0x2116}, {0xC0, 0x0410}, {0xC4, 0x0414}, {0xDF, 0x042F}, {0xE0, 0x0430},
      {0xFF, 0x044F}}},
    {CharsetId::Cp1252,
     {{0x80, 0x20AC}, {0x81, 0xFFFD}, {0x82, 0x201A}, {0x83, 0x0192}, {0x8A, 0x0160}, {0x8C, 0x0152},
      {0x8D, 0xFFFD}, {0x8E, 0x017D}, {0x93, 0x201C}, {0x99, 0x2122}, {0x9F, 0x0178}, {0xA4, 0x00A4},
      {0xE9, 0x00E9}, {0xFF, 0x00FF}}},
    {CharsetId::Koi8R,
     {{0x80, 0x2500}, {0x9A, 0x00A0}, {0x9C, 0x00B0}, {0xA3, 0x0451}, {0xA4, 0x2553}, {0xA6, 0x2555},
      {0xA7, 0x2556}, {0xAD, 0x255C}, {0xB3, 0x0401}, {0xB4, 0x2562}, {0xB6, 0x2564}, {0xB7, 0x2565},
      {0xBD, 0x256B}, {0xC0, 0x044E}, {0xC1, 0x0430}, {0xE1, 0x0410}, {0xFF, 0x042A}}},
    {CharsetId::Koi8U,
     {{0x80, 0x2500}, {0x9A, 0x00A0}, {0xA3, 0x0451}, {0xA4, 0x0454}, {0xA6, 0x0456}, {0xA7, 0x0457},
      {0xAD, 0x0491}, {0xB3, 0x0401}, {0xB4, 0x0404}, {0xB6, 0x0406}, {0xB7, 0x0407}, {0xBD, 0x0490},
      {0xC1, 0x0430}, {0xE1, 0x0410}, {0xFF, 0x042A}}},
    {CharsetId::Latin1,
     {{0x80, 0xFFFD}, {0x9F, 0xFFFD}, {0xA0, 0x00A0}, {0xA4, 0x00A4}, {0xA6, 0x00A6}, {0xA8, 0x00A8},
      {0xB4, 0x00B4}, {0xBC, 0x00BC}, {0xBE, 0x00BE}, {0xD0, 0x00D0}, {0xDE, 0x00DE}, {0xE9, 0x00E9},
      {0xFD, 0x00FD}, {0xFF, 0x00FF}}},
    {CharsetId::Latin2,
     {{0x80, 0xFFFD}, {0xA1, 0x0104}, {0xA3, 0x0141}, {0xA4, 0x00A4}, {0xA9, 0x0160}, {0xB1, 0x0105},
      {0xB3, 0x0142}, {0xC8, 0x010C}, {0xD5, 0x0150}, {0xE8, 0x010D}, {0xF8, 0x0159}, {0xFB, 0x0171},
      {0xFF, 0x02D9}}},
    {CharsetId::Latin5,
     {{0x80, 0xFFFD}, {0xA4, 0x00A4}, {0xD0, 0x011E}, {0xDD, 0x0130}, {0xDE, 0x015E}, {0xE9, 0x00E9},
      {0xF0, 0x011F}, {0xFD, 0x0131}, {0xFE, 0x015F}, {0xFF, 0x00FF}, {0xBC, 0x00BC}, {0xC0, 0x00C0}}},
    {CharsetId::Latin9,
     {{0x80, 0xFFFD}, {0xA0, 0x00A0}, {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
      {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}, {0xD0, 0x00D0}, {0xE9, 0x00E9},
      {0xFF, 0x00FF}}},
    {CharsetId::Ascii, {{0x41, U'A'}, {0x7E, U'~'}, {0x80, 0xFFFD}, {0xA4, 0xFFFD}, {0xE9, 0xFFFD}, {0xFF, 0xFFFD}}},
};

// One table set built for CP437 answers for all the charsets listed, which also shows that the
// glyphs of the others are there whatever the local charset is.
TEST(CharsetTables, PublishedPointsOfEachCharsetWithThePcGlyphsBelowTheBlank) {
  Tables t;
  for (const PublishedTable& table : kPublished) {
    const char* name = CharsetLabel(table.id);
    for (const Point& p : table.points) EXPECT_EQ(t.Glyph(table.id, p.byte), p.expected) << name << " " << p.byte;
    // The lower half is ASCII with the PC's glyphs for the control bytes, in every charset.
    EXPECT_EQ(t.Glyph(table.id, 0), 0u) << name;
    // These bytes are control codes in ASCII, but a cell needs something to draw: 1 becomes a
    // smiling face, 13 a note, 27 a left arrow and 127 a house. Byte 0 stays 0, meaning no
    // character, and is not turned into a blank.
    EXPECT_EQ(t.Glyph(table.id, 1), 0x263Au) << name;
    EXPECT_EQ(t.Glyph(table.id, 13), 0x266Au) << name;
    EXPECT_EQ(t.Glyph(table.id, 27), 0x2190u) << name;
    EXPECT_EQ(t.Glyph(table.id, 'a'), U'a') << name;
    EXPECT_EQ(t.Glyph(table.id, 127), 0x2302u) << name;
  }
  // The ISO charsets have control characters at 80h..9Fh, which must never reach the terminal.
  for (CharsetId id : {CharsetId::Latin1, CharsetId::Latin2, CharsetId::Latin5, CharsetId::Latin9})
    for (int byte = 0x80; byte <= 0x9F; ++byte) EXPECT_EQ(t.Glyph(id, byte), 0xFFFDu) << CharsetLabel(id) << " " << byte;
}

// Without a converter every letter of its charset would show as U+FFFD: start-up ends instead,
// naming the charset, also when the local charset is another one.
TEST(CharsetTables, AMissingConverterEndsStartUpNamingTheCharset) {
  // missingConverter is still null here, so this failure comes from the C library itself, which
  // knows no charset of that name.
  char32_t glyph[256] = {};
  EXPECT_FALSE(ConvertUpperHalf(glyph, "NO-SUCH-CHARSET"));

  Scenario s;
  s.WriteFile("KORVANE.CFG", "POINT USERNAME Ann Lee\r\nCHARSET CP866\r\n");
  // CP866, the charset configured above, can still be opened. Exit code 3 therefore shows that
  // start-up needs the converters of charsets the configuration doesn't mention.
  missingConverter = "KOI8-U";
  const int code = s.RunProgram();
  // Cleared straight after the run, because the BuildCharsetTables call at the end of this test
  // has to succeed in the same process.
  missingConverter = nullptr;
  EXPECT_EQ(code, 3);
  std::string screen;
  // A bar after each row lets the search below demand a whole row: the text must start right after
  // one bar and end at the next. The leading bar also means that the message can't be on row 1.
  for (int row = 1; row <= kScreenRows; ++row) screen += s.RowTrimmed(row) + "|";
  EXPECT_NE(screen.find("|charset KOI8-U: the C library has no converter for it|"), std::string::npos) << screen;

  CharsetTables tables;
  CharsetId missing = CharsetId::Utf8;
  EXPECT_TRUE(BuildCharsetTables(tables, CharsetId::Cp437, &missing));
}

// Checks the tables a second time against characters written as literals, so the source must be
// read as UTF-8. Byte 141 appears for two charsets because its meaning differs: a Cyrillic letter
// in CP866, no character in LATIN-1.
TEST(CharsetTables, HandKnownPointsAndTheClassicTable) {
  Tables t;
  struct Case {
    CharsetId id;
    int byte;
    char32_t expected;
  } cases[] = {
      {CharsetId::Cp866, 0x80, U'А'},   {CharsetId::Cp866, 141, U'Н'},  {CharsetId::Cp437, 0x82, U'é'},
      {CharsetId::Cp437, 0xC4, U'─'},   {CharsetId::Latin1, 0xE9, U'é'}, {CharsetId::Cp1251, 0xC4, U'Д'},
      {CharsetId::Koi8R, 0xC1, U'а'},   {CharsetId::Latin9, 0xA4, U'€'}, {CharsetId::Latin1, 0x8D, 0xFFFD},
      {CharsetId::Ascii, 0xE9, 0xFFFD}, {CharsetId::Cp1251, 1, U'☺'},    {CharsetId::Latin2, 127, U'⌂'},
  };
  for (const Case& c : cases) EXPECT_EQ(t.Glyph(c.id, c.byte), c.expected) << CharsetLabel(c.id) << " " << c.byte;
  // The program's own CP437 table, drawn without the full display, says what the converter says.
  for (int byte = 128; byte < 256; ++byte)
    EXPECT_EQ(Cp437Glyph(static_cast<uint8_t>(byte)), t.Glyph(CharsetId::Cp437, byte)) << byte;
}

// Names match without regard to case, and aliases lead to the same id. UTF-8 is found only if the
// caller allows it, which is why the two rows for it differ in their result.
TEST(CharsetNames, NamesAliasesAndLabels) {
  struct Case {
    const char* name;
    bool utf8Allowed;
    bool found;
    CharsetId id;
  } cases[] = {
      {"cp866", false, true, CharsetId::Cp866},   {"+7_FIDO", false, true, CharsetId::Cp866},
      {"RuFido", false, true, CharsetId::Cp866},  {"IBMPC", false, true, CharsetId::Cp437},
      {"iso-8859-15", false, true, CharsetId::Latin9}, {"LATIN-2", false, true, CharsetId::Latin2},
      {"UTF-8", false, false, CharsetId::Cp437},  {"utf-8", true, true, CharsetId::Utf8},
      {"CP1253", true, false, CharsetId::Cp437},  {"", true, false, CharsetId::Cp437},
  };
  for (const Case& c : cases) {
    // The rows that are not found expect this CP437 back, so a failed search must not leave some
    // other id behind.
    CharsetId id = CharsetId::Cp437;
    EXPECT_EQ(FindCharset(c.name, c.utf8Allowed, &id), c.found) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  EXPECT_STREQ(CharsetLabel(CharsetId::Latin1), "LATIN-1");
  // The level is the number that follows the name in a CHRS control line, as in "CHRS: CP866 2"
  // and "CHRS: UTF-8 4" in the kludge test below.
  EXPECT_EQ(CharsetLevel(CharsetId::Cp866), 2);
  EXPECT_EQ(CharsetLevel(CharsetId::Utf8), 4);
}

// A sequence that is wrong in any way gives U+FFFD and uses up one byte, so that decoding resumes
// at the very next byte and no good character is swallowed. For E2 94 41 that means 'A' is still
// read later. A good one joins its payload bits: C3 BC gives 3 * 64 + 3Ch = FCh, the letter ü.
TEST(CharsetUtf8, DecodingOneCharacterAtATime) {
  struct Case {
    const char* bytes;
    char32_t expected;
    size_t used;
  } cases[] = {
      {"A", U'A', 1},
      {"\xC3\xBC", U'ü', 2},
      {"\xE2\x94\x80", U'─', 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xC3", 0xFFFD, 1},                 // cut off
      {"\xE2\x94" "A", 0xFFFD, 1},         // cut off before another character
      {"\x80", 0xFFFD, 1},                 // a stray continuation byte
      {"\xC0\x80", 0xFFFD, 1},             // overlong
      {"\xED\xA0\x80", 0xFFFD, 1},         // a surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1},     // past U+10FFFF
  };
  for (const Case& c : cases) {
    size_t used = 0;
    const std::string bytes = c.bytes;
    EXPECT_EQ(DecodeUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &used), c.expected)
        << bytes;
    EXPECT_EQ(used, c.used) << bytes;
  }
  auto holds = [](const std::string& bytes) {
    return HoldsUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  };
  // HoldsUtf8 asks for more than valid text. Pure ASCII is refused because it has no multi-byte
  // character, and one stray byte such as 82h spoils the whole text even though a good ü follows.
  EXPECT_TRUE(holds("Gr\xC3\xBC\xC3\x9F" "e\r\n"));
  EXPECT_FALSE(holds("plain ASCII\r\n"));
  EXPECT_FALSE(holds("caf\x82 \xC3\xBC"));
}

TEST(CharsetCells, WideCharactersBecomeOneReplacementCell) {
  // The last one is a half-width katakana letter, which takes a single column; the full-width
  // Latin A among the wide ones takes two. A character two columns wide in a one-column cell would
  // push the rest of its row out of place.
  for (char32_t narrow : {U'A', U'é', U'Ж', U'─', U'☺', U'€', U'\uFFFD', U'ｱ'})
    EXPECT_EQ(CellCharacter(narrow), narrow);
  for (char32_t wide : {U'中', U'한', U'Ａ', char32_t{0x1F600}, char32_t{0x20000}, U'\u3000'})
    EXPECT_EQ(CellCharacter(wide), kReplacementCharacter) << static_cast<unsigned>(wide);
}

// The fallback handed in is CP850, which no text here names, so a result of CP850 can only mean
// that no usable control line was found. The rows also cover lines ended by CR, by LF and by both.
TEST(CharsetKludges, TheTextsOwnControlLineNamesItsCharset) {
  struct Case {
    const char* text;
    CharsetId expected;
  } cases[] = {
      {"\x01" "CHRS: CP866 2\r\nHello", CharsetId::Cp866},
      {"\x01MSGID: 1:2/3 1\r\x01" "CHRS: UTF-8 4\rHi", CharsetId::Utf8},
      {"\x01" "CHARSET: LATIN-1\r\n", CharsetId::Latin1},
      {"\x01" "CODEPAGE: 866\n", CharsetId::Cp866},
      {"\x01" "CODEPAGE: 437\r\x01" "CHRS: KOI8-R 2\r", CharsetId::Koi8R},  // CHRS comes first
      {"\x01" "CHRS: SWEDISH 1\r\nHej", CharsetId::Cp850},                   // unknown: the fallback
      {"text \x01" "CHRS: CP866 2\r\n", CharsetId::Cp850},                   // not at a line start
      {"no control lines", CharsetId::Cp850},
      {"\x01" "CHRS:", CharsetId::Cp850},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(CharsetOfText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), CharsetId::Cp850), c.expected)
        << text;
  }
  EXPECT_TRUE(IsCharsetKludge("\x01" "CHRS: IBMPC 2"));
  EXPECT_TRUE(IsCharsetKludge("\x01" "CODEPAGE: 437"));
  // Without the leading 01h byte the same words are ordinary message text.
  EXPECT_FALSE(IsCharsetKludge("CHRS: IBMPC 2"));
  EXPECT_FALSE(IsCharsetKludge("\x01MSGID: 1:2/3 4"));
}

// Text goes from byte to character to byte: 80h in CP866 is U+0410, which CP1251 stores as C0h.
// Between equal charsets the bytes come back untouched, even the 8Dh that is dropped when CP437
// text is converted to LATIN-1.
TEST(CharsetConversion, CharactersTheTargetLacksBecomeQuestionMarks) {
  Tables t;
  struct Case {
    CharsetId from, to;
    std::string in, out;
  } cases[] = {
      {CharsetId::Utf8, CharsetId::Cp866, "\xD0\x9F\xD1\x80\xD0\xB8 \xC3\xBC\r\n", "\x8F\xE0\xA8 ?\r\n"},
      {CharsetId::Utf8, CharsetId::Cp437, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Gr\x81\xE1" "e ?"},
      {CharsetId::Utf8, CharsetId::Cp437, "\xC3\xAC", "?"},               // would be a soft return
      {CharsetId::Utf8, CharsetId::Latin1, "\xFF" "a", "?a"},             // invalid UTF-8
      {CharsetId::Cp437, CharsetId::Latin1, "caf\x82 \x8d\nau", "caf\xE9 \nau"},  // soft return dropped
      {CharsetId::Cp866, CharsetId::Utf8, "\x8D\r\n", "\xD0\x9D\r\n"},    // 141 is a letter here
      {CharsetId::Cp866, CharsetId::Cp1251, "\x80\x01\x1B", "\xC0\x01\x1B"},  // control bytes pass
      {CharsetId::Cp437, CharsetId::Cp437, "\x8d\xFF", "\x8d\xFF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertText(*t.tables, c.from, c.to, c.in), c.out) << CharsetLabel(c.from) << "->" << CharsetLabel(c.to);
  // Three bytes would end in the middle of the two-byte ü, so the UTF-8 cut steps back to two. In
  // a single-byte charset each byte is a character and the cut stays at three.
  EXPECT_EQ(CutToCharacters("ab\xC3\xBC", 3, CharsetId::Utf8), "ab");
  EXPECT_EQ(CutToCharacters("ab\xC3\xBC", 3, CharsetId::Latin1), "ab\xC3");
}

// CHARSET alone turns the full display on and also becomes the write charset unless WRITE CHARSET
// names another. The two keywords may come in either order, as the KOI8-R row shows.
TEST(CharsetConfiguration, KeywordsSetTheLocalAndTheWriteCharset) {
  struct Case {
    const char* lines;
    bool full;
    CharsetId local, write;
  } cases[] = {
      {"", false, CharsetId::Cp437, CharsetId::Cp437},
      {"charset cp866\r\n", true, CharsetId::Cp866, CharsetId::Cp866},
      {"CHARSET LATIN-1\r\nWRITE CHARSET UTF-8\r\n", true, CharsetId::Latin1, CharsetId::Utf8},
      {"WRITE CHARSET UTF-8\r\n", false, CharsetId::Cp437, CharsetId::Cp437},  // alone it changes nothing
      {"WRITE CHARSET KOI8-R\r\nCHARSET CP866\r\n", true, CharsetId::Cp866, CharsetId::Koi8R},
      {"; CHARSET CP866\r\n", false, CharsetId::Cp437, CharsetId::Cp437},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.WriteFile("K.CFG", std::string("POINT USERNAME Ann Lee\r\n") + c.lines);
    // Run gives -1 when the function returns normally and the exit code when the program ends
    // inside it, as in the next test. The ASSERT leaves the test on a failure, so the checks below
    // never look at a configuration that was only partly read.
    ASSERT_EQ(s.Run([](State& state) { ReadConfiguration(state, "K.CFG"); }), -1) << c.lines;
    EXPECT_EQ(FullDisplayOn(*s.state), c.full) << c.lines;
    EXPECT_EQ(LocalCharset(*s.state), c.local) << c.lines;
    EXPECT_EQ(WriteCharset(*s.state), c.write) << c.lines;
  }
}

// UTF-8 is a known name but is refused as the local charset, although WRITE CHARSET takes it in
// the test above.
TEST(CharsetConfiguration, AnUnknownNameEndsStartUpNamingTheLine) {
  // The fuzz target found that backspaces in the name could move the cursor back over the message.
  for (const char* line : {"CHARSET UTF-8", "WRITE CHARSET CP1253", "CHARSET K\b\b\b\b\b\b\b\b\b\b\b\b\b"}) {
    Scenario s;
    s.WriteFile("K.CFG", std::string("POINT USERNAME Ann Lee\r\nEXPERT ON\r\n") + line + "\r\n");
    EXPECT_EQ(s.Run([](State& state) { ReadConfiguration(state, "K.CFG"); }), 3) << line;
    // The message may run over several rows, so three are joined before searching. The rfind with
    // position 0 then asks whether the joined text starts with the message.
    const std::string shown = s.RowTrimmed(2) + s.RowTrimmed(3) + s.RowTrimmed(4);
    EXPECT_EQ(shown.rfind("K.CFG line 3: unknown charset \"", 0), 0u) << shown;
    EXPECT_NE(shown.find("known: CP437, IBMPC, CP850"), std::string::npos) << shown;
  }
}

}  // namespace

namespace {

// Typed UTF-8 is decoded to a character and looked up in the local charset's typed table. A
// character without a byte there is refused and not replaced by a similar one.
TEST(CharsetTyping, TypedCharactersBecomeBytesOfTheLocalCharsetOrABell) {
  struct Case {
    CharsetId local;
    const char* typed;
    DecodeStatus status;
    int byte;  // the keystroke's character when consumed
  } cases[] = {
      {CharsetId::Cp866, "\xD0\x96", DecodeStatus::Consumed, 0x86},   // Ж
      {CharsetId::Cp866, "\xD0\x9D", DecodeStatus::Consumed, 141},    // Н: a letter in CP866
      {CharsetId::Cp866, "\xC3\xBC", DecodeStatus::NoMatch, 0},       // ü: CP866 has none
      {CharsetId::Cp437, "\xC3\xBC", DecodeStatus::Consumed, 0x81},
      {CharsetId::Cp437, "\xC3\x9F", DecodeStatus::Consumed, 0xE1},   // ß
      {CharsetId::Cp437, "\xC3\xAC", DecodeStatus::NoMatch, 0},       // ì: 141 is the soft return
      {CharsetId::Cp437, "\xE2\x98\xBA", DecodeStatus::NoMatch, 0},   // a control byte's glyph
      {CharsetId::Latin1, "\xC3\xA9", DecodeStatus::Consumed, 0xE9},
      {CharsetId::Ascii, "\xC3\xA9", DecodeStatus::NoMatch, 0},
  };
  for (const Case& c : cases) {
    Tables t(c.local);
    KeyStroke key;
    const std::string bytes = c.typed;
    const DecodeResult result =
        DecodeKey(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &key, t.tables->typed);
    EXPECT_EQ(result.status, c.status) << CharsetLabel(c.local) << " " << bytes;
    // The full length is expected for refused characters too. If only the first byte were used up,
    // the continuation bytes would be taken for further keys.
    EXPECT_EQ(result.length, bytes.size()) << bytes;
    // The refused flag marks a complete character that the charset lacks, and must stay off when a
    // keystroke was delivered.
    EXPECT_EQ(result.refused, c.status == DecodeStatus::NoMatch) << bytes;
    // A refused character yields no keystroke, so the 0 in those rows is never compared.
    if (c.status == DecodeStatus::Consumed) {
      EXPECT_EQ(key.ch, c.byte) << bytes;
    }
  }
}

}  // namespace
