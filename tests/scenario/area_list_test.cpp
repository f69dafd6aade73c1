// Many areas: the Area and Move commands choose from the list with counts, and any area number is
// taken; the areas' counts and marks of mail to the user.
#include <gtest/gtest.h>

#include "app/command_bar.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "config/areas.h"
#include "config/configuration.h"
#include "console/console.h"
#include "msgbase/area_counts.h"
#include "msgbase/area_directory.h"
#include "msgbase/jam_base.h"
#include "reader/area_entry.h"
#include "reader/area_list.h"
#include "reader/message_commands.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"
#include "unit/jam_fixture.h"

namespace {

// A point with `areas` echo areas besides its mail area (area 33 is "Zeta talk", the others
// "Area n"), area 75 holding one message when there is one, the mail area message 7 (read at
// start-up).
struct ManyAreas {
  Scenario s;
  explicit ManyAreas(int areas = 80) {
    s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "MAIL/", ""));
    s.MakeDir("MAIL");
    std::string lines;
    for (int i = 1; i <= areas; ++i)
      lines += "E" + std::to_string(i) + "/ " + (i == 33 ? std::string("Zeta talk") : "Area " + std::to_string(i)) + "\r\n";
    s.WriteFile("KORVANE.ARE", lines);
    for (int i = 1; i <= areas; ++i) s.MakeDir("E" + std::to_string(i));
    FixtureMessage m;
    m.subject = "Deep down";
    if (areas >= 75) s.WriteFile("E75/4.MSG", MessageBytes(m));
    m.subject = "To be moved";
    s.WriteFile("MAIL/7.MSG", MessageBytes(m));
  }
  int Screen(const std::string& keys) {
    s.Keys(keys + "q");
    return s.Run([&](State& st) {
      StartUp(st, 1, nullptr);
      for (uint8_t key = CommandBar(st); key != 'q'; key = CommandBar(st)) RunCommandKey(st, key);
    });
  }
  // Start-up, then one command as the main loop calls it: its screen stays as the command left it.
  int Command(void (*command)(State&), const std::string& keys) {
    s.Keys(keys);
    return s.Run([&](State& st) {
      StartUp(st, 1, nullptr);
      command(st);
    });
  }
};

TEST(AreaList, AChoosesFromTheListWithCountsWhenTheAreasDoNotFitTheNumberedList) {
  struct Case {
    const char* keys;
    int area;  // the current area afterwards
  } cases[] = {
      {"35<Enter>", 35},
      {"<Down><Down><Enter>", 2},       // nothing typed: the area under the cursor
      {"<End><Enter>", 40},
      {"ze<Enter>", 33},                // letters find by name
      {"41<Enter>12<Enter>", 12},       // no area 41: a bell, and the prompt is empty again
      {"3<BS>5<Enter>", 5},
      {"3<Down><Enter>", 1},            // moving the cursor drops the typed number
      {"<Down>7<Esc>", 0},              // Esc keeps the area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ManyAreas a(40);
    EXPECT_EQ(a.Command(ChooseArea, c.keys), -1);
    EXPECT_EQ(a.s.state->msgbase.area.CurrentArea, c.area);
  }
  ManyAreas a(40);
  EXPECT_EQ(a.Command(ChooseArea, "12<Esc>"), -1);
  EXPECT_EQ(a.s.RowTrimmed(1).substr(0, 11), " Area  Name");
  EXPECT_EQ(a.s.RowTrimmed(2), ">   0  Mailarea                                                       1      0");
  EXPECT_EQ(a.s.RowTrimmed(25), "Areanumber: 12");
  EXPECT_EQ(a.s.state->msgbase.area.CurrentMessage, 7);  // Esc did not enter the area again
}

