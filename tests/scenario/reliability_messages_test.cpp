// Messages that nothing may lose or overwrite: a tosser's high-water mark, damaged files, numbers
// without a file, texts far longer than a screen.
#include <gtest/gtest.h>

#include <string>

#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "scenario/writing_session.h"

namespace {

// A tosser's high-water mark as it writes one into 1.msg: the number it exported up to in the
// reply-to field.
std::string HighWaterMark(int16_t recorded, const char* subject = "HighWater mark") {
  FixtureMessage mark;
  mark.from = "Tosser";
  mark.to = "All";
  mark.subject = subject;
  std::string bytes = MessageBytes(mark);
  msg_fixture::PutNumber(bytes, kHdrReplyTo, static_cast<uint16_t>(recorded));
  return bytes;
}

struct MessagePoint : WritingPoint {
  FixtureMessage Numbered(int n) {
    FixtureMessage m;
    m.subject = "Number " + std::to_string(n);
    m.text = "Text of " + std::to_string(n) + "\r\n";
    return m;
  }
  void PutNumbered(const std::string& dir, std::initializer_list<int> numbers) {
    for (int n : numbers) Put(dir + std::to_string(n) + ".msg", Numbered(n));
  }
  int16_t Shown() const { return s.state->msgbase.area.CurrentMessage; }
};

struct ReliabilityMessages : ::testing::Test, MessagePoint {};

TEST_F(ReliabilityMessages, AHighWaterMarkIsNeitherShownNorCountedNorTouched) {
  for (const char* subject : {"HighWater mark", "high water", "HIGHWATER"}) {
    SCOPED_TRACE(subject);
    MessagePoint p;
    const std::string mark = HighWaterMark(40, subject);
    p.s.WriteFile("ECHO/1.msg", mark);
    p.PutNumbered("ECHO/", {5, 6});
    p.s.WriteFile("ECHO/LASTREAD", LastReadBytes(0));
    ASSERT_EQ(p.Start(), -1);
    ASSERT_EQ(p.Continue("A1<Enter>PP"), -1);  // back past the lowest message: stays on 5
    EXPECT_EQ(p.Shown(), 5);
    EXPECT_EQ(p.s.state->msgbase.area.MessageCount, 2);
    EXPECT_NE(p.s.RowTrimmed(25).find("[2:"), std::string::npos) << p.s.RowTrimmed(25);
    // Kill the lowest and Move the other out: the mark is never current, so never killed.
    ASSERT_EQ(p.Continue("Ky"), -1);
    EXPECT_EQ(p.Shown(), 6);
    ASSERT_EQ(p.Continue("M2<Enter>"), -1);
    EXPECT_EQ(p.File("ECHO/1.msg"), mark);
    EXPECT_FALSE(p.s.Exists("ECHO/6.msg"));
    EXPECT_TRUE(p.s.Exists("OTHER/2.msg"));
  }
}

// A tosser exports only above the number its mark records, even when the messages up there were
// killed since: a new message goes above it.
TEST_F(ReliabilityMessages, NewMessagesAreNumberedAboveTheMarkAndNeverOne) {
  s.WriteFile("ECHO/1.msg", HighWaterMark(40));
  PutNumbered("ECHO/", {35});
  ASSERT_EQ(Session("A1<Enter>EAll<Enter>Hello<Enter><Enter>Hi^KD"), 0);
  EXPECT_TRUE(s.Exists("ECHO/41.msg"));
  EXPECT_EQ(File("ECHO/1.msg"), HighWaterMark(40));

  // Into an area holding the mark alone, Move numbers the same way.
  MessagePoint p;
  p.s.WriteFile("OTHER/1.msg", HighWaterMark(3));
  p.PutNumbered("MAIL/", {7});
  ASSERT_EQ(p.Session("M2<Enter>"), 0);
  EXPECT_TRUE(p.s.Exists("OTHER/4.msg"));
  EXPECT_EQ(p.File("OTHER/1.msg"), HighWaterMark(3));
}

// A 1.MSG that is a message (no high-water subject) is read like any other.
TEST_F(ReliabilityMessages, AnOrdinaryFirstMessageIsAMessage) {
  PutNumbered("MAIL/", {1, 2});
  s.WriteFile("MAIL/LASTREAD", LastReadBytes(0));
  ASSERT_EQ(Start(), -1);
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(s.RowTrimmed(5), "Subj: Number 1");
}

// Damaged files are shown as such and passed by; only Kill writes to one (by removing it).
TEST_F(ReliabilityMessages, DamagedFilesAreShownAndPassedAndCanBeKilled) {
  PutNumbered("MAIL/", {2, 5});
  s.WriteFile("MAIL/3.MSG", "");
  s.WriteFile("MAIL/4.MSG", std::string(50, 'x'));
  s.WriteFile("MAIL/LASTREAD", LastReadBytes(3));  // pointing at the damaged one
  ASSERT_EQ(Start(), -1);
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(s.RowTrimmed(1), "Message #3, damaged");
  EXPECT_EQ(s.RowTrimmed(3), "Size: 0 bytes, shorter than a message header (190)");
  ASSERT_EQ(Continue("N"), -1);
  EXPECT_EQ(s.RowTrimmed(2), "File: MAIL/4.MSG");
  ASSERT_EQ(Continue("RC>FM"), -1);  // nothing to reply to, change, quote, forward or move
  EXPECT_EQ(File("MAIL/4.MSG"), std::string(50, 'x'));
  ASSERT_EQ(Continue("N"), -1);
  EXPECT_EQ(s.RowTrimmed(5), "Subj: Number 5");
  ASSERT_EQ(Continue("PPP"), -1);
  EXPECT_EQ(Shown(), 2);
  ASSERT_EQ(Continue("NKy"), -1);
  EXPECT_FALSE(s.Exists("MAIL/3.MSG"));
  EXPECT_EQ(File("MAIL/4.MSG"), std::string(50, 'x'));
  EXPECT_EQ(Continue("5<Enter>"), -1);
  EXPECT_EQ(s.RowTrimmed(5), "Subj: Number 5");
}

TEST_F(ReliabilityMessages, AShortLastReadCountsAsNothingReadAndIsReplaced) {
  PutNumbered("MAIL/", {2, 5});
  for (const char* bytes : {"", "\x05"}) {
    s.WriteFile("MAIL/LASTREAD", bytes);
    ASSERT_EQ(Session(""), 0);
    EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(2));
  }
}

