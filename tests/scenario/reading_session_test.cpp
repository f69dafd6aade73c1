// Whole reading sessions: start-up, moving through an area, the command bar and the goto entry.
#include <gtest/gtest.h>

#include "app/command_bar.h"
#include "app/help_screen.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "config/areas.h"
#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"

namespace {

// The area of files 3, 7 and 12 with LASTREAD 5 (unless told otherwise).
struct ReadingArea {
  Scenario s;

  // The files exist before the program runs, so a test can still overwrite or remove them after
  // construction. LASTREAD 5 names no file: start-up goes on to the next number that has one, 7,
  // and raises LASTREAD to 7.
  explicit ReadingArea(const std::string& configExtra = "") {
    s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "MAIL/", configExtra));
    for (int n : {3, 7, 12}) {
      FixtureMessage m;
      m.subject = "Subject of " + std::to_string(n);
      m.to = "Jim Receiver";
      m.text = "Text of message " + std::to_string(n) + "\r\n";
      s.WriteFile("MAIL/" + std::to_string(n) + ".MSG", MessageBytes(m));
    }
    s.WriteFile("MAIL/LASTREAD", LastReadBytes(5));
  }
  // Goes through the whole program including Quit and returns its exit code, 0 after a normal end.
  // Keys must therefore bring their own 'q', unlike those for Screen.
  int Session(const std::string& keys, const std::vector<std::string>& args = {}) {
    s.Keys(keys);
    return s.RunProgram(args);
  }
  // Start-up and the passes of the main loop for keys, stopped when the command bar returns the
  // final 'q': the screen as it stands before Quit's line end scrolls it.
  int Screen(const std::string& keys, std::vector<std::string> args = {}) {
    // The result is that of Run: -1 when the function given to it ran to its end, otherwise the
    // code the program ended with.
    s.Keys(keys + "q");
    args.insert(args.begin(), "korvane");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so the program name has to be inserted before
    // this loop and args left alone after it.
    for (std::string& arg : args) argv.push_back(arg.data());
    return s.Run([&](State& st) {
      StartUp(st, static_cast<int>(argv.size()), argv.data());
      for (uint8_t key = CommandBar(st); key != 'q'; key = CommandBar(st)) RunCommandKey(st, key);
    });
  }
  // The message on the screen at the end: the current number, checked against the subject row
  // when such a file exists. (The line end written at Quit scrolls the header's first row away.)
  int ShownNumber() const {
    // The number comes from the state, which outlives the run. In another area the subject check
    // is skipped as long as MAIL/ has no file of that number, as with message 41 of ECHO1/.
    const int n = s.state->msgbase.area.CurrentMessage;
    if (s.Exists("MAIL/" + std::to_string(n) + ".MSG")) {
      const std::string subject = "Subj: Subject of " + std::to_string(n);
      bool found = false;
      for (int row = 1; row <= 6; ++row) found = found || s.RowTrimmed(row) == subject;
      EXPECT_TRUE(found) << subject << "\n" << s.ScreenText();
    }
    return n;
  }
  // Reads the counter from the file on disk, so it proves that the showing was written back and
  // not just counted in memory.
  int16_t TimesRead(int n) const { return StoredNumber(s.ReadFile("MAIL/" + std::to_string(n) + ".MSG"), kHdrTimesRead); }
};

// Gives a TEST_F its own point with the plain configuration. Tests that need extra configuration
// lines or several points build ReadingArea themselves.
struct ReadingSession : ::testing::Test, ReadingArea {};

