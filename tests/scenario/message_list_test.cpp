// The message list on L: a row a message with its marks, in a *.MSG directory and a JAM base.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/command_bar.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "console/console.h"
#include "reader/message_list.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"
#include "unit/jam_fixture.h"

namespace {

// Messages 3, 7 and 12 (7 to the user) with LASTREAD 5, or the same in a JAM base.
struct ListedArea {
  Scenario s;
  explicit ListedArea(bool jam) {
    s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", jam ? "JAM:NET/mail" : "MAIL/"));
    if (jam) {
      s.MakeDir("NET");
      jamfix::Message to = jamfix::Echo("Ann Other", "TOM GARDNER", "Seven", "Text\r");
      jamfix::Message other = jamfix::Echo("Ann Other", "Jim Receiver", "Other", "Text\r");
      to.date = other.date = 557744400;  // 4 Sep 87
      jamfix::Save(jamfix::Build({other, other, other, other, other, other, to, other, other, other, other, other}),
                   s.dir + "/NET/mail");
      return;
    }
    for (int n : {3, 7, 12}) {
      FixtureMessage m;
      m.from = "Ann Other";
      m.to = n == 7 ? "TOM GARDNER" : "Jim Receiver";
      m.subject = n == 7 ? "Seven" : "Other";
      m.date = " 5 Sep 87  09:00:00";
      s.WriteFile("MAIL/" + std::to_string(n) + ".MSG", MessageBytes(m));
    }
    s.WriteFile("MAIL/LASTREAD", LastReadBytes(5));
  }
  // Start-up (which shows and reads the first unread message), then the list until the keys leave it.
  int List(const std::string& keys) {
    s.Keys(keys);
    return s.Run([](State& st) {
      StartUp(st, 1, nullptr);
      MessageListCommand(st);
    });
  }
};

TEST(MessageList, ADirectoryAreaListsItsMessagesWithTheirMarks) {
  ListedArea a(false);
  ASSERT_EQ(a.List("<Esc>"), -1);
  EXPECT_EQ(a.s.RowTrimmed(1), "   Msg   From               To                 Subject                 Written");
  EXPECT_EQ(a.s.RowTrimmed(2), "     3   Ann Other          Jim Receiver       Other                   05 Sep 87");
  EXPECT_EQ(a.s.RowTrimmed(3), ">    7 + Ann Other          TOM GARDNER        Seven                   05 Sep 87");
  EXPECT_EQ(a.s.RowTrimmed(4), "    12*  Ann Other          Jim Receiver       Other                   05 Sep 87");
  EXPECT_EQ(a.s.RowTrimmed(5), "");
  EXPECT_EQ(a.s.Attr(2, 3), kHighIntensity);
}

TEST(MessageList, AJamAreaListsItsMessages) {
  ListedArea a(true);
  ASSERT_EQ(a.List("<Esc>"), -1);
  // No last-read record: start-up showed the first, the others are unread.
  EXPECT_EQ(a.s.RowTrimmed(2), ">    1   Ann Other          Jim Receiver       Other                   04 Sep 87");
  EXPECT_EQ(a.s.RowTrimmed(8), "     7*+ Ann Other          TOM GARDNER        Seven                   04 Sep 87");
  EXPECT_EQ(a.s.RowTrimmed(13), "    12*  Ann Other          Jim Receiver       Other                   04 Sep 87");
  EXPECT_EQ(a.s.RowTrimmed(14), "");
}

TEST(MessageList, KeysMoveAndEnterShowsTheMessage) {
  struct Case {
    const char* keys;
    int current;
  } cases[] = {
      {"<Down><Enter>", 12}, {"<Home><Enter>", 3}, {"<End><Up><Enter>", 7},
      {"<PgDn><Enter>", 12}, {"<Down><Esc>", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ListedArea a(false);
    ASSERT_EQ(a.List(c.keys), -1);
    EXPECT_EQ(a.s.state->msgbase.area.CurrentMessage, c.current);
  }
  // In the reader: L, a move and Enter, and the header shows that message.
  ListedArea a(false);
  a.s.Keys("L<Down><Enter>q");
  ASSERT_EQ(a.s.Run([](State& st) {
    StartUp(st, 1, nullptr);
    for (uint8_t key = CommandBar(st); key != 'q'; key = CommandBar(st)) RunCommandKey(st, key);
  }), -1);
  EXPECT_EQ(a.s.RowTrimmed(1).substr(0, 12), "Message #12,");
}

// The list is read again where the area changed since it was last shown: a second writer's new
// message and removal, the program's own kill, and a JAM base that a tosser added to.
TEST(MessageList, ShowsWhatChangedSinceItWasLastShown) {
  ListedArea a(false);
  a.s.Keys("<Esc>K" "y" "<Esc>");  // on 7: the list, a kill, the list again
  ASSERT_EQ(a.s.Run([&](State& st) {
    StartUp(st, 1, nullptr);
    MessageListCommand(st);
    FixtureMessage m;
    m.subject = "Tossed";
    a.s.WriteFile("MAIL/9.MSG", MessageBytes(m));
    std::remove("MAIL/3.MSG");
    RunCommandKey(st, CommandBar(st));
    MessageListCommand(st);
  }), -1);
  EXPECT_FALSE(a.s.Exists("MAIL/7.MSG"));
  EXPECT_EQ(a.s.RowTrimmed(2).substr(0, 40), ">    9 + Jim Sender         Tom Gardner ");  // shown after the kill
  EXPECT_EQ(a.s.RowTrimmed(3).substr(0, 6), "    12");
  EXPECT_EQ(a.s.RowTrimmed(4), "");

  // The program's own change of 7 in place: its new date.
  ListedArea c(false);
  c.s.Keys("<Esc>C<Enter>New ^KD<Esc>");
  ASSERT_EQ(c.s.Run([](State& st) {
    StartUp(st, 1, nullptr);
    MessageListCommand(st);
    RunCommandKey(st, CommandBar(st));
    MessageListCommand(st);
  }), -1);
  EXPECT_EQ(c.s.RowTrimmed(3), ">    7 + Ann Other          TOM GARDNER        Seven                   05 May 87");

  // Another program's rewrite of 12 under its number is read when the area is entered again.
  ListedArea e(false);
  e.s.Keys("<Esc>A0<Enter><End><Esc>");
  ASSERT_EQ(e.s.Run([&](State& st) {
    StartUp(st, 1, nullptr);
    MessageListCommand(st);
    FixtureMessage m;
    m.subject = "Rewritten";
    e.s.WriteFile("MAIL/12.MSG", MessageBytes(m));
    RunCommandKey(st, CommandBar(st));
    MessageListCommand(st);
  }), -1);
  EXPECT_EQ(e.s.RowTrimmed(4).substr(0, 60), ">   12*+ Jim Sender         Tom Gardner        Rewritten    ");

  ListedArea j(true);
  j.s.Keys("<Esc><End><Esc>");
  ASSERT_EQ(j.s.Run([&](State& st) {
    StartUp(st, 1, nullptr);
    MessageListCommand(st);
    jamfix::Message other = jamfix::Echo("Ann Other", "Jim Receiver", "Other", "Text\r");
    jamfix::Message added = jamfix::Echo("Cy Fourth", "All", "Added", "Text\r");
    other.date = added.date = 557744400;
    std::vector<jamfix::Message> messages(12, other);
    messages.push_back(added);
    jamfix::Save(jamfix::Build(messages, 1, 100), j.s.dir + "/NET/mail");  // a counter well past the reader's own updates
    MessageListCommand(st);
  }), -1);
  EXPECT_EQ(j.s.RowTrimmed(8), "     7*  Ann Other          Jim Receiver       Other                   04 Sep 87");
  EXPECT_EQ(j.s.RowTrimmed(14), ">   13*  Cy Fourth          All                Added                   04 Sep 87");
}

}  // namespace