TEST(AreaList, MoveChoosesItsTargetFromTheListWithCounts) {
  struct Case {
    const char* keys;
    int target;  // the area that holds the message afterwards; 0 when it was not moved
  } cases[] = {
      {"35<Enter>", 35}, {"<Down><Enter>", 1}, {"ze<Enter>", 33},
      {"<Esc>", 0},      {"99<Enter>", 0},     {"<Enter>", 0},      // the cursor starts on the current area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ManyAreas a(40);
    ASSERT_EQ(a.Screen(std::string("M") + c.keys), -1);
    EXPECT_EQ(a.s.Exists("MAIL/7.MSG"), c.target == 0);
    if (c.target != 0) {
      EXPECT_TRUE(a.s.Exists("E" + std::to_string(c.target) + "/2.msg"));
    }
    EXPECT_EQ(a.s.state->msgbase.area.CurrentArea, 0);
  }
  ManyAreas a(40);
  ASSERT_EQ(a.Command(MoveCommand, "<Esc>"), -1);
  EXPECT_EQ(a.s.RowTrimmed(25), "Move message to areanumber (99 = abort command) :");
}

// With 100 areas or more, 99 is an area: Esc alone gives up.
TEST(AreaList, MoveReachesArea99AmongManyAreas) {
  ManyAreas a(120);
  ASSERT_EQ(a.Screen("M99<Enter>"), -1);
  EXPECT_FALSE(a.s.Exists("MAIL/7.MSG"));
  EXPECT_TRUE(a.s.Exists("E99/2.msg"));
  ManyAreas b(120);
  ASSERT_EQ(b.Command(MoveCommand, "<Esc>"), -1);
  EXPECT_EQ(b.s.RowTrimmed(25), "Move message to areanumber (Esc = abort command) :");
  EXPECT_TRUE(b.s.Exists("MAIL/7.MSG"));
}