// Start-up shows 7 and writes it to LASTREAD, which is why 7 is the lowest value expected. PPNN
// goes 7, 3, 3 (nothing lower), 7, 12, and LASTREAD rises to 12 at the last step. A goto number
// outside 3 to 12 is moved to the nearer end: 1 becomes 3 and 100 becomes 12.
TEST(ReadingMoves, ArrowsEnterAndGotoMoveThroughTheArea) {
  struct Case {
    const char* keys;
    int shown;
    int16_t lastRead;
  } cases[] = {
      {"q", 7, 7},
      {"Pq", 3, 7},
      {"PPq", 3, 7},
      {"PPNq", 7, 7},
      {"PPNNq", 12, 12},
      {"NNNq", 12, 12},
      {"NPq", 7, 12},  // going back leaves LASTREAD where it was
      {"<Right><Right><Left>q", 7, 12},
      {"<Enter>q", 12, 12},  // forward right after start-up
      {"NP<Enter>q", 3, 12},  // backward after P, until N
      {"NPpN<Enter>q", 12, 12},
      {"100<Enter>q", 12, 12},
      {"1<Enter>q", 3, 7},
      {"9<Enter>q", 9, 7},  // no such file: the number is current all the same, LASTREAD stays
      {"1<BS><BS><Enter>q", 3, 7},
      {"40000q", 3, 7},  // the fifth digit ends the entry; 40000 is no 16-bit number
      {"12P<Enter>q", 3, 7},
      {"12<Left><Enter>q", 3, 7},
      {"12345q", 12, 12},
  };
  for (const Case& c : cases) {
    // A fresh point for each row, because a session changes LASTREAD and the read counters on
    // disk.
    ReadingArea r;
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(r.Session(c.keys), 0);
    EXPECT_EQ(r.ShownNumber(), c.shown) << r.s.ScreenText();
    EXPECT_EQ(r.s.ReadFile("MAIL/LASTREAD"), LastReadBytes(c.lastRead));
  }
}

// With 40 above the highest number, start-up shows 12 and P shows 7, one reading each. Neither
// number is above 40, so LASTREAD is not lowered.
TEST_F(ReadingSession, LastReadBeyondTheAreaShowsTheHighestAndIsKeptUntilPassed) {
  s.WriteFile("MAIL/LASTREAD", LastReadBytes(40));
  EXPECT_EQ(Session("Pq"), 0);
  EXPECT_EQ(s.ReadFile("MAIL/LASTREAD"), LastReadBytes(40));
  EXPECT_EQ(TimesRead(12), 1);
  EXPECT_EQ(TimesRead(7), 1);
}

// Without the file the pointer counts as lying before the first message, so 3 is shown and
// LASTREAD is created with 3.
TEST_F(ReadingSession, AreaWithoutLastReadStartsAtItsLowestMessage) {
  std::remove((s.dir + "/MAIL/LASTREAD").c_str());
  EXPECT_EQ(Session("q"), 0);
  EXPECT_EQ(ShownNumber(), 3);
  EXPECT_EQ(s.ReadFile("MAIL/LASTREAD"), LastReadBytes(3));
}

TEST_F(ReadingSession, ReadmeCountsAsMessageZero) {
  s.WriteFile("MAIL/README.MSG", "not a message, but long enough to hold a header" + std::string(200, ' '));
  // The first P goes from 7 to 3, the second looks for something below 3. README.MSG has made 0
  // the lowest number, so the search runs down to 0 instead of stopping at 3.
  EXPECT_EQ(Screen("PP"), -1);
  EXPECT_EQ(ShownNumber(), 0);  // 2, 1 and 0 tried; none opens
  // No file 0.MSG: no other message's header is shown under its number.
  EXPECT_EQ(s.RowTrimmed(1), "Trouble with #0 MAIL/0.MSG");
  // The status reads count, LASTREAD, lowest and highest number. README.MSG makes the count 4, and
  // the 7 is LASTREAD, as the current number is 0 here.
  EXPECT_EQ(s.RowTrimmed(25), "[4:7:0-12] Yes Tom ? :");
}

// One showing at start-up and one for each S make 3; D, H and U move within text already loaded
// and leave the counter alone.
TEST_F(ReadingSession, EveryShowingCountsButPagingDoesNot) {
  EXPECT_EQ(Session("SSDHUq"), 0);
  EXPECT_EQ(TimesRead(7), 3);
}

TEST_F(ReadingSession, UnknownKeysRingTwiceAndRedrawNothing) {
  // Four keys without a meaning, 0 among them since it opens no goto entry, at two bells each give
  // 8.
  EXPECT_EQ(Session("0<F1>x!q"), 0);
  EXPECT_EQ(s.backend.bells, 8);
  EXPECT_EQ(TimesRead(7), 1);
}