// Goto a number without a file: the trouble line alone, nothing of the message shown before, and
// LASTREAD where it was. A number a tosser wrote since the scan is found.
TEST_F(ReliabilityMessages, GotoANumberWithoutAFileShowsOnlyTheTrouble) {
  PutNumbered("MAIL/", {1, 2, 3, 5, 6, 8});
  s.WriteFile("MAIL/LASTREAD", LastReadBytes(6));
  ASSERT_EQ(Start(), -1);
  ASSERT_EQ(Continue("7<Enter>"), -1);
  EXPECT_EQ(Shown(), 7);
  EXPECT_EQ(s.RowTrimmed(1), "Trouble with #7 MAIL/7.MSG");
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(s.RowTrimmed(row), "") << row;
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(6));
  Put("MAIL/9.msg", Numbered(9));  // a tosser at work
  ASSERT_EQ(Continue("9<Enter>"), -1);
  EXPECT_EQ(Shown(), 9);
  EXPECT_EQ(s.RowTrimmed(5), "Subj: Number 9");
}

// A 60 KB message: read to its last page, quoted, changed without a change, forwarded, all whole
// (once the reader stopped after 8 KB and Change saved those 8 KB back).
TEST_F(ReliabilityMessages, ALongMessageIsReadQuotedChangedAndForwardedWhole) {
  std::string text;
  for (int line = 1; text.size() < 60000; ++line) text += "Line " + std::to_string(line) + " of a long message\r\n";
  const std::string lastLine = text.substr(text.rfind("Line ", text.size() - 3));
  FixtureMessage big = Numbered(7);
  big.text = text;
  Put("MAIL/7.MSG", big);
  ASSERT_EQ(Start(), -1);
  std::string pages;
  for (int i = 0; i < 200; ++i) pages += "D";
  ASSERT_EQ(Continue(pages), -1);
  EXPECT_NE(s.ScreenText().find(lastLine.substr(0, lastLine.size() - 2)), std::string::npos);

  ASSERT_EQ(Continue("C<Enter>^KD"), -1);
  EXPECT_EQ(File("MAIL/7.MSG").substr(kHeaderSize), text + '\0');

  ASSERT_EQ(Continue("7<Enter>>" "<Enter><Enter>^KD"), -1);
  const std::string quote = File("MAIL/8.MSG");
  EXPECT_NE(quote.find(" > " + lastLine), std::string::npos);

  ASSERT_EQ(Continue("7<Enter>FAnn Other<Enter>5<Enter>Fwd<Enter><Enter>Y"), -1);
  const std::string forward = File("MAIL/9.MSG");
  EXPECT_TRUE(forward.ends_with(text + '\0'));
}

// The editor holds what memory allows: a change it cannot load whole says so and writes nothing.
TEST_F(ReliabilityMessages, AChangeThatCannotBeLoadedWholeLeavesTheMessageAlone) {
  FixtureMessage big = Numbered(7);
  for (int line = 1; big.text.size() < 60000; ++line) big.text += "Line " + std::to_string(line) + "\r\n";
  Put("MAIL/7.MSG", big);
  ASSERT_EQ(Start(), -1);
  const std::string before = File("MAIL/7.MSG");
  s.host.memoryBudget = s.host.memoryInUse + 64 * 1024;
  ASSERT_EQ(Continue("C<Enter><Esc>"), -1);
  EXPECT_EQ(File("MAIL/7.MSG").substr(kHeaderSize), before.substr(kHeaderSize));  // shown again: counted
  EXPECT_FALSE(s.state->compose.saved);
}

// A stored text beyond the ceiling is shown as far as it goes, and Change, a quote or a forward,
// which would save it cut, are refused; Move copies it whole.
TEST_F(ReliabilityMessages, ATextBeyondTheCeilingIsNeverSavedCut) {
  s.WriteFile("KORVAERR.MSG", "042 Message text longer than 1048576 bytes\r\n");
  FixtureMessage huge = Numbered(7);
  huge.text = std::string(kMaxMessageText + 1000, 'y');
  Put("MAIL/7.MSG", huge);
  ASSERT_EQ(Start(), -1);
  EXPECT_TRUE(s.state->msgbase.textCut);
  const std::string stored = File("MAIL/7.MSG");
  for (const char* command : {"C", ">", "F"}) {
    const int bells = s.backend.bells;
    ASSERT_EQ(Continue(std::string(command) + "Y"), -1) << "the notice waits for a key";
    EXPECT_EQ(s.backend.bells, bells + 1) << command;
    EXPECT_TRUE(File("MAIL/7.MSG").substr(kHeaderSize) == stored.substr(kHeaderSize)) << command;
    EXPECT_FALSE(s.Exists("MAIL/8.msg") || s.Exists("MAIL/8.MSG")) << command;
  }
  ASSERT_EQ(Continue("M1<Enter>"), -1);
  EXPECT_TRUE(File("ECHO/2.msg").substr(kHeaderSize) == stored.substr(kHeaderSize));
}

}  // namespace
