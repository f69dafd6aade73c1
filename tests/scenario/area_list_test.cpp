// Many areas: the Area command's list pages, and any area number is taken.
#include <gtest/gtest.h>

#include "app/command_bar.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "config/areas.h"
#include "config/configuration.h"
#include "console/console.h"
#include "msgbase/area_directory.h"
#include "reader/area_entry.h"
#include "reader/area_list.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"
#include "unit/jam_fixture.h"

namespace {

// A point with 80 echo areas besides its mail area, area 75 holding one message.
struct ManyAreas {
  Scenario s;
  ManyAreas() {
    s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "MAIL/", ""));
    s.MakeDir("MAIL");
    std::string lines;
    for (int i = 1; i <= 80; ++i) lines += "E" + std::to_string(i) + "/ Area " + std::to_string(i) + "\r\n";
    s.WriteFile("KORVANE.ARE", lines);
    for (int i = 1; i <= 80; ++i) s.MakeDir("E" + std::to_string(i));
    FixtureMessage m;
    m.subject = "Deep down";
    s.WriteFile("E75/4.MSG", MessageBytes(m));
  }
  int Screen(const std::string& keys) {
    s.Keys(keys + "q");
    return s.Run([&](State& st) {
      StartUp(st, 1, nullptr);
      for (uint8_t key = CommandBar(st); key != 'q'; key = CommandBar(st)) RunCommandKey(st, key);
    });
  }
};

// The list as the prompt left it after the keys, and the number it returned.
TEST(AreaList, EightyAreasArePagedAndGoRound) {
  struct Case {
    const char* keys;
    int number;
    const char* row7;   // area numbers and names in the left and right column of the first row
    const char* row24;  // the paging line
  } cases[] = {
      {"75<Enter>", 75, " 0: Mailarea", "Page 1 of 3 of the areas; Enter shows the next page"},
      {"<Enter>34<Enter>", 34, "34: Area 34", "Page 2 of 3 of the areas; Enter shows the next page"},
      {"<Enter><Enter>80<Enter>", 80, "68: Area 68", "Page 3 of 3 of the areas; Enter shows the next page"},
      {"<Enter><Enter><Enter>81<Enter>1<Enter>", 1, " 0: Mailarea", nullptr},  // round, and no area 81
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ManyAreas a;
    a.s.Keys(c.keys);
    int number = -1;
    EXPECT_EQ(a.s.Run([&](State& st) {
      LoadAreas(st);
      number = AskAreaNumber(st);
    }), -1);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(a.s.Row(7).substr(0, std::string(c.row7).size()), c.row7);
    if (c.row24) {
      EXPECT_EQ(a.s.RowTrimmed(24), c.row24);
    }
  }
  ManyAreas a;
  a.s.Keys("<Enter>");
  a.s.Keys("1<Enter>");
  ASSERT_EQ(a.s.Run([&](State& st) { LoadAreas(st); AskAreaNumber(st); }), -1);
  EXPECT_EQ(a.s.Row(7).substr(39, 11), "35: Area 35");
  EXPECT_EQ(a.s.Row(23).substr(39, 11), "67: Area 67");
  EXPECT_EQ(a.s.Row(25).substr(0, 12), "Areanumber: ");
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