TEST_F(ReadingSession, QuestionMarkShowsTheKeysAndAnyKeyGivesBackTheScreenAsItWas) {
  ASSERT_EQ(Screen("D"), -1);
  const std::string before = s.ScreenText();
  // A second point with the same files, so that the two screens can differ only through the help
  // screen. F3 closes it and is used up by that: passed on to the command bar it would ring.
  ReadingArea helped;
  ASSERT_EQ(helped.Screen("D?<F3>"), -1);
  EXPECT_EQ(helped.s.ScreenText(), before);
  EXPECT_EQ(helped.TimesRead(7), 1) << "the message is not read again";
  EXPECT_EQ(helped.s.backend.bells, 0);

  // Drawn directly, because by the end of the run the message has already replaced the help on the
  // screen.
  DrawHelpScreen(*helped.s.state);
  EXPECT_EQ(helped.s.RowTrimmed(1), "KORVANE: the keys of the reader");
  const std::string help = helped.s.ScreenText();
  for (const char* entry : {"A        another mail area", "K        kill it", "N Right  next message",
                            "?        this help", "Any key returns to the message."})
    EXPECT_NE(help.find(entry), std::string::npos) << entry << "\n" << help;
}

// The header is drawn from what was read, and the bit goes to the file with that showing, so S is
// needed to see it. The name matches without regard to case. Comparing the whole attribute word
// also shows that no other bit was set.
TEST_F(ReadingSession, MessageToTheUserGetsItsReceivedBitShownFromTheSecondShowing) {
  FixtureMessage m;
  m.to = "TOM GARDNER";
  s.WriteFile("MAIL/7.MSG", MessageBytes(m));
  EXPECT_EQ(Screen(""), -1);
  EXPECT_EQ(StoredNumber(s.ReadFile("MAIL/7.MSG"), kHdrAttributes), 1 << kAttrReceived);
  EXPECT_EQ(s.Row(1).find("(Rcvd)"), std::string::npos);

  ReadingArea again;
  again.s.WriteFile("MAIL/7.MSG", MessageBytes(m));
  EXPECT_EQ(again.Screen("S"), -1);
  EXPECT_NE(again.s.Row(1).find("(Rcvd)"), std::string::npos) << again.s.Row(1);
}

// An update has to go to the file under the name it was found by. Writing to the upper-case name
// would leave two files for one message and an old pointer beside the new one.
TEST_F(ReadingSession, LowerCaseFilesOfATosserAreReadAndMarked) {
  std::rename((s.dir + "/MAIL/7.MSG").c_str(), (s.dir + "/MAIL/7.msg").c_str());
  std::rename((s.dir + "/MAIL/LASTREAD").c_str(), (s.dir + "/MAIL/lastread").c_str());
  EXPECT_EQ(Session("Nq"), 0);
  EXPECT_EQ(StoredNumber(s.ReadFile("MAIL/7.msg"), kHdrTimesRead), 1);
  EXPECT_EQ(s.ReadFile("MAIL/lastread"), LastReadBytes(12));
  EXPECT_FALSE(s.Exists("MAIL/7.MSG"));
  EXPECT_FALSE(s.Exists("MAIL/LASTREAD"));
}

TEST_F(ReadingSession, CommandBarShowsMenuAndStatus) {
  EXPECT_EQ(Screen(""), -1);
  EXPECT_EQ(s.RowTrimmed(23), "");
  EXPECT_EQ(s.RowTrimmed(24), "Area Change Enter Forw Kill Move Next Prev Quit Reply See > PgUp PgDown Home <n>");
  EXPECT_EQ(s.RowTrimmed(25), "[3:7:3-12] Yes Tom ? :");
  const std::string menu = s.Row(24);
  for (char letter : std::string("ACEFKMNPQRS>UDH")) {
    // find counts from 0 and Attr from 1, hence the + 1.
    size_t column = letter == 'U' ? menu.find("Up") + 1 : letter == 'D' ? menu.find("Down") + 1
                                                                      : menu.find(letter) + 1;
    EXPECT_EQ(s.Attr(static_cast<int>(column), 24), 0x0E) << letter;
  }
  EXPECT_EQ(s.Attr(2, 24), 0x07);
  // See begins at column 55, so see + 1 is column 56, its first "e". The S itself is bright in
  // both states, so the toggle shows in the letters after it.
  const int see = static_cast<int>(menu.find("See")) + 1;
  EXPECT_EQ(s.Attr(see + 1, 24), 0x0E);  // "ee" bright while ^A lines are hidden

  ReadingArea shown;
  EXPECT_EQ(shown.Screen("S"), -1);
  EXPECT_EQ(shown.s.Attr(see + 1, 24), 0x07);
}

