/*
 * Checks how configuration text becomes settings, from the extraction of one value up to whole
 * files. The first test calls ExtractTextValue directly; the others write or name a file, run
 * ReadConfiguration inside a Scenario and compare the settings, the exit code or the screen. In
 * these tests -1 means that the reading returned normally, and 3 that start-up ended with a notice
 * on row 1. A reading puts the defaults back before it opens the file, so several readings can
 * share one Scenario; the loops over faulty values take a fresh one per case, so that each notice
 * is found on row 1.
 */
#include <gtest/gtest.h>

#include "config/configuration.h"
#include "console/console.h"
#include "scenario/harness.h"

namespace {

// Every setting in one line, so a test compares them all at once and a failure shows them all.
std::string Summary(const ConfigSettings& c) {
  // The text of a switch and the state derived from it are printed side by side because they can
  // disagree: a value of OFF shows as "expert=OFF(off)", and ON followed by blanks also shows
  // "(off)".
  return "user=" + c.UserName + " dir=" + c.MailDirectory + " point=" + std::to_string(c.PointNet) +
         "/" + std::to_string(c.PointNode) + " boss=" + std::to_string(c.BossNet) + "/" +
         std::to_string(c.BossNode) + " expert=" + c.Expert + (c.ExpertMode ? "(on)" : "(off)") +
         " nodesearch=" + c.NodeSearch + (c.NodelistEnabled ? "(on)" : "(off)") +
         " margin=" + std::to_string(c.RightMargin);
}

// The keyword is found anywhere in the line. EXPERT and DIRECTORY MAIL match in either case and
// leave the whole line in capitals; POINT USERNAME and BANNER keep the line's case, and a
// lower-case "point username" is not found. After EXPERT one character is skipped whatever it is,
// so EXPERTxxON gives XON.
TEST(ConfigExtract, TextValueRules) {
  struct Case {
    const char* keyword;
    const char* line;
    // A start value that is not empty tells a keyword that was not found, which leaves the setting
    // alone, from one found with nothing after it, which empties it.
    const char* before;
    const char* after;
    const char* lineAfter;
  } cases[] = {
      {"POINT USERNAME", "POINT USERNAME    Tom Gardner", "", "Tom Gardner", "POINT USERNAME    Tom Gardner"},
      {"POINT USERNAME", "point username Tom", "old", "old", "point username Tom"},
      {"EXPERT", "expert on", "", "ON", "EXPERT ON"},
      {"EXPERT", "EXPERT=ON", "", "ON", "EXPERT=ON"},      // any one character is skipped
      {"EXPERT", "EXPERTxxON", "", "XON", "EXPERTXXON"},
      {"EXPERT", "EXPERT ON ", "", "ON ", "EXPERT ON "},  // trailing blanks stay
      {"EXPERT", "EXPERT", "x", "", "EXPERT"},            // found with nothing after it: empty
      {"EXPERT", "EXPERT ", "x", "", "EXPERT "},
      {"EXPERT", "NOVICE", "x", "x", "NOVICE"},
      {"DIRECTORY MAIL", "  ; directory mail c:\\fido\\expert\\", "", "C:\\FIDO\\EXPERT\\",
       "  ; DIRECTORY MAIL C:\\FIDO\\EXPERT\\"},
      {"EXPERT", "DIRECTORY MAIL C:\\FIDO\\EXPERT\\ON", "", "ON", "DIRECTORY MAIL C:\\FIDO\\EXPERT\\ON"},
      {"BANNER", "BANNER hello World", "", "hello World", "BANNER hello World"},
  };
  for (const Case& c : cases) {
    std::string line = c.line, setting = c.before;
    ExtractTextValue(c.keyword, line, setting);
    EXPECT_EQ(setting, c.after) << c.keyword << " in " << c.line;
    EXPECT_EQ(line, c.lineAfter) << c.keyword << " in " << c.line;
  }

  // The fourth argument is the longest value taken; without it the limit is 40, as the second call
  // shows. That call also replaces the 36 letters the first one left in name.
  std::string line = "POINT USERNAME " + std::string(50, 'n'), name;
  ExtractTextValue("POINT USERNAME", line, name, 36);
  EXPECT_EQ(name, std::string(36, 'n'));
  line = "EXPERT " + std::string(50, 'e');
  ExtractTextValue("EXPERT", line, name);
  EXPECT_EQ(name, std::string(40, 'E'));
}

struct ConfigFile : ::testing::Test {
  Scenario s;
  // Refers into the Scenario's state, so s must stay declared before it.
  ConfigSettings& settings = s.state->config.settings;
  // Overwrites the file on each call, so a test can read one content after another and look at
  // settings after each.
  int Read(const std::string& content, const std::string& name = "KORVANE.CFG") {
    s.WriteFile(name, content);
    return s.Run([&](State& state) { ReadConfiguration(state, name); });
  }
};

TEST_F(ConfigFile, ReadsEveryKeyword) {
  ASSERT_EQ(Read("; KORVANE setup\r\n"
                 "POINT USERNAME Tom Gardner\r\n"
                 "DIRECTORY MAIL netmail/\r\n"
                 "POINT NET 2426\r\n"
                 "POINT NODE 100\r\n"
                 "BOSS NET 2426\r\n"
                 "BOSS NODE 100\r\n"
                 "EXPERT ON\r\n"
                 "EXTERNAL NODESEARCH ON\r\n"
                 "EDITOR RIGHTMARGIN 72\r\n"),
            -1);
  EXPECT_EQ(Summary(settings),
            "user=Tom Gardner dir=NETMAIL/ point=2426/100 boss=2426/100 expert=ON(on) "
            "nodesearch=ON(on) margin=72");
}

TEST_F(ConfigFile, DefaultsComeBackOnEveryReading) {
  // Values no default has, so that a reading which merely left the settings alone would fail the
  // comparison below.
  settings.UserName = "stale";
  settings.ExpertMode = true;
  settings.RightMargin = 10;
  ASSERT_EQ(Read("nothing to see\r\n"), -1);
  EXPECT_EQ(Summary(settings),
            "user= dir= point=9999/1 boss=0/0 expert=(off) nodesearch=(off) margin=78");
}

TEST_F(ConfigFile, KeywordLineRules) {
  struct Case {
    const char* content;
    // A pointer to member lets one table check a different text setting in each row.
    std::string ConfigSettings::* text;
    const char* expected;
  } textCases[] = {
      {"point username tom\r\n", &ConfigSettings::UserName, ""},
      {"POINT USERNAME     tOM gardner\r\n", &ConfigSettings::UserName, "tOM gardner"},
      {"DIRECTORY MAIL a/\r\nDIRECTORY MAIL b/\r\n", &ConfigSettings::MailDirectory, "B/"},
      {";DIRECTORY MAIL a/\r\n", &ConfigSettings::MailDirectory, ""},
      {" ;DIRECTORY MAIL a/\r\n", &ConfigSettings::MailDirectory, "A/"},  // not a comment
      {"DIRECTORY MAIL /fido/expert/mail/\r\n", &ConfigSettings::Expert, "MAIL/"},
  };
  // All rows share one state. The rows that expect "" pass only because each reading clears what
  // the row before it set.
  for (const auto& c : textCases) {
    ASSERT_EQ(Read(c.content), -1);
    EXPECT_EQ(settings.*c.text, c.expected) << c.content;
  }

  // The two switches follow different rules. Expert mode needs the text to be exactly ON, so "ON "
  // leaves it off; the node search goes on with any text at all, so even NO turns it on, and only
  // an empty value leaves it off.
  struct SwitchCase {
    const char* content;
    bool expert, nodelist;
  } switchCases[] = {
      {"EXPERT on\r\n", true, false},
      {"EXPERT ON \r\n", false, false},
      {"EXPERT=ON\r\n", true, false},
      {"EXTERNAL NODESEARCH NO\r\n", false, true},
      {"EXTERNAL NODESEARCH\r\n", false, false},
      {"EXTERNAL NODESEARCH \r\n", false, false},
      {"DIRECTORY MAIL /fido/expert/\r\n", false, false},
  };
  for (const auto& c : switchCases) {
    ASSERT_EQ(Read(c.content), -1);
    EXPECT_EQ(settings.ExpertMode, c.expert) << c.content;
    EXPECT_EQ(settings.NodelistEnabled, c.nodelist) << c.content;
  }
}

TEST_F(ConfigFile, OneLineCanSetSeveralSettings) {
  // Each keyword is searched for in the whole line, and a number ends at its first character that
  // is no digit: POINT NET reads 7 out of "7 BOSS NET 8 EXPERT ON".
  ASSERT_EQ(Read("POINT NET 7 BOSS NET 8 EXPERT ON"), -1);  // no final line end either
  EXPECT_EQ(settings.PointNet, 7);
  EXPECT_EQ(settings.BossNet, 8);
  EXPECT_EQ(settings.Expert, "ON");
}

TEST_F(ConfigFile, BadInputIsReadWithoutHarm) {
  // The value of EXPERT is ON and a long run of blanks, cut to 40 characters: ON and 38 blanks.
  // That is not exactly ON, so expert mode stays off.
  std::string longLine = "EXPERT ON" + std::string(300, ' ') + "POINT NET 5";  // past 255: ignored
  // The bytes begin with a NUL and hold another, so the string is built with an explicit length;
  // sizeof less 1 drops only the terminator of the literal.
  const char binaryBytes[] = "\x00\xFF\x1B[2J\x01POINT NODE 3\x00\r\n";
  std::string binary(binaryBytes, sizeof binaryBytes - 1);
  // A lone line feed, a lone carriage return and the pair each end a line here, which is how BOSS
  // NET and BOSS NODE both arrive.
  ASSERT_EQ(Read(longLine + "\r\n" + binary +
                 "POINT USERNAME Ann Lee\nBOSS NET 12\rBOSS NODE 4\r\n"
                 "EDITOR RIGHTMARGIN 60\x1A"
                 "DIRECTORY MAIL after/eof\r\n"),
            -1);
  // The long line is cut at 255: its POINT NET is lost. Ctrl-Z ends the file before DIRECTORY MAIL.
  EXPECT_EQ(Summary(settings), "user=Ann Lee dir= point=9999/3 boss=12/4 expert=ON" +
                                   std::string(38, ' ') + "(off) nodesearch=(off) margin=60");
}

TEST_F(ConfigFile, MissingFileEndsWithCode3) {
  // A readable file under another name, so that falling back to it would show up as a user name.
  s.WriteFile("KORVANE.CFG", "POINT USERNAME Somebody\r\n");
  int bells = s.backend.bells;
  EXPECT_EQ(s.Run([](State& state) { ReadConfiguration(state, "Other.cfg"); }), 3);
  EXPECT_EQ(s.RowTrimmed(1), "! 09:05:03 Can't open Korvanes Parameter File: Other.cfg !");
  EXPECT_EQ(s.backend.bells, bells + 1);
  EXPECT_EQ(s.state->host->screen.cursorRow, 2);
  EXPECT_EQ(settings.UserName, "") << "the defaults are set before the file is tried";
}

TEST_F(ConfigFile, PointAddressSetsTheFourDAddressAndTheBoss) {
  // The address wins over the separate keywords wherever they stand: POINT NET 1 before it and
  // POINT NET 5 after it both give way to 2426, and BOSS NODE 9 gives way to 100.
  ASSERT_EQ(Read("POINT NET 1\r\npoint address  2:2426/100.7  \r\nPOINT NET 5\r\nBOSS NODE 9\r\n"), -1);
  EXPECT_TRUE(FourDAddressing(*s.state));
  EXPECT_EQ(settings.pointZone, 2);
  EXPECT_EQ(settings.pointNumber, 7);
  EXPECT_EQ(Summary(settings), "user= dir= point=2426/100 boss=2426/100 expert=(off) nodesearch=(off) margin=78");
  EXPECT_EQ(settings.originText, "KORVANE point");

  ASSERT_EQ(Read("POINT ADDRESS 1:234/567\r\nOrigin  Mixed Case, EXPERT ON\r\n"), -1);
  EXPECT_EQ(settings.pointNumber, 0) << "a node's own address has no point";
  EXPECT_EQ(settings.originText, "Mixed Case, EXPERT ON");
  EXPECT_EQ(settings.Expert, "") << "the ORIGIN line holds no other keyword";

  // The readings before this one switched 4D addressing on, so this also shows that a new reading
  // switches it off. Unlike EXPERT, the keyword must start the line.
  ASSERT_EQ(Read("ORIGIN Somewhere\r\n; POINT ADDRESS 2:2426/100.7\r\nX POINT ADDRESS 2:2/3.4\r\n"), -1);
  EXPECT_FALSE(FourDAddressing(*s.state)) << "a comment, or the keyword inside a line, is no POINT ADDRESS";
}

TEST_F(ConfigFile, AMalformedPointAddressEndsStartUpNamingFileLineAndFault) {
  struct Case {
    const char* value;
    const char* fault;
  } cases[] = {
      {"2426/100.7", "not zone:net/node.point"},
      {"2:2426", "not zone:net/node.point"},
      {"2:2426/100.", "not zone:net/node.point"},
      {"", "not zone:net/node.point"},
      {"2:2426/100.70000", "number out of range"},
      {"0:2426/100.7", "number out of range"},
      {"2:99999/1", "number out of range"},
      {"2:2426/100.7 x", "text after the address"},
      {"2:2426/100.7@fidonet", "text after the address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Scenario fresh;
    fresh.WriteFile("point.cfg", std::string("POINT USERNAME Tom\r\n\r\nPOINT ADDRESS ") + c.value + "\r\n");
    EXPECT_EQ(fresh.Run([](State& state) { ReadConfiguration(state, "point.cfg"); }), 3);
    EXPECT_EQ(fresh.RowTrimmed(1), std::string("! point.cfg line 3: POINT ADDRESS ") + c.value + ": " + c.fault + " !");
  }
  // The fuzz target found that backspaces in the value moved the cursor back over the notice.
  Scenario hostile;
  // Each of the eight backspaces is shown as one question mark, so the notice keeps its columns.
  hostile.WriteFile("point.cfg", "POINT ADDRESS 2:2426/\b\b\b\b\b\b\b\b\r\n");
  EXPECT_EQ(hostile.Run([](State& state) { ReadConfiguration(state, "point.cfg"); }), 3);
  EXPECT_EQ(hostile.RowTrimmed(1),
            "! point.cfg line 1: POINT ADDRESS 2:2426/" + std::string(8, '?') + ": not zone:net/node.point !");
}

// A number keyword takes the number its value starts with (decimal, or hex after '$'); a value
// that is no number of the keyword's range once became 0 ("From: Tom Gardner on 0/1", a margin of
// 0 that takes no word) and now ends start-up naming the file, the line and the range.
TEST_F(ConfigFile, NumberValuesAreTakenOrEndStartUpNamingTheRange) {
  struct Case {
    const char* line;
    int16_t net;  // POINT NET afterwards (9999 when none is set); -1: start-up ends with code 3
  } cases[] = {
      {"POINT NET 2426", 2426}, {"point net 12a", 12}, {"POINT NET    17", 17}, {"POINT NET=3", 3},
      {"POINT NET $1F", 31},    {"POINT NET $7FFF", 32767}, {"POINT NET 2 3", 2}, {"POINT NET", 9999},
      {"POINT NET ", 9999},        {"POINT NET 0", 0},
      {"POINT NET ABC", -1},      {"POINT NET -5", -1}, {"POINT NET 40000", -1}, {"POINT NET $8000", -1},
      {"POINT NET -", -1},      {"POINT NET $", -1},  {"POINT NET 99999999999999", -1},
  };
  // Two kinds of row expect 9999: the keyword with no value leaves the default in place and is no
  // fault. $7FFF is 32767, the highest number taken, and $8000 is one past it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Scenario fresh;
    fresh.WriteFile("KORVANE.CFG", std::string("POINT USERNAME Tom\r\n") + c.line + "\r\n");
    const int code = fresh.Run([](State& state) { ReadConfiguration(state, "KORVANE.CFG"); });
    if (c.net >= 0) {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(fresh.state->config.settings.PointNet, c.net);
      continue;
    }
    EXPECT_EQ(code, 3);
    // "POINT NET " is 10 characters long, so the value starts at index 10. This needs every
    // failing row to have exactly one blank after the keyword.
    const std::string value = std::string(c.line).substr(10);
    EXPECT_EQ(fresh.RowTrimmed(1), "! KORVANE.CFG line 2: POINT NET " + value + ": not a number from 0 to 32767 !");
  }
  // 9 and 32752 lie one outside the range of 10 to 32751 at either end.
  for (const char* margin : {"0", "9", "32752", "WIDE"}) {
    Scenario fresh;
    fresh.WriteFile("KORVANE.CFG", std::string("EDITOR RIGHTMARGIN ") + margin + "\r\n");
    EXPECT_EQ(fresh.Run([](State& state) { ReadConfiguration(state, "KORVANE.CFG"); }), 3) << margin;
    EXPECT_EQ(fresh.RowTrimmed(1), std::string("! KORVANE.CFG line 1: EDITOR RIGHTMARGIN ") + margin +
                                       ": not a number from 10 to 32751 !");
  }
}

TEST(ConfigDemo, TheShippedDemoConfigurationNamesThePoint) {
  Scenario s;
  // KORVANE_SOURCE_DIR must be defined by the build as a string literal. The test depends on the
  // contents of the demo file, so a change there has to be repeated in the expected summary.
  std::string file = std::string(KORVANE_SOURCE_DIR) + "/demo/KORVANE.CFG";
  ASSERT_EQ(s.Run([&](State& state) { ReadConfiguration(state, file); }), -1);
  EXPECT_EQ(Summary(s.state->config.settings),
            "user=Tom Gardner dir=NETMAIL/ point=2426/100 boss=2426/100 expert=OFF(off) "
            "nodesearch=ON(on) margin=78");
}

}  // namespace
