// The message list on L: a row a message with its marks, in a *.MSG directory and a JAM base.
#include <gtest/gtest.h>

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

}  // namespace
