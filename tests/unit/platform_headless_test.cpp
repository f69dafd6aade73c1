/*
 * Exercises a scripted host that needs no terminal: key and resize delivery, the clock, the screen
 * readers and the scratch directory. A test of running code queues its input on a Scenario first,
 * then hands Run a body that consumes that script through the host calls. Run answers -1 when the
 * body returns, the code given to EndProgram when that unwinds it, and -2 when the body keeps
 * waiting on an empty script. The screen test instead writes cells straight into the host and
 * reads them back.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/cp437.h"
#include "platform/host.h"
#include "scenario/harness.h"

namespace {

// A polling loop of the kind the editor runs while idle.
void PollUntilKey(State& state) {
  // The loop has no exit of its own; with an empty script the host must end the run from inside
  // the probe.
  while (!HostKeyWaiting(*state.host)) {
  }
  HostTakeKey(*state.host);
}

// A resize comes between the keys around it: a probe that finds it resizes the cells and answers
// no key (so the caller draws first), a take goes on to the next key; sizes stay within 80x25 ..
// 1000x1000.
TEST(PlatformHeadless, AResizeIsHandledInOrderWithTheKeysAroundIt) {
  Scenario s;
  s.Keys("a");
  s.Resize(43, 132);
  s.Keys("b");
  s.Resize(20, 60);
  // Both resizes are handled within one take, so only the second is recorded: 5000 rows are cut to
  // 1000, while 90 columns are in range and stay.
  s.Resize(5000, 90);
  s.Keys("c");
  std::vector<std::pair<int, int>> sizes;
  std::string keys;
  auto size = [&] { sizes.emplace_back(s.host.screen.cell.rows, s.host.screen.cell.columns); };
  ASSERT_EQ(s.Run([&](State& state) {
    Host& host = *state.host;
    ASSERT_TRUE(HostKeyWaiting(host));
    keys += static_cast<char>(HostTakeKey(host).ch);
    EXPECT_FALSE(HostKeyWaiting(host));  // the resize
    size();
    ASSERT_TRUE(HostKeyWaitingNow(host));
    keys += static_cast<char>(HostTakeKey(host).ch);
    keys += static_cast<char>(HostTakeKey(host).ch);  // over both resizes
    size();
  }), -1);
  EXPECT_EQ(keys, "abc");
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{43, 132}, {1000, 90}}));
  EXPECT_EQ(s.state->layout.bottomRow, 1000);
  EXPECT_EQ(s.state->layout.markerColumn, 90);
}

TEST(PlatformHeadless, ScriptedKeysArriveInOrderAndEndProgramUnwindsWithItsCode) {
  Scenario s;
  s.Keys("a^K<F2>");
  std::vector<KeyStroke> taken;
  const int code = s.Run([&](State& state) {
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(HostKeyWaiting(*state.host));
      taken.push_back(HostTakeKey(*state.host));
    }
    EXPECT_FALSE(HostKeyWaiting(*state.host));
    HostBell(*state.host);
    EndProgram(*state.host, 3);
  });
  EXPECT_EQ(code, 3);
  // Stops here on a short list, since the lines below index three elements.
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].ch, 'a');
  EXPECT_EQ(taken[0].scan, 0x1E);
  // Ctrl-K arrives as 'K' minus 64, 75 - 64 = 11, with the scan code of the K key.
  EXPECT_EQ(taken[1].ch, 11);
  EXPECT_EQ(taken[1].scan, 0x25);
  // A function key carries no character, so only the scan code identifies it.
  EXPECT_EQ(taken[2].ch, 0);
  EXPECT_EQ(taken[2].scan, 0x3C);
  EXPECT_EQ(s.backend.bells, 1);
  // The same scenario can run again, and the earlier exit code does not stick.
  EXPECT_EQ(s.Run([](State&) {}), -1);
}

TEST(PlatformHeadless, ClockIsFixedAtTheScenarioDate) {
  Scenario s;
  const ClockReading now = HostClock(s.host);
  EXPECT_EQ(now.year, 1987);
  EXPECT_EQ(now.month, 5);
  EXPECT_EQ(now.day, 5);
  EXPECT_EQ(now.hour, 9);
  EXPECT_EQ(now.minute, 5);
  EXPECT_EQ(now.second, 3);
}

// A loop that watches for a key without waiting, as a search does between lines.
void BusyPollUntilKey(State& state) {
  while (!HostKeyWaitingNow(*state.host)) {
  }
}

TEST(PlatformHeadless, RunningOutOfKeysFailsInsteadOfHanging) {
  // A blocking wait and endless polling loops must end the run with -2 and a failure.
  for (auto body : {std::function<void(State&)>([](State& state) { HostTakeKey(*state.host); }),
                    std::function<void(State&)>(PollUntilKey), std::function<void(State&)>(BusyPollUntilKey)}) {
    Scenario s;
    s.backend.maxIdleProbes = 50;
    s.backend.maxBusyProbes = 5000;
    s.host.screen.cell[0][0].ch = 'Q';
    int code = 0;
    // The macro wants exactly one nonfatal failure containing this text, so the report must
    // include the screen, starting at its top left cell.
    EXPECT_NONFATAL_FAILURE(code = s.Run(body), "Screen:\nQ");
    EXPECT_EQ(code, -2);
  }
}

TEST(PlatformHeadless, ALongLoopThatWatchesForKeysWithoutWaitingMayRun) {
  Scenario s;
  const int code = s.Run([](State& state) {
    for (int line = 0; line < 100000; ++line) ASSERT_FALSE(HostKeyWaitingNow(*state.host));
  });
  EXPECT_EQ(code, -1);
}

TEST(PlatformHeadless, ScreenReadersGiveRowsAttributesAndText) {
  Scenario s;
  const std::string hello = "Hello";
  // Cells are indexed from 0, row first; Attr counts from 1, column first. Thus cell[1][0] is
  // Attr(1, 2).
  for (size_t i = 0; i < hello.size(); ++i) s.host.screen.cell[1][i] = Cell{static_cast<uint8_t>(hello[i]), 0x0F};
  s.host.screen.cell[24][79].ch = Cp437Glyph(196);
  EXPECT_EQ(s.Row(2).size(), 80u);
  EXPECT_EQ(s.RowTrimmed(2), "Hello");
  EXPECT_EQ(s.RowTrimmed(1), "");
  EXPECT_EQ(s.Attr(1, 2), 0x0F);
  EXPECT_EQ(s.Attr(6, 2), 0x07);
  EXPECT_EQ(s.RowTrimmed(25), std::string(79, ' ') + "\xC4");
  const std::string text = s.ScreenText();
  EXPECT_EQ(text.substr(0, 7), "\nHello\n");
}

TEST(PlatformHeadless, ScenarioWorksInItsOwnDirectoryAndRemovesIt) {
  std::string dir;
  {
    Scenario s;
    dir = s.dir;
    // The explicit length keeps the NUL and the b; a bare literal would end at the a.
    s.WriteFile("MAIL/1.MSG", std::string("a\0b", 3));
    EXPECT_TRUE(s.Exists("MAIL/1.MSG"));
    EXPECT_EQ(s.ReadFile("MAIL/1.MSG"), std::string("a\0b", 3));
    EXPECT_EQ(s.ReadFile("MAIL/2.MSG"), "");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), dir);
  }
  // The inner scope has closed, so the scenario's destructor has already run.
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(PlatformHeadless, AMalformedScriptFailsTheTest) {
  Scenario s;
  EXPECT_NONFATAL_FAILURE(s.Keys("<Nope>"), "unknown key name <Nope>");
  EXPECT_TRUE(s.backend.keys.empty());
}

}  // namespace
