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

// A chain key reads the area once; what is written after that is found by the next key.
TEST(ReplyChain, WhatIsWrittenAfterAChainKeyIsFound) {
  // The program's own reply to 5, saved after - and +.
  ThreadedArea a;
  a.s.WriteFile("MAIL/3.MSG", MessageBytes(Linked("Ann Other", "Topic", "00000001", "")));
  a.s.WriteFile("MAIL/5.MSG", MessageBytes(Linked("Bob Third", "Re: Topic", "00000002", "00000001")));
  a.s.WriteFile("MAIL/LASTREAD", LastReadBytes(4));
  ASSERT_EQ(a.Session("-+R<Enter><Enter>Thanks^KD+"), -1);
  EXPECT_EQ(a.s.state->msgbase.area.CurrentMessage, 6);
  EXPECT_EQ(a.s.backend.bells, 0);
  // A tosser's reply to 3, written straight into the directory after + found none.
  ThreadedArea b;
  b.s.WriteFile("MAIL/3.MSG", MessageBytes(Linked("Ann Other", "Topic", "00000001", "")));
  b.s.WriteFile("MAIL/LASTREAD", LastReadBytes(2));
  b.s.Keys("++");
  ASSERT_EQ(b.s.Run([&](State& st) {
    StartUp(st, 1, nullptr);
    RunCommandKey(st, CommandBar(st));
    b.s.WriteFile("MAIL/5.MSG", MessageBytes(Linked("Bob Third", "Re: Topic", "00000002", "00000001")));
    RunCommandKey(st, CommandBar(st));
  }), -1);
  EXPECT_EQ(b.s.state->msgbase.area.CurrentMessage, 5);
  EXPECT_EQ(b.s.backend.bells, 1);
}

// MSGID and REPLY after a long run of other control lines: the run crosses the first read of the
// file at several places (a line end split from its LF among them), or runs over several reads.
TEST(ReplyChain, LinksAfterLongLeadingControlLinesAreFound) {
  auto padded = [](FixtureMessage m, const std::string& lead) {
    m.text = lead + m.text;
    return m;
  };
  std::string manyLines;
  for (int i = 0; i < 120; ++i) manyLines += "\x01Via 2:2426/1 @20260101.120000 Tosser 1.0 " + std::string(30, 'x') + "\r\n";
  const std::vector<std::string> leads = {std::string("\x01Via ") + std::string(3899, 'x') + "\r\n",
                                          std::string("\x01Via ") + std::string(3900, 'x') + "\r\n",
                                          std::string("\x01Via ") + std::string(3901, 'x') + "\r\n",
                                          std::string("\x01Via ") + std::string(3900, 'x') + "\r", manyLines};
  for (const std::string& lead : leads) {
    SCOPED_TRACE(lead.size());
    ThreadedArea a;
    a.s.WriteFile("MAIL/3.MSG", MessageBytes(padded(Linked("Ann Other", "Topic", "00000001", ""), lead)));
    a.s.WriteFile("MAIL/5.MSG", MessageBytes(padded(Linked("Bob Third", "Re: Topic", "00000002", "00000001"), lead)));
    a.s.WriteFile("MAIL/LASTREAD", LastReadBytes(4));
    ASSERT_EQ(a.Session("-"), -1);
    EXPECT_EQ(a.s.state->msgbase.area.CurrentMessage, 3);
    EXPECT_EQ(a.s.backend.bells, 0);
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
