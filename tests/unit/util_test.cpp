/*
 * Checks helpers for text, single bits and clock stamps against exact expected results, mostly in
 * tables of cases. The loops use EXPECT rather than ASSERT checks, so a failing case does not hide
 * those after it. Helpers that change their argument in place are given a fresh copy for each
 * check. Only the stamp test needs a Scenario, whose backend clock is set before the strings are
 * asked for.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "scenario/harness.h"
#include "util/bits.h"
#include "util/datetime.h"
#include "util/text.h"

namespace {

// A number outside the 16-bit range gives 0 instead of being clamped or wrapped: 32767 is kept,
// 32768 is not. A leading minus is read, a leading plus is not.
TEST(UtilText, StrToIntReadsTheNumberStartingTheFirstWord) {
  struct Case {
    const char* text;
    int16_t expected;
  } cases[] = {
      {"12abc", 12},      {"abc", 0},       {"-5", -5},          {"40000", 0},
      {"  2/100", 2},     {"100.3", 100},   {"    7", 7},        {"    ", 0},
      {"", 0},            {"12 34", 12},    {"-32768", -32768},  {"32767", 32767},
      {"32768", 0},       {"-32769", 0},    {"-", 0},            {"+5", 0},
      {"0007", 7},        {" -12x", -12},   {"99999999999999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(UtilText, UpperCaseChangesOnlyAsciiLetters) {
  // The characters `, {, @ and [ lie directly beside a-z and A-Z in ASCII, so a range check that
  // is off by one shows here.
  std::string text = "abz AZ `{@[ 09 \x82\xE9\xFF";
  UpperCase(text);
  EXPECT_EQ(text, "ABZ AZ `{@[ 09 \x82\xE9\xFF");
}

// Only the first character and the one right after the first blank can become capitals; other
// letters become small, so a third word never gets one.
TEST(UtilText, NameCaseGivesAtMostTwoCapitals) {
  struct Case {
    const char* typed;
    const char* expected;
  } cases[] = {
      {"JOHN VAN DER BERG", "John Van der berg"},
      {"o'neil", "O'neil"},
      {"tom gardner", "Tom Gardner"},
      {"1st place", "1st Place"},  // first character no letter: only the second word
      {"john  doe", "John  doe"},  // the character after the first blank is a blank
      {"ANNA ", "Anna "},
      {"x", "X"},
      {"", ""},
      {"\x8E"
       "RGER",
       "\x8E"
       "rger"},  // bytes above 127 are not letters here
  };
  for (const Case& c : cases) {
    std::string name = c.typed;
    NameCase(name);
    EXPECT_EQ(name, c.expected) << c.typed;
  }
}

TEST(UtilText, CutToKeepsAtMostTheFieldWidth) {
  EXPECT_EQ(CutTo("abc", 5), "abc");
  EXPECT_EQ(CutTo("abcde", 5), "abcde");
  EXPECT_EQ(CutTo("abcdefg", 5), "abcde");
  EXPECT_EQ(CutTo("abc", 0), "");
}

TEST(UtilBits, OperateOnOneBitOfA16BitWord) {
  struct Case {
    uint16_t word;
    int bit;
    bool set;
    uint16_t afterSet, afterClear, afterToggle;
  } cases[] = {
      {0x0000, 0, false, 0x0001, 0x0000, 0x0001},
      {0x0101, 8, true, 0x0101, 0x0001, 0x0001},
      {0x7FFF, 15, false, 0xFFFF, 0x7FFF, 0xFFFF},
      {0x8000, 15, true, 0x8000, 0x0000, 0x0000},
      {0xFFFF, 4, true, 0xFFFF, 0xFFEF, 0xFFEF},
  };
  for (const Case& c : cases) {
    uint16_t word = c.word;
    EXPECT_EQ(TestBit(word, c.bit), c.set) << c.word << " bit " << c.bit;
    SetBit(word, c.bit);
    EXPECT_EQ(word, c.afterSet);
    // The word is restored first, because the call before changed it in place.
    word = c.word;
    ClearBit(word, c.bit);
    EXPECT_EQ(word, c.afterClear);
    word = c.word;
    ToggleBit(word, c.bit);
    EXPECT_EQ(word, c.afterToggle);
  }
  // The signed words of the stored formats: bit 15 is the sign bit and must not upset the others.
  int16_t attributes = 0;
  SetBit(attributes, 15);
  SetBit(attributes, 0);
  // Without the cast the literal is the int 32769, while the stored word reads as -32767.
  EXPECT_EQ(attributes, static_cast<int16_t>(0x8001));
  EXPECT_TRUE(TestBit(attributes, 15));
  EXPECT_FALSE(TestBit(attributes, 14));
  ToggleBit(attributes, 15);
  EXPECT_EQ(attributes, 1);
}

// The day and the two-digit year are padded with a blank, the time fields with a zero: 2009 ends
// in " 9", nine o'clock starts with "09".
TEST(UtilDateTime, StampsHaveFixedWidthFields) {
  struct Case {
    ClockReading now;
    const char* date;
    const char* time;
  } cases[] = {
      {{1987, 5, 5, 9, 4, 1}, " 5 May 87", "09:04:01"},
      {{1999, 12, 15, 23, 59, 59}, "15 Dec 99", "23:59:59"},
      {{2000, 1, 1, 0, 0, 0}, " 1 Jan  0", "00:00:00"},
      {{2009, 2, 28, 12, 30, 7}, "28 Feb  9", "12:30:07"},
      {{2099, 10, 31, 1, 10, 10}, "31 Oct 99", "01:10:10"},
  };
  Scenario s;
  for (const Case& c : cases) {
    s.backend.now = c.now;
    EXPECT_EQ(DateString(*s.state), c.date);
    EXPECT_EQ(TimeString(*s.state), c.time);
  }
}

}  // namespace