TEST(ReadingStartUp, ExpertModeLeavesOnlyTheStatusLine) {
  ReadingArea r("EXPERT ON\r\n");
  EXPECT_EQ(r.Screen(""), -1);
  EXPECT_EQ(r.s.RowTrimmed(23), "");
  EXPECT_EQ(r.s.RowTrimmed(24), "");
  EXPECT_EQ(r.s.RowTrimmed(25), "[3:7:3-12] Yes Tom ? :");
}

// The named file exists but gives no user, so it is dropped as a whole and KORVANE.CFG is read.
// OTHER/1.MSG is there so that a directory left over from it would show as message 1.
TEST(ReadingStartUp, NamedConfigurationWithoutUserGivesWayToTheDefault) {
  ReadingArea r;
  r.s.WriteFile("other.cfg", "DIRECTORY MAIL OTHER/\r\nEXPERT ON\r\n");
  r.s.WriteFile("OTHER/1.MSG", MessageBytes({}));
  EXPECT_EQ(r.Screen("", {"other.cfg"}), -1);
  EXPECT_EQ(r.ShownNumber(), 7);                     // MAIL/, not OTHER/
  EXPECT_NE(r.s.RowTrimmed(24), "");                 // nor its expert mode
  EXPECT_EQ(r.s.RowTrimmed(25), "[3:7:3-12] Yes Tom ? :");
}

// A named file that does not exist ends the program even though a good KORVANE.CFG is present;
// there is no falling back here.
TEST(ReadingStartUp, MissingNamedConfigurationEndsWithCode3) {
  ReadingArea r;
  EXPECT_EQ(r.s.RunProgram({"missing.cfg"}), 3);
}

TEST(ReadingStartUp, UserNameWithoutBlankGivesAnEmptyFirstName) {
  ReadingArea r;
  r.s.WriteFile("KORVANE.CFG", PointConfig("Sysop", "MAIL/"));
  EXPECT_EQ(r.Screen(""), -1);
  // One blank between "Yes" and "?", not two: the blank after a first name comes with the name.
  EXPECT_EQ(r.s.RowTrimmed(25), "[3:7:3-12] Yes ? :");
}

TEST(ReadingStartUp, EmptyAreaShowsItsNoticeAndZeroStatus) {
  ReadingArea r;
  // The directory itself stays, which makes the area empty and not a problem. Moving and paging
  // must then do nothing, and LASTREAD is created with 0.
  for (const char* name : {"3.MSG", "7.MSG", "12.MSG", "LASTREAD"}) std::remove((r.s.dir + "/MAIL/" + name).c_str());
  EXPECT_EQ(r.Screen("NPD<Enter>"), -1);
  const Scenario& s = r.s;
  EXPECT_EQ(s.RowTrimmed(1), "NO MESSAGES in Mailarea !");
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(s.RowTrimmed(row), "") << row;
  EXPECT_EQ(s.RowTrimmed(25), "[0:0:0-0] Yes Tom ? :");
  EXPECT_EQ(s.ReadFile("MAIL/LASTREAD"), LastReadBytes(0));
}

TEST(ReadingStartUp, MissingMailDirectoryEndsWithCode1) {
  Scenario s;
  s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "NOWHERE/"));
  EXPECT_EQ(s.RunProgram(), 1);
  EXPECT_EQ(s.RowTrimmed(1), "Mailarea problem with NOWHERE/. Is your directory definition");
}