// With areas that fit, A and Move keep the numbered list of two columns and their prompts (Move
// takes the line end of its answer: the screen moves up one row).
TEST(AreaList, FewAreasKeepTheNumberedList) {
  struct Case {
    void (*command)(State&);
    const char* keys;
    int listRow;  // the row of areas 0 and 1
    const char* prompt;
  } cases[] = {
      {ChooseArea, "0<Enter>", 7, "Areanumber: 0"},
      {MoveCommand, "99<Enter>", 6, "Move message to areanumber (99 = abort command) : 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    ManyAreas a(5);
    ASSERT_EQ(a.Command(c.command, c.keys), -1);
    EXPECT_EQ(a.s.Row(c.listRow).substr(0, 49), " 0: Mailarea" + std::string(27, ' ') + " 1: Area 1");
    EXPECT_EQ(a.s.Row(c.listRow + 2).substr(0, 11), " 4: Area 4 ");
    EXPECT_EQ(a.s.RowTrimmed(c.listRow + 18), c.prompt);
    EXPECT_NE(a.s.RowTrimmed(1).substr(0, 11), " Area  Name");
  }
}

// The counts of all 80 areas at once; the marks of the rows in view before the first key, those
// further down once PgDn brings them into view.
TEST(AreaList, MarksFollowTheRowsInView) {
  struct Case {
    const char* keys;
    int top;  // the area on row 2
  } cases[] = {{"<Esc>", 0}, {"<PgDn><PgDn><PgDn><Esc>", 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ManyAreas a(80);
    FixtureMessage m;
    a.s.WriteFile("E3/2.MSG", MessageBytes(m));
    m.to = "TOM GARDNER";
    a.s.WriteFile("E60/2.MSG", MessageBytes(m));
    m.to = "All";
    a.s.WriteFile("E5/2.MSG", MessageBytes(m));
    a.s.WriteFile("E69/2.MSG", MessageBytes(m));
    a.s.WriteFile("E69/3.MSG", MessageBytes(m));
    ASSERT_EQ(a.Command(AreaListCommand, c.keys), -1);
    // Messages, unread and the mark of an area's row.
    auto counts = [&](int area) { return a.s.RowTrimmed(2 + area - c.top).substr(65); };
    if (c.top == 0) {
      EXPECT_EQ(counts(3), "     1      1 +");
      EXPECT_EQ(counts(5), "     1      1");
      EXPECT_EQ(counts(22), "     0      0");
    } else {
      EXPECT_EQ(counts(60), "     1      1 +");
      EXPECT_EQ(counts(69), "     2      2");  // the cursor's row
      EXPECT_EQ(a.s.RowTrimmed(2 + 69 - c.top).substr(0, 13), ">  69  Area 6");
    }
  }
}

TEST(AreaList, AnAreaBeyondTheClassicTableIsEntered) {
  ManyAreas a;
  EXPECT_EQ(a.Screen("A75<Enter>"), -1);
  EXPECT_EQ(a.s.state->msgbase.area.CurrentArea, 75);
  EXPECT_EQ(a.s.state->msgbase.area.CurrentMessage, 4);
  EXPECT_EQ(a.s.RowTrimmed(5), "Subj: Deep down");
}

}  // namespace

namespace {

// The area table after start-up reads this configuration, one line per area: number, name, tag,
// format, directory, and "(unreadable)".
struct TosserPoint {
  Scenario s;
  std::string Table(const std::string& extra, int* ending = nullptr) {
    s.WriteFile("KORVANE.CFG", "POINT USERNAME Tom Gardner\r\nPOINT NET 2426\r\nPOINT NODE 100\r\n" + extra);
    s.WriteFile("KORVANE.ARE", "LOCAL/ Own notes\r\n");
    const int code = s.Run([](State& st) {
      ReadConfiguration(st, "KORVANE.CFG");
      LoadAreas(st);
    });
    if (ending) *ending = code;
    std::string table;
    const ConfigState& c = s.state->config;
    for (int i = 0; i <= c.AreaCount; ++i) {
      const AreaEntry& e = c.AreaTable[i];
      table += std::to_string(i) + "|" + e.name + "|" + e.tag + "|" + (e.format == AreaFormat::Jam ? "jam" : "msg") +
               "|" + e.directory + (e.readable ? "" : "|(unreadable)") + "\n";
    }
    return table;
  }
};

TEST(AreasFrom, ACrashmailFileGivesItsAreasBeforeTheAreaFile) {
  TosserPoint p;
  p.s.WriteFile("crashmail.prefs",
                "NETMAIL \"NETMAIL\" 2:2426/100.7 MSG \"/fido/mail\"\n"
                "AREA \"FIDO.TALK\" 2:2426/100.7 JAM \"/fido/jam/talk\"\n"
                "DESCRIPTION \"Fido technical talk\"\n"
                "AREA \"BAD\" 2:2426/100.7 MSG \"/fido/bad/\"\n");
  EXPECT_EQ(p.Table("AREAS FROM crashmail.prefs\r\n"),
            "0|NETMAIL|NETMAIL|msg|/fido/mail/\n"
            "1|Fido technical talk|FIDO.TALK|jam|/fido/jam/talk\n"
            "2|BAD|BAD|msg|/fido/bad/\n"
            "3|Own notes||msg|LOCAL/\n");
  // With DIRECTORY MAIL, that stays area 0 and the tosser's netmail area is one of the others.
  TosserPoint q;
  q.s.WriteFile("crashmail.prefs", "NETMAIL \"NETMAIL\" 2:2426/100.7 MSG \"/fido/mail\"\n");
  EXPECT_EQ(q.Table("DIRECTORY MAIL MAIL/\r\nareas from crashmail.prefs\r\n"),
            "0|Mailarea||msg|MAIL/\n"
            "1|NETMAIL|NETMAIL|msg|/fido/mail/\n"
            "2|Own notes||msg|LOCAL/\n");
}

TEST(AreasFrom, AFidoconfigGivesItsAreasAndSquishOnesAreNotEntered) {
  TosserPoint p;
  p.s.WriteFile("fido/config",
                "EchoTossLog /fido/log/echotoss.log\n"
                "NetmailArea NETMAIL /fido/msgb/netmail -b Msg\n"
                "EchoArea FIDO.TALK /fido/msgb/talk -b Jam -d \"Fido technical talk\"\n"
                "EchoArea SQ.ONE /fido/msgb/sqone -b Squish\n");
  EXPECT_EQ(p.Table("AREAS FROM fido/config\r\n"),
            "0|NETMAIL|NETMAIL|msg|/fido/msgb/netmail/\n"
            "1|Fido technical talk|FIDO.TALK|jam|/fido/msgb/talk\n"
            "2|SQ.ONE|SQ.ONE|msg|/fido/msgb/sqone|(unreadable)\n"
            "3|Own notes||msg|LOCAL/\n");
  EXPECT_EQ(p.s.state->config.echoTossLog, "/fido/log/echotoss.log");
  // Choosing the Squish area says why and asks again; nothing is written there.
  p.s.Keys("2<Enter>3<Enter>");
  int number = -1;
  EXPECT_EQ(p.s.Run([&](State& st) { number = AskAreaNumber(st); }), -1);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(p.s.RowTrimmed(24), "SQ.ONE: a Squish base, which this program does not read");
}

// Among more areas than the numbered list holds, a Squish area is refused on the bottom row too.
TEST(AreasFrom, TheListWithCountsRefusesASquishArea) {
  struct Case {
    const char* keys;
    int area;
    const char* row25;
  } cases[] = {
      {"35<Enter><Esc>", 0, "SQ.ONE: a Squish base, which this program does not read"},
      {"35<Enter>3<Enter>", 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TosserPoint p;
    std::string config = "NetmailArea NETMAIL MAIL/ -b Msg\n";
    for (int i = 1; i <= 34; ++i) config += "EchoArea E" + std::to_string(i) + " E" + std::to_string(i) + "/ -b Msg\n";
    config += "EchoArea SQ.ONE sqone -b Squish\n";
    p.s.WriteFile("fido/config", config);
    p.s.MakeDir("MAIL");
    p.s.MakeDir("E3");
    p.Table("AREAS FROM fido/config\r\n");
    ASSERT_EQ(p.s.state->config.AreaTable[35].tag, "SQ.ONE");
    p.s.Keys(c.keys);
    EXPECT_EQ(p.s.Run([&](State& st) { ChooseArea(st); }), -1);
    EXPECT_EQ(p.s.state->msgbase.area.CurrentArea, c.area);
    if (c.row25) {
      EXPECT_EQ(p.s.RowTrimmed(25), c.row25);
    }
  }
}

TEST(AreasFrom, AFileThatGivesNoAreasEndsStartUp) {
  struct Case {
    const char* file;     // written as tosser.cfg when not null
    const char* wanted;   // the start of the one line shown
  } cases[] = {
      {nullptr, "tosser.cfg"},
      {"; nothing but a comment\n", "tosser.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(missing)");
    TosserPoint p;
    if (c.file) p.s.WriteFile("tosser.cfg", c.file);
    int ending = 0;
    p.Table("AREAS FROM tosser.cfg\r\n", &ending);
    EXPECT_EQ(ending, 3);
    EXPECT_NE(p.s.ScreenText().find(c.wanted), std::string::npos) << p.s.ScreenText();
  }
}

}  // namespace

namespace {

// A point whose areas come from a fidoconfig that names an echo-toss log.
struct TossingPoint {
  Scenario s;
  TossingPoint() {
    s.WriteFile("KORVANE.CFG", "POINT USERNAME Tom Gardner\r\nPOINT NET 2426\r\nPOINT NODE 100\r\n"
                               "BOSS NET 2426\r\nBOSS NODE 100\r\nAREAS FROM fido/config\r\n");
    s.WriteFile("fido/config",
                "EchoTossLog echotoss.log\n"
                "NetmailArea NETMAIL MAIL/ -b Msg\n"
                "EchoArea FIDO.TALK ECHO/ -b Msg -d \"Fido technical talk\"\n");
    s.MakeDir("MAIL");
    s.MakeDir("ECHO");
    FixtureMessage m;
    m.to = "All";
    s.WriteFile("ECHO/3.MSG", MessageBytes(m));
    s.WriteFile("MAIL/3.MSG", MessageBytes(m));
  }
  int Session(const std::string& keys) {
    s.Keys(keys + "q");
    return s.RunProgram();
  }
};

TEST(EchoTossLog, EchomailSavedInATaggedAreaIsLogged) {
  TossingPoint echo;
  ASSERT_EQ(echo.Session("A1<Enter>Eall<Enter>Echo subject<Enter><Enter>Hi^KD"), 0);
  EXPECT_TRUE(echo.s.Exists("ECHO/4.MSG"));
  EXPECT_EQ(echo.s.ReadFile("echotoss.log"), "FIDO.TALK\n");
  // Netmail is not echomail: the tosser's scan has nothing to export for it.
  TossingPoint net;
  ASSERT_EQ(net.Session("EJOHN DOE<Enter>512/3.7<Enter>Hello there<Enter><Enter>Hi^KD"), 0);
  EXPECT_TRUE(net.s.Exists("MAIL/4.MSG"));
  EXPECT_FALSE(net.s.Exists("echotoss.log"));
}

// A message moved into an echo area is echomail written there too.
TEST(EchoTossLog, MessageMovedIntoAnEchoAreaIsLogged) {
  TossingPoint p;
  ASSERT_EQ(p.Session("M1<Enter>"), 0);
  EXPECT_TRUE(p.s.Exists("ECHO/4.MSG"));
  EXPECT_FALSE(p.s.Exists("MAIL/3.MSG"));
  EXPECT_EQ(p.s.ReadFile("echotoss.log"), "FIDO.TALK\n");
}

// A log that cannot be written leaves the message saved and says so until a key is pressed: the
// first q after the save only takes the notice away, the second one quits.
TEST(EchoTossLog, UnwritableLogIsShownUntilAKey) {
  TossingPoint p;
  p.s.MakeDir("echotoss.log");
  ASSERT_EQ(p.Session("A1<Enter>Eall<Enter>Echo subject<Enter><Enter>Hi^KDq"), 0);
  EXPECT_TRUE(p.s.Exists("ECHO/4.MSG"));
  EXPECT_TRUE(p.s.backend.keys.empty());
}

}  // namespace

namespace {

// Mail area: 3, 7 and 12 with LASTREAD 5 (7 and 12 unread, none to the user); echo: 2 read and 4
// to the user unread; a JAM base of two, both unread, one to the user; an empty area.
struct CountedPoint {
  Scenario s;
  CountedPoint() {
    s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "MAIL/"));
    s.WriteFile("KORVANE.ARE", "ECHO/ Technical talk\r\nJAM:JAMS/echo Jam echo\r\nEMPTY/ Quiet corner\r\n");
    s.MakeDir("EMPTY");
    FixtureMessage m;
    m.to = "Jim Receiver";
    for (int n : {3, 7, 12}) s.WriteFile("MAIL/" + std::to_string(n) + ".MSG", MessageBytes(m));
    s.WriteFile("MAIL/LASTREAD", LastReadBytes(5));
    s.WriteFile("ECHO/2.MSG", MessageBytes(m));
    m.to = "TOM GARDNER";
    s.WriteFile("ECHO/4.MSG", MessageBytes(m));
    s.WriteFile("ECHO/LASTREAD", LastReadBytes(2));
    s.MakeDir("JAMS");
    jamfix::Save(jamfix::Build({jamfix::Echo("Ann Other", "All", "One", "One\r"),
                                jamfix::Echo("Ann Other", "tom gardner", "Two", "Two\r")}),
                 s.dir + "/JAMS/echo");
  }
  int Screen(const std::string& keys) {
    s.Keys(keys + "q");
    return s.Run([&](State& st) {
      StartUp(st, 1, nullptr);
      for (uint8_t key = CommandBar(st); key != 'q'; key = CommandBar(st)) RunCommandKey(st, key);
    });
  }
};

// The list as the keys leave it (Esc leaves it on the screen), started in area `from`.
std::string ListAfter(CountedPoint& p, const std::string& keys, int from = 0) {
  p.s.Keys(keys);
  EXPECT_EQ(p.s.Run([&](State& st) {
    StartUp(st, 1, nullptr);
    if (from != 0) {
      SelectArea(st, from);
      EnterAreaOrEnd(st);
    }
    AreaListCommand(st);
  }), -1);
  return p.s.ScreenText();
}

TEST(AreaCountsList, ShowsCountsUnreadAndMailToTheUser) {
  CountedPoint p;
  const std::string screen = ListAfter(p, "<Esc>");
  EXPECT_EQ(p.s.RowTrimmed(2), ">   0  Mailarea                                                       3      1");
  EXPECT_EQ(p.s.RowTrimmed(3), "    1  Technical talk                                                 2      1 +");
  EXPECT_EQ(p.s.RowTrimmed(4), "    2  Jam echo                                                       2      2 +");
  EXPECT_EQ(p.s.RowTrimmed(5), "    3  Quiet corner                                                   0      0");
  EXPECT_EQ(p.s.RowTrimmed(6), "");
  EXPECT_EQ(p.s.Attr(2, 2), kHighIntensity);
  EXPECT_EQ(p.s.Attr(2, 3), kLowIntensity);
  // Nothing was written into the areas that were only counted.
  EXPECT_FALSE(p.s.Exists("EMPTY/LASTREAD"));
  EXPECT_FALSE(p.s.Exists("JAMS/echo.jlr"));
}

TEST(AreaCountsList, KeysMoveFindAndOpen) {
  struct Case {
    const char* keys;
    int from;
    int area;  // the current area afterwards
  } cases[] = {
      {"<Down><Down><Enter>", 0, 2},
      {"<End><Up><Enter>", 0, 2},
      {"<Home><Enter>", 2, 0},
      {"<PgDn><Enter>", 0, 3},
      {"qu<Enter>", 0, 3},      // typed letters, any case
      {"TEc<Enter>", 2, 1},
      {"jx<Enter>", 0, 2},      // "j" finds Jam echo; nothing starts "jx" or "x": a bell, the cursor stays
      {"<Down><Esc>", 0, 0},    // Esc leaves the area as it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CountedPoint p;
    ListAfter(p, c.keys, c.from);
    EXPECT_EQ(p.s.state->msgbase.area.CurrentArea, c.area);
  }
}

}  // namespace

