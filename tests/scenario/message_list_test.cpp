// The message list on L: a row a message with its marks, in a *.MSG directory and a JAM base.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "app/command_bar.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "console/console.h"
#include "msgbase/message_area.h"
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
  // Start-up, the list, `between` (another program's work, a command), and the list again.
  int ListTwice(const std::string& keys, const std::function<void(State&)>& between) {
    s.Keys(keys);
    return s.Run([&](State& st) {
      StartUp(st, 1, nullptr);
      MessageListCommand(st);
      between(st);
      MessageListCommand(st);
    });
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

// Shorter than a header; killed in the index, marked deleted, or with a text past the end of
// .jdt: not listed.
TEST(MessageList, LeavesOutWhatItCannotShow) {
  ListedArea d(false);
  d.s.WriteFile("MAIL/9.MSG", "too short");
  ASSERT_EQ(d.List("<Esc>"), -1);
  EXPECT_EQ(d.s.RowTrimmed(4).substr(0, 6), "    12");
  EXPECT_EQ(d.s.RowTrimmed(5), "");

  ListedArea a(true);
  jamfix::Message kept = jamfix::Echo("Ann Other", "All", "Kept", "Text\r");
  kept.date = 557744400;
  jamfix::Message killed = kept, deleted = kept, cut = kept;
  killed.killedInIndex = true;
  deleted.attributes |= 0x80000000u;
  jamfix::Base base = jamfix::Build({kept, killed, deleted, kept, cut});
  base.jdt.resize(base.jdt.size() - 2);  // the last text runs past the end
  jamfix::Save(base, a.s.dir + "/NET/mail");
  ASSERT_EQ(a.List("<Esc>"), -1);
  EXPECT_EQ(a.s.RowTrimmed(2), ">    1   Ann Other          All                Kept                    04 Sep 87");
  EXPECT_EQ(a.s.RowTrimmed(3), "     4*  Ann Other          All                Kept                    04 Sep 87");
  EXPECT_EQ(a.s.RowTrimmed(4), "");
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
// message, removal and rewrite, the program's own kill and change, and a JAM base that a tosser
// added to.
TEST(MessageList, ShowsWhatChangedSinceItWasLastShown) {
  auto rewrite = [](ListedArea& area, const char* path, const char* subject) {
    FixtureMessage m;
    m.subject = subject;
    area.s.WriteFile(path, MessageBytes(m));
  };
  auto commandKey = [](State& st) { RunCommandKey(st, CommandBar(st)); };

  ListedArea a(false);  // on 7: a kill
  ASSERT_EQ(a.ListTwice("<Esc>Ky<Esc>", [&](State& st) {
    rewrite(a, "MAIL/9.MSG", "Tossed");
    std::remove("MAIL/3.MSG");
    commandKey(st);
  }), -1);
  EXPECT_FALSE(a.s.Exists("MAIL/7.MSG"));
  EXPECT_EQ(a.s.RowTrimmed(2).substr(0, 40), ">    9 + Jim Sender         Tom Gardner ");  // shown after the kill
  EXPECT_EQ(a.s.RowTrimmed(3).substr(0, 6), "    12");
  EXPECT_EQ(a.s.RowTrimmed(4), "");

  ListedArea c(false);  // the program's own change of 7 in place gives it a new date
  ASSERT_EQ(c.ListTwice("<Esc>C<Enter>New ^KD<Esc>", commandKey), -1);
  EXPECT_EQ(c.s.RowTrimmed(3), ">    7 + Ann Other          TOM GARDNER        Seven                   05 May 87");

  ListedArea e(false);  // another program's rewrite of 12 is read when the area is entered again
  ASSERT_EQ(e.ListTwice("<Esc>A0<Enter><End><Esc>", [&](State& st) {
    rewrite(e, "MAIL/12.MSG", "Rewritten");
    commandKey(st);
  }), -1);
  EXPECT_EQ(e.s.RowTrimmed(4).substr(0, 60), ">   12*+ Jim Sender         Tom Gardner        Rewritten    ");

  ListedArea j(true);
  ASSERT_EQ(j.ListTwice("<Esc><End><Esc>", [&](State& st) {
    jamfix::Message other = jamfix::Echo("Ann Other", "Jim Receiver", "Other", "Text\r");
    jamfix::Message added = jamfix::Echo("Cy Fourth", "All", "Added", "Text\r");
    other.date = added.date = 557744400;
    std::vector<jamfix::Message> messages(12, other);
    messages.push_back(added);
    // A tosser raises the counter past the reader's own updates; the reader then counts a showing.
    jamfix::Save(jamfix::Build(messages, 1, 100), j.s.dir + "/NET/mail");
    MarkRead(st, 1);
  }), -1);
  EXPECT_EQ(j.s.RowTrimmed(8), "     7*  Ann Other          Jim Receiver       Other                   04 Sep 87");
  EXPECT_EQ(j.s.RowTrimmed(14), ">   13*  Cy Fourth          All                Added                   04 Sep 87");
}

}  // namespace