TEST(ReadingStartUp, TitleScreenWaitsForOneKeyUnlessTheProgramFileIsHere) {
  Scenario s;
  s.WriteFile("KORVAED.TLT", "  Title line one\r\n  \x1b[2J and two\r\n");
  s.Keys("<F1>");
  EXPECT_EQ(s.Run(ShowTitle), -1);
  // An empty queue proves that the wait took the key, a special one included. The escape sequence
  // in the title is shown as plain characters and clears nothing.
  EXPECT_TRUE(s.backend.keys.empty());
  EXPECT_EQ(s.RowTrimmed(1), "  Title line one");
  EXPECT_EQ(s.RowTrimmed(2), "  \x1b[2J and two");
  EXPECT_EQ(s.RowTrimmed(10), "            Version  2.51,  1 may 1987");
  EXPECT_EQ(s.RowTrimmed(25), "Available memory: " + std::to_string(HostFreeMemory(s.host) / 16) +
                                  ". Hit any key to continue ....");

  Scenario withProgram;
  withProgram.WriteFile("KORVAED.TLT", "Title\r\n");
  withProgram.WriteFile("KORVANE.EXE", "MZ");
  EXPECT_EQ(withProgram.Run(ShowTitle), -1);  // no key asked for
  EXPECT_EQ(withProgram.RowTrimmed(1), "");
}

TEST(ReadingGotoEntry, DigitsEditingAndBells) {
  struct Case {
    const char* keys;
    const char* row25;
    int bells;
    int16_t current;
  } cases[] = {
      {"2<Enter>", "Goto which Message: 12", 0, 12},
      {"2p<Enter>", "Goto which Message: 12", 2, 12},
      {"<BS>5<Enter>", "Goto which Message: 5", 0, 5},
      {"<BS><BS><Enter>", "Goto which Message:", 0, 3},
      {"<Del>7<Enter>", "Goto which Message: 17", 2, 17},  // a special key other than Left rings
  };
  for (const Case& c : cases) {
    Scenario s;
    State& st = *s.state;
    // The entry needs just these limits, no files. Erasing everything counts as 0 and is raised to
    // 3, while 5, 12 and 17 lie inside the range and stand.
    st.msgbase.area.LowMessage = 3;
    st.msgbase.area.HighMessage = 20;
    s.Keys(c.keys);
    SCOPED_TRACE(c.keys);
    // The '1' is the digit that opened the entry on the command bar, so typing 2 after it gives
    // 12.
    EXPECT_EQ(s.Run([](State& state) { GotoEntry(state, '1'); }), -1);
    EXPECT_EQ(s.RowTrimmed(25), c.row25);
    EXPECT_EQ(s.Attr(1, 25), 0x0E);
    EXPECT_EQ(s.backend.bells, c.bells);
    EXPECT_EQ(st.msgbase.area.CurrentMessage, c.current);
  }
}

TEST(ReadingAreas, AreaFileLinesBecomeAreas) {
  Scenario s;
  std::string lines = "ECHO1/ Technical talk\r\n\r\nECHO2/     Chat corner\r\nNOBLANK\r\n" +
                      std::string(50, 'D') + " Long directory\r\n";
  for (int i = 6; i <= 35; ++i) lines += "E" + std::to_string(i) + "/ Area " + std::to_string(i) + "\r\n";
  s.WriteFile("KORVANE.ARE", lines);
  State& st = *s.state;
  // Area 0 is the net mail area and takes its directory from the settings, so this has to be set
  // before LoadAreas.
  st.config.settings.MailDirectory = "MAIL/";
  ASSERT_EQ(s.Run(LoadAreas), -1);
  const AreaEntry* t = st.config.AreaTable.data();
  EXPECT_EQ(st.config.AreaCount, 35);  // every line is an area
  EXPECT_EQ(t[0].name, "Mailarea");
  EXPECT_EQ(t[0].directory, "MAIL/");
  EXPECT_EQ(t[1].directory, "ECHO1/");
  EXPECT_EQ(t[1].name, "Technical talk");
  EXPECT_EQ(t[2].name, "");
  EXPECT_EQ(t[3].name, "Chat corner");
  EXPECT_EQ(t[4].directory, "");
  EXPECT_EQ(t[4].name, "NOBLANK");
  EXPECT_EQ(t[5].directory, std::string(50, 'D'));
  EXPECT_EQ(t[29].name, "Area 29");

  ASSERT_EQ(s.Run(ShowAreaList), -1);
  // Two columns from row 7 on, even numbers left and odd ones right: area n stands on row 7 + n /
  // 2, so 29 is on row 21. A nameless area leaves its place blank and the others do not move up.
  EXPECT_EQ(s.Row(7).substr(0, 39), " 0: Mailarea" + std::string(27, ' '));
  EXPECT_EQ(s.Row(7).substr(39, 18), " 1: Technical talk");
  EXPECT_EQ(s.Row(8).substr(0, 39), std::string(39, ' '));  // area 2 has no name
  EXPECT_EQ(s.Row(8).substr(39, 15), " 3: Chat corner");
  EXPECT_EQ(s.Row(21).substr(39, 11), "29: Area 29");
  EXPECT_EQ(s.RowTrimmed(22), "");  // the numbered list holds areas 0..29; more are chosen from the list with counts
}