namespace {

// What is not a message is not counted: the tosser's high-water mark in 1.MSG, a JAM message
// killed in the index (in a base numbered from 5, read up to 5), which is no mail to the user either.
TEST(AreaCountsList, MarksAndKilledMessagesAreNotCounted) {
  Scenario s;
  s.state->config.settings.UserName = "Tom Gardner";
  FixtureMessage mark;
  mark.subject = "High water mark";
  s.WriteFile("ECHO/1.MSG", MessageBytes(mark));
  FixtureMessage m;
  m.to = "All";
  s.WriteFile("ECHO/2.MSG", MessageBytes(m));
  s.WriteFile("ECHO/3.MSG", MessageBytes(m));
  s.WriteFile("ECHO/LASTREAD", LastReadBytes(2));
  jamfix::Message killed = jamfix::Echo("Ann Other", "Tom Gardner", "Gone", "Gone\r");
  killed.killedInIndex = true;
  s.MakeDir("JAMS");
  jamfix::Save(jamfix::Build({jamfix::Echo("Ann Other", "All", "One", "One\r"), killed,
                              jamfix::Echo("Ann Other", "All", "Three", "Three\r")}, 5),
               s.dir + "/JAMS/echo");
  JamBase base;
  ASSERT_EQ(OpenJamBase(s.dir + "/JAMS/echo", base), JamResult::Ok);
  ASSERT_EQ(SetJamLastRead(base, "Tom Gardner", JamLastRead{5, 5}), JamResult::Ok);  // 7 is unread
  struct Case {
    AreaEntry entry;
    int messages, unread;
  } cases[] = {
      {AreaEntry{"Echo", "ECHO/"}, 2, 1},
      {AreaEntry{"Jam", s.dir + "/JAMS/echo", AreaFormat::Jam}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.name);
    AreaCounts counts;
    ASSERT_EQ(s.Run([&](State& st) { counts = CountArea(st, c.entry); }), -1);
    EXPECT_EQ(counts.messages, c.messages);
    EXPECT_EQ(counts.unread, c.unread);
    EXPECT_TRUE(counts.markKnown);
    EXPECT_FALSE(counts.toUser);
  }
}

}  // namespace
