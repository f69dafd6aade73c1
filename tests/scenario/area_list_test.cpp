// Many areas: the Area command's list pages, and any area number is taken.
#include <gtest/gtest.h>

#include "app/command_bar.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "config/areas.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"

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
