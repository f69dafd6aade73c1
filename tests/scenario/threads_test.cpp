// Reply chains on - and +, and the thread tree on T, from MSGID/REPLY lines and stored reply links.
#include <gtest/gtest.h>

#include "app/command_bar.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "reader/threads.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"
#include "unit/jam_fixture.h"

namespace {

FixtureMessage Linked(const std::string& from, const std::string& subject, const std::string& msgid,
                      const std::string& reply) {
  FixtureMessage m;
  m.from = from;
  m.subject = subject;
  m.text = "\x01MSGID: 2:2426/1 " + msgid + "\r\n" + (reply.empty() ? "" : "\x01REPLY: 2:2426/1 " + reply + "\r\n") + "Hi\r\n";
  return m;
}

struct ThreadedArea {
  Scenario s;
  ThreadedArea() { s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "MAIL/", "POINT ADDRESS 2:2426/100.7\r\n")); }
  int Session(const std::string& keys) {
    s.Keys(keys + "q");
    return s.Run([](State& st) {
      StartUp(st, 1, nullptr);
      for (uint8_t key = CommandBar(st); key != 'q'; key = CommandBar(st)) RunCommandKey(st, key);
    });
  }
};

// 3 starts it, 5 (as a tosser stored it) replies to 3, and the program's own reply to 5 becomes 6.
TEST(ReplyChain, MinusAndPlusFollowTheChainAcrossThreeMessages) {
  struct Case {
    const char* keys;  // after the reply to 5 was saved, on message 5
    int current;
    int bells;
  } cases[] = {
      {"+", 6, 0}, {"-", 3, 0}, {"--", 3, 1}, {"-++", 6, 0}, {"++", 6, 1}, {"+-", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ThreadedArea a;
    a.s.WriteFile("MAIL/3.MSG", MessageBytes(Linked("Ann Other", "Topic", "00000001", "")));
    a.s.WriteFile("MAIL/5.MSG", MessageBytes(Linked("Bob Third", "Re: Topic", "00000002", "00000001")));
    a.s.WriteFile("MAIL/LASTREAD", LastReadBytes(4));
    ASSERT_EQ(a.Session(std::string("R<Enter><Enter>Thanks^KD") + c.keys), -1);
    ASSERT_TRUE(a.s.Exists("MAIL/6.MSG"));
    EXPECT_EQ(a.s.state->msgbase.area.CurrentMessage, c.current);
    EXPECT_EQ(a.s.backend.bells, c.bells);
  }
}

TEST(ReplyChain, JamReplyLinksAreFollowed) {
  ThreadedArea a;
  a.s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "JAM:NET/mail"));
  a.s.MakeDir("NET");
  jamfix::Message first = jamfix::Echo("Ann Other", "All", "Topic", "One\r");
  jamfix::Message second = jamfix::Echo("Bob Third", "Ann Other", "Re: Topic", "Two\r");
  first.reply1st = 2;
  second.replyTo = 1;
  jamfix::Save(jamfix::Build({first, second}), a.s.dir + "/NET/mail");
  ASSERT_EQ(a.Session("+"), -1);
  EXPECT_EQ(a.s.state->msgbase.area.CurrentMessage, 2);
  ASSERT_EQ(a.Session("-"), -1);
  EXPECT_EQ(a.s.state->msgbase.area.CurrentMessage, 1);
}

// 3 replies to a message the area no longer holds; 5 and 7 reply to 3, 9 to 5.
TEST(Thread, AMissingParentLeavesTheOldestFoundAtTheRoot) {
  ThreadedArea a;
  a.s.WriteFile("MAIL/3.MSG", MessageBytes(Linked("Ann Other", "Re: Gone", "00000003", "000000ff")));
  a.s.WriteFile("MAIL/5.MSG", MessageBytes(Linked("Bob Third", "Re: Gone", "00000005", "00000003")));
  a.s.WriteFile("MAIL/7.MSG", MessageBytes(Linked("Cy Fourth", "Re: Gone again", "00000007", "00000003")));
  a.s.WriteFile("MAIL/9.MSG", MessageBytes(Linked("Ann Other", "Re: Gone", "00000009", "00000005")));
  a.s.WriteFile("MAIL/8.MSG", MessageBytes(Linked("Dee Else", "Other talk", "00000008", "")));
  a.s.WriteFile("MAIL/LASTREAD", LastReadBytes(6));  // start-up shows 7
  a.s.Keys("<Esc>");
  ASSERT_EQ(a.s.Run([](State& st) {
    StartUp(st, 1, nullptr);
    ThreadCommand(st);
  }), -1);
  EXPECT_EQ(a.s.RowTrimmed(2).substr(0, 20), " Ann Other: Re: Gone");
  EXPECT_EQ(a.s.RowTrimmed(3).substr(0, 22), "   Bob Third: Re: Gone");
  EXPECT_EQ(a.s.RowTrimmed(4).substr(0, 24), "     Ann Other: Re: Gone");
  EXPECT_EQ(a.s.RowTrimmed(5).substr(0, 28), ">  Cy Fourth: Re: Gone again");
  EXPECT_EQ(a.s.RowTrimmed(6), "");  // 8 is another thread
  // Enter reads the one under the cursor.
  ThreadedArea b;
  for (int n : {3, 5, 7, 9, 8}) b.s.WriteFile("MAIL/" + std::to_string(n) + ".MSG", a.s.ReadFile("MAIL/" + std::to_string(n) + ".MSG"));
  b.s.WriteFile("MAIL/LASTREAD", LastReadBytes(6));
  ASSERT_EQ(b.Session("T<Up><Enter>"), -1);
  EXPECT_EQ(b.s.state->msgbase.area.CurrentMessage, 9);
}

}  // namespace