TEST(ReadingAreas, ChoosingAnAreaEntersIt) {
  struct Case {
    const char* keys;
    const char* separatorEnd;  // the area name at the end of row 6
    int shown;
  } cases[] = {
      {"A1<Enter>", "Technical talk", 41},
      {"A30<Enter>1<Enter>", "Technical talk", 41},  // no area 30: asked again
      {"A<Enter>  1<Enter>", "Technical talk", 41},  // an empty line is passed over
      {"A-1<Enter>1 junk<Enter>", "Technical talk", 41},
      {"Ax<Enter>", "Mailarea", 7},
      {"A1<Enter>A0<Enter>", "Mailarea", 7},
  };
  for (const Case& c : cases) {
    ReadingArea r;
    r.s.WriteFile("KORVANE.ARE", "ECHO1/ Technical talk\r\n");
    r.s.WriteFile("ECHO1/41.MSG", MessageBytes({}));
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(r.Screen(c.keys), -1);
    const std::string name = c.separatorEnd;
    // The name ends in column 79, so "Mailarea" with its 8 characters is taken from index 71 to
    // 78.
    EXPECT_EQ(r.s.Row(6).substr(79 - name.size(), name.size()), name);
    EXPECT_EQ(r.ShownNumber(), c.shown);
  }
}

TEST(ReadingAreas, PagingInAnEmptyAreaBringsBackNoOldText) {
  ReadingArea r;
  FixtureMessage m;
  // Thirty lines are more than the text rows hold, so D would have something to page to if the
  // text of message 7 were still kept after the change of area.
  for (int i = 1; i <= 30; ++i) m.text += "Old line " + std::to_string(i) + "\r\n";
  r.s.WriteFile("MAIL/7.MSG", MessageBytes(m));
  r.s.WriteFile("KORVANE.ARE", "ECHO1/ Empty echo\r\n");
  r.s.MakeDir("ECHO1");
  EXPECT_EQ(r.Screen("A1<Enter>DD"), -1);
  EXPECT_EQ(r.s.RowTrimmed(1), "NO MESSAGES in Empty echo !");
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(r.s.RowTrimmed(row), "") << row;
}

TEST(ReadingAreas, AnAreaDirectoryIsTakenWholeAndTheNameKeepsItsRoom) {
  ReadingArea r;
  const std::string directory = "echo1/" + std::string(44, 'x') + "/area/";  // 56 characters
  r.s.WriteFile("KORVANE.ARE", directory + " " + std::string(50, 'n') + "\r\n");
  r.s.MakeDir(directory);
  EXPECT_EQ(r.Screen("A1<Enter>"), -1);
  EXPECT_EQ(r.s.state->config.AreaTable[1].directory, directory);
  EXPECT_EQ(r.s.state->msgbase.area.MailDirectory, directory);
  // 80 characters and the 16 the directory has beyond 40: the name stands as with 40.
  EXPECT_EQ(r.s.state->config.AreaTable[1].name, std::string(39, 'n'));
  EXPECT_EQ(r.s.ReadFile(directory + "LASTREAD"), LastReadBytes(0));
}

TEST(ReadingAreas, ChoosingTheCurrentAreaReadsItsLastReadAgain) {
  ReadingArea r;
  r.s.Keys("A0<Enter>q");
  // Another program moves the pointer between start-up and the Area command.
  EXPECT_EQ(r.s.Run([&](State& st) {
    StartUp(st, 1, nullptr);
    // Start-up has already set LASTREAD to 7. If A0 went by the value in memory, 7 would be shown
    // again; read anew, 10 leads to the next message, 12.
    r.s.WriteFile("MAIL/LASTREAD", LastReadBytes(10));
    RunMainLoop(st);
  }), -1);
  EXPECT_EQ(r.ShownNumber(), 12);
}

}  // namespace
