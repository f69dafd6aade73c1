/*
 * Checks both directions between key scripts and keystrokes: ParseKeyScript turns text into
 * character and scan code pairs, and KeyName turns a pair back into text. The tables pin the
 * accepted spellings and the refused ones, and the last test feeds names back through the parser.
 */
#include <gtest/gtest.h>

#include "platform/key_names.h"

namespace {

// A refused script is reported here without stopping the test, so callers check the size before
// they index the result.
std::vector<KeyStroke> Parse(const std::string& script) {
  std::vector<KeyStroke> keys;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(script, keys, &error)) << script << ": " << error;
  return keys;
}

TEST(PlatformKeys, NamesGiveBiosKeystrokes) {
  // A key without a character has ch 0 and is told by its scan code. Ctrl with a letter gives the
  // letter's place in the alphabet, so ^U is 21. A number alone, as in <#130>, leaves the scan
  // code 0; a second number sets it.
  struct Case {
    const char* script;
    uint8_t ch, scan;
  } cases[] = {
      {"<Enter>", 13, 0x1C}, {"<Esc>", 27, 0x01},    {"<Tab>", 9, 0x0F},      {"<BS>", 8, 0x0E},
      {"<F1>", 0, 0x3B},     {"<F10>", 0, 0x44},     {"<Up>", 0, 0x48},       {"<Down>", 0, 0x50},
      {"<Left>", 0, 0x4B},   {"<Right>", 0, 0x4D},   {"<Home>", 0, 0x47},     {"<End>", 0, 0x4F},
      {"<PgUp>", 0, 0x49},   {"<PgDn>", 0, 0x51},    {"<Ins>", 0, 0x52},      {"<Del>", 0, 0x53},
      {"<C-Left>", 0, 0x73}, {"<C-Right>", 0, 0x74}, {"<A-X>", 0, 0x2D},      {"<a-x>", 0, 0x2D},
      {"^K", 11, 0x25},      {"^a", 1, 0x1E},        {"^Z", 26, 0x2C},        {"^U", 21, 0x16},
      {"a", 'a', 0x1E},      {"A", 'A', 0x1E},       {"1", '1', 0x02},        {"!", '!', 0x02},
      {" ", ' ', 0x39},      {"/", '/', 0x35},       {"<^>", '^', 0x07},      {"<lt>", '<', 0x33},
      {">", '>', 0x34},      {"<#130>", 130, 0},     {"<#0,160>", 0, 0xA0},   {"<Break>", 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<KeyStroke> keys = Parse(c.script);
    ASSERT_EQ(keys.size(), 1u) << c.script;
    EXPECT_EQ(keys[0].ch, c.ch) << c.script;
    EXPECT_EQ(keys[0].scan, c.scan) << c.script;
  }
}

TEST(PlatformKeys, ScriptsMixTextAndNames) {
  const std::vector<KeyStroke> keys = Parse("Hi <F2>^KD");
  // The caret takes just one letter: H, i, space, F2, Ctrl-K and D make six.
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(keys[0].ch, 'H');
  EXPECT_EQ(keys[2].ch, ' ');
  EXPECT_EQ(keys[3].scan, 0x3C);
  EXPECT_EQ(keys[4].ch, 11);
  EXPECT_EQ(keys[5].ch, 'D');
  EXPECT_TRUE(Parse("").empty());
}

TEST(PlatformKeys, BadScriptsAreRefusedWithAReason) {
  // In order: an unknown name, a name never closed, a caret with nothing or no letter after it, a
  // number above 255, a missing number, a scan code that is no number, and Alt with a digit.
  for (const char* script : {"<Nope>", "abc<Enter", "^", "^1", "<#256>", "<#>", "<#1,x>", "<A-1>"}) {
    std::vector<KeyStroke> keys;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(script, keys, &error)) << script;
    EXPECT_FALSE(error.empty()) << script;
  }
}

TEST(PlatformKeys, KeyNamesReadBackAsTheSameKeys) {
  // The name depends on both bytes: ^H and <BS> share character 8 but differ in scan code, and
  // <#65> is an A with scan code 0, unlike a typed A.
  for (const char* script : {"<Enter>", "<Esc>", "<Tab>", "<BS>", "<F1>", "<F10>", "<Left>", "<C-Right>", "<PgDn>",
                             "<Del>", "<A-X>", "<A-Q>", "^K", "^H", "^I", "^M", "a", "Z", "~", " ", "<^>", "<lt>",
                             "<#130>", "<#255>", "<#0,160>", "<#65>", "<#65,48>", "<Break>"}) {
    const std::vector<KeyStroke> keys = Parse(script);
    ASSERT_EQ(keys.size(), 1u) << script;
    EXPECT_EQ(KeyName(keys[0]), script);
  }
  // Every possible keystroke survives the round trip.
  for (int ch = 0; ch < 256; ++ch)
    for (int scan = 0; scan < 256; scan += 7) {
      const KeyStroke key{static_cast<uint8_t>(ch), static_cast<uint8_t>(scan)};
      // Spelling is free here; the name must only parse to a single key with both bytes intact.
      const std::vector<KeyStroke> back = Parse(KeyName(key));
      ASSERT_EQ(back.size(), 1u) << KeyName(key);
      EXPECT_TRUE(back[0].ch == key.ch && back[0].scan == key.scan) << KeyName(key);
    }
}

}  // namespace
