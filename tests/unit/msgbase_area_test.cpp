// The area directory: scanning, LASTREAD, reading and marking message files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "msgbase/message_area.h"
#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "reader/area_entry.h"
#include "reader/display.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"

namespace {

// The scan as the commands run it: a failure ends the program with its report.
void ScanAreaOrEnd(State& state) { EndOnAreaProblem(state, ScanArea(state)); }

// gtest builds a new fixture for each test, so no files or state carry over. state is a reference
// into s, so s must be declared first. MAIL starts out empty and nothing has been scanned yet: a
// test writes its own files and then calls ScanArea or EnterArea, or sets the area's numbers by
// hand.
struct MsgbaseArea : ::testing::Test {
  Scenario s;
  State& state = *s.state;

  MsgbaseArea() {
    state.config.settings.UserName = "Tom Gardner";
    state.config.AreaTable[0] = AreaEntry{"Mailarea", "MAIL/"};
    SelectArea(state, 0);
    s.MakeDir("MAIL");
  }
  void Message(const std::string& name, const FixtureMessage& m = {}) { s.WriteFile("MAIL/" + name, MessageBytes(m)); }
  // Gives -1 when the body returns normally and the exit code when it ends the program, so a
  // comparison with -1 means "came back".
  int Call(const std::function<void(State&)>& body) { return s.Run(body); }
  // Sorted because directory_iterator promises no order. Every entry is listed, so a leftover
  // temporary or a second spelling of a name shows up in the comparison.
  std::vector<std::string> DirectoryNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(s.dir + "/MAIL"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A message's number is the run of digits its name starts with, in either case of the extension:
// 0012abc.MSG is another 12. So 3, 7, 12 and 12 set the marks to 3 and 12, while all five files
// are counted.
TEST_F(MsgbaseArea, ScanCountsMessageFilesOfEveryKindOfName) {
  for (const char* name : {"3.MSG", "7.msg", "12.MSG", "99999.MSG", "0012abc.MSG"}) Message(name);
  s.MakeDir("MAIL/5.MSG");  // a directory is no message
  s.WriteFile("MAIL/notes.txt", "x");
  ASSERT_EQ(Call(ScanArea), -1);
  // A reference, so after the second scan below it shows the new counts.
  const MsgbaseState& b = state.msgbase;
  EXPECT_EQ(b.area.MessageCount, 5);  // 99999 is counted but takes no part in the numbering
  EXPECT_EQ(b.area.LowMessage, 3);
  EXPECT_EQ(b.area.HighMessage, 12);

  Message("README.MSG");  // no leading digit: message 0
  ASSERT_EQ(Call(ScanArea), -1);
  EXPECT_EQ(b.area.MessageCount, 6);
  EXPECT_EQ(b.area.LowMessage, 0);
}

// The low mark stops at 32000 when no file number lies below it: with 32100 and 32200 it is 32000,
// a number without a file, while the high mark is the real 32200.
TEST_F(MsgbaseArea, NumbersAllAbove32000KeepTheLowMark) {
  Message("32100.MSG");
  Message("32200.MSG");
  ASSERT_EQ(Call(ScanArea), -1);
  EXPECT_EQ(state.msgbase.area.LowMessage, 32000);
  EXPECT_EQ(state.msgbase.area.HighMessage, 32200);
}

// With no messages the high mark is 0, and the stored 17 is brought down to it in memory. The file
// keeps its 17.
TEST_F(MsgbaseArea, EmptyAreaIsAllZeroAndGetsALastReadOfZero) {
  s.WriteFile("MAIL/LASTREAD", LastReadBytes(17));
  ASSERT_EQ(Call(ScanArea), -1);
  const MsgbaseState& b = state.msgbase;
  EXPECT_EQ(std::vector<int>({b.area.MessageCount, b.area.LowMessage, b.area.HighMessage, b.area.LastRead}),
            std::vector<int>({0, 0, 0, 0}));
  EXPECT_EQ(s.ReadFile("MAIL/LASTREAD"), LastReadBytes(17));  // read, not rewritten
}

TEST_F(MsgbaseArea, LastReadFileRules) {
  struct Case {
    const char* name;     // the file as a tool left it; nullptr: none
    std::string bytes;
    int exitCode;         // -1: the scan returns
    int16_t lastRead;
  } cases[] = {
      {nullptr, "", -1, 0},
      {"LASTREAD", LastReadBytes(7), -1, 7},
      {"lastread", LastReadBytes(7), -1, 7},
      {"LASTREAD", LastReadBytes(40), -1, 12},           // above HighMessage
      {"LASTREAD", LastReadBytes(3) + "junk", -1, 3},    // the first two bytes count
      {"LASTREAD", std::string(1, '\x05'), -1, 0},        // too short (a crash): nothing read yet
      {"LASTREAD", "", -1, 0},
  };
  // A Scenario of its own for each case, because a scan without a LASTREAD creates one, which the
  // next case would then find. Messages 3 and 12 give a high mark of 12, so a stored 40 comes back
  // as 12 while 7 and 3 stay.
  for (const Case& c : cases) {
    Scenario fresh;
    fresh.MakeDir("MAIL");
    fresh.WriteFile("MAIL/3.MSG", MessageBytes({}));
    fresh.WriteFile("MAIL/12.MSG", MessageBytes({}));
    if (c.name) fresh.WriteFile(std::string("MAIL/") + c.name, c.bytes);
    State& st = *fresh.state;
    // Set directly instead of through SelectArea, since this Scenario doesn't go through the
    // fixture's constructor.
    st.msgbase.area.MailDirectory = "MAIL/";
    const int code = fresh.Run(ScanAreaOrEnd);
    SCOPED_TRACE(c.name ? c.name : "(none)");
    EXPECT_EQ(code, c.exitCode);
    if (code == 1) {
      EXPECT_NE(fresh.ScreenText().find("I/O error 99"), std::string::npos) << fresh.ScreenText();
      EXPECT_NE(fresh.ScreenText().find("Program aborted"), std::string::npos);
      continue;
    }
    EXPECT_EQ(st.msgbase.area.LastRead, c.lastRead);
    // Without a file the scan writes one holding 0. An existing file is read back under the
    // spelling it was made with, so a rewrite or a change of its bytes would show.
    if (!c.name) EXPECT_EQ(fresh.ReadFile("MAIL/LASTREAD"), LastReadBytes(0));
    else EXPECT_EQ(fresh.ReadFile(std::string("MAIL/") + c.name), c.bytes);  // never rewritten by a scan
  }
}

TEST_F(MsgbaseArea, AreaWithoutAUsableDirectoryEndsWithTheMailareaLines) {
  // Two ways to fail: a name that doesn't exist and a name that belongs to a plain file. Both must
  // give the same report and exit code 1.
  for (const char* directory : {"NOSUCH/", "AFILE/"}) {
    Scenario fresh;
    fresh.WriteFile("AFILE", "not a directory");
    fresh.state->msgbase.area.MailDirectory = directory;
    EXPECT_EQ(fresh.Run(ScanAreaOrEnd), 1) << directory;  // an I/O error, not success
    EXPECT_EQ(fresh.RowTrimmed(1), "Mailarea problem with " + std::string(directory) + ". Is your directory definition");
    EXPECT_EQ(fresh.RowTrimmed(2), "in KORVANES configfile or  KORVANE.ARE okay ?");
    EXPECT_EQ(fresh.RowTrimmed(3), "Check the directory specification......");
    EXPECT_EQ(fresh.backend.bells, 1);
  }
}

TEST_F(MsgbaseArea, LastReadIsReplacedWholeOrNotAtAll) {
  s.WriteFile("MAIL/lastread", LastReadBytes(3));
  // 300 is 0x012C, so both bytes of the stored word matter; a save that wrote a single byte would
  // not pass.
  state.msgbase.area.LastRead = 300;
  ASSERT_EQ(SaveLastRead(state), kFileOk);
  EXPECT_EQ(s.ReadFile("MAIL/lastread"), LastReadBytes(300));
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"lastread"});  // no second file, no temp left

  ArmFault(s.host, FaultKind::Rename, 1, kFileDiskWriteError);  // the disk fails mid-replace
  state.msgbase.area.LastRead = 301;
  // The error reaches the caller and the file still holds 300, which requires the new bytes to be
  // complete elsewhere before the rename puts them in place. LastRead in memory stays at 301, so
  // after a failed save memory and disk differ.
  EXPECT_EQ(SaveLastRead(state), kFileDiskWriteError);
  EXPECT_EQ(s.ReadFile("MAIL/lastread"), LastReadBytes(300));
}

TEST_F(MsgbaseArea, ReadMessageTakesTheWholeTextUpToItsNul) {
  FixtureMessage m;
  m.text = "Hello";
  // Stored as 1.msg, though the program builds upper-case names such as MAIL/9.MSG, so the read
  // has to find the file whatever its case.
  s.WriteFile("MAIL/1.msg", MessageBytes(m) + "trailing junk");
  FixtureMessage big;
  big.text = std::string(9000, 'x');
  Message("2.MSG", big);
  FixtureMessage bare;
  bare.endWithNul = false;
  Message("3.MSG", bare);

  state.msgbase.area.CurrentMessage = 1;
  // A long text left in the buffer beforehand. If the read did not replace it whole, Z characters
  // would follow the five letters; the expected size of 6 is "Hello" and its NUL.
  SetMessageText(state.msgbase, std::string(20000, 'Z'));
  ASSERT_EQ(Call([](State& st) {
    AnnounceReading(st);
    ReadMessage(st);
  }), -1);
  EXPECT_EQ(state.msgbase.current.fromName, "Jim Sender");
  EXPECT_EQ(MessageTextView(state.msgbase), "Hello");
  EXPECT_EQ(state.msgbase.MessageText.size(), 6u);  // nothing after the NUL is kept
  EXPECT_EQ(s.RowTrimmed(25), "Reading message........");

  state.msgbase.area.CurrentMessage = 2;
  ASSERT_EQ(Call(ReadMessage), -1);
  EXPECT_EQ(MessageTextView(state.msgbase), big.text);  // held whole, not cut at 8 KB

  state.msgbase.area.CurrentMessage = 3;  // ends right after its header
  ASSERT_EQ(Call(ReadMessage), -1);
  // No text bytes were stored, yet the buffer still has a NUL to look at, so code that reads up to
  // the NUL finds an empty text.
  EXPECT_EQ(state.msgbase.MessageText[0], 0);
}

// A number without a file holds nothing of the message read before it.
TEST_F(MsgbaseArea, ReadMessageOfAMissingFileHoldsNothingOfAnother) {
  // Read first so that the current message holds a sender. Without it, the empty fields expected
  // for number 9 would prove nothing.
  Message("7.MSG");
  state.msgbase.area.CurrentMessage = 7;
  ASSERT_EQ(Call(ReadMessage), -1);
  state.msgbase.area.CurrentMessage = 9;
  // No scan has run, so the count is set by hand; with a count of 0 the area would be reported as
  // having no messages.
  state.msgbase.area.MessageCount = 1;
  ASSERT_EQ(Call(ShowCurrent), -1);
  EXPECT_EQ(s.RowTrimmed(1), "Trouble with #9 MAIL/9.MSG");
  EXPECT_EQ(state.msgbase.shown, ShownFile::Missing);
  EXPECT_EQ(state.msgbase.current.fromName, "");
  EXPECT_EQ(MessageTextView(state.msgbase), "");
}

// A file shorter than its header is shown as damaged, never written to, and stops nothing.
TEST_F(MsgbaseArea, FileShorterThanItsHeaderIsShownAsDamaged) {
  // No bytes at all, some bytes, and 189, one less than the 190 of a whole header.
  for (size_t size : {0, 50, kHeaderSize - 1}) {
    SCOPED_TRACE(size);
    s.WriteFile("MAIL/4.MSG", std::string(size, 'a'));
    state.msgbase.area.CurrentMessage = 4;
    state.msgbase.area.MessageCount = 1;
    EXPECT_EQ(Call(ShowCurrent), -1);
    EXPECT_EQ(state.msgbase.shown, ShownFile::Damaged);
    EXPECT_EQ(s.RowTrimmed(1), "Message #4, damaged");
    EXPECT_EQ(s.RowTrimmed(2), "File: MAIL/4.MSG");
    EXPECT_EQ(s.RowTrimmed(3), "Size: " + std::to_string(size) + " bytes, shorter than a message header (190)");
    EXPECT_EQ(s.RowTrimmed(7), "");
    // Marking a damaged file reports success although nothing is written, so a caller can't tell
    // from the result that the mark was left out.
    EXPECT_EQ(MarkRead(state, 4), kFileOk);
    EXPECT_EQ(s.ReadFile("MAIL/4.MSG"), std::string(size, 'a'));
  }
}

TEST_F(MsgbaseArea, MarkReadCountsAndSetsTheReceivedBitInPlace) {
  FixtureMessage m;
  // The name differs from the configured Tom Gardner in case alone, which still counts as the
  // user's own message. That sets bit 0x0004: 0x0101 becomes 0x0105, with the other bits kept.
  m.to = "TOM gardner";
  m.timesRead = 2;
  m.attributes = 0x0101;
  m.text = "Body\r\n";
  s.WriteFile("MAIL/5.msg", MessageBytes(m));
  const std::string before = s.ReadFile("MAIL/5.msg");

  // MarkRead compares the user name with this field, not with the name stored in the file, so the
  // field must be filled before the call.
  state.msgbase.fields.ToName = m.to;
  ASSERT_EQ(Call([](State& st) { MarkRead(st, 5); }), -1);
  std::string after = s.ReadFile("MAIL/5.msg");
  EXPECT_EQ(StoredNumber(after, kHdrTimesRead), 3);
  EXPECT_EQ(StoredNumber(after, kHdrAttributes), 0x0105);
  // The two changed words are put back to their old values, so one comparison covers all the
  // remaining bytes.
  after.replace(kHdrTimesRead, 2, before, kHdrTimesRead, 2);
  after.replace(kHdrAttributes, 2, before, kHdrAttributes, 2);
  EXPECT_EQ(after, before);  // nothing else changed
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"5.msg"});

  // Mail for somebody else: the read counter still goes up, but the received bit stays clear.
  state.msgbase.fields.ToName = "Someone Else";
  s.WriteFile("MAIL/6.MSG", MessageBytes({}));
  ASSERT_EQ(Call([](State& st) { MarkRead(st, 6); }), -1);
  EXPECT_EQ(StoredNumber(s.ReadFile("MAIL/6.MSG"), kHdrAttributes), 0);
  EXPECT_EQ(StoredNumber(s.ReadFile("MAIL/6.MSG"), kHdrTimesRead), 1);

  ASSERT_EQ(Call([](State& st) { MarkRead(st, 8); }), -1);  // missing: nothing happens
  EXPECT_FALSE(s.Exists("MAIL/8.MSG"));
}

TEST_F(MsgbaseArea, TimesReadWrapsAroundAt16Bits) {
  FixtureMessage m;
  // The largest signed 16-bit value. One more read gives -32768 in the file; the counter neither
  // stops at the top nor spills into the next field.
  m.timesRead = 32767;
  Message("1.MSG", m);
  ASSERT_EQ(Call([](State& st) { MarkRead(st, 1); }), -1);
  EXPECT_EQ(StoredNumber(s.ReadFile("MAIL/1.MSG"), kHdrTimesRead), -32768);
}

TEST_F(MsgbaseArea, MovesSkipGapsAndStopAtTheEnds) {
  for (const char* name : {"3.MSG", "7.msg", "12.MSG"}) Message(name);
  // Entering lands on the first message above LastRead: 5 has no file, so the current message
  // becomes 7.
  s.WriteFile("MAIL/LASTREAD", LastReadBytes(5));
  ASSERT_EQ(Call(EnterArea), -1);
  MsgbaseState& b = state.msgbase;
  EXPECT_EQ(b.area.CurrentMessage, 7);
  struct Step {
    void (*move)(State&);
    int16_t expected;
  } steps[] = {{PreviousMessage, 3}, {PreviousMessage, 3}, {NextMessage, 7},
               {NextMessage, 12},    {NextMessage, 12},    {PreviousMessage, 7}};
  for (const Step& step : steps) {
    ASSERT_EQ(Call(step.move), -1);
    EXPECT_EQ(b.area.CurrentMessage, step.expected);
  }
  // The last step was backwards, and it leaves the direction flag cleared.
  EXPECT_FALSE(b.MovedForward);

  struct Goto {
    // A typed number is limited to the range from 3 to 12 but not checked for a file: 100 becomes
    // 12, -5 becomes 3, and 9 is kept.
    int16_t typed, current;
  } gotos[] = {{100, 12}, {1, 3}, {9, 9}, {0, 3}, {-5, 3}};
  for (const Goto& g : gotos) {
    GotoMessage(state, g.typed);
    EXPECT_EQ(b.area.CurrentMessage, g.current) << g.typed;
  }
  b.area.CurrentMessage = 9;  // a number without a file: the moves start from it
  ASSERT_EQ(Call(NextMessage), -1);
  EXPECT_EQ(b.area.CurrentMessage, 12);
}

// README.MSG is message 0, and without a LASTREAD the last read number is 0 too, so entering goes
// past it to 3. Going back must still reach 0 as a real message.
TEST_F(MsgbaseArea, PreviousBelowTheLowestRealMessageEndsOnReadmeZero) {
  for (const char* name : {"README.MSG", "3.MSG"}) Message(name);
  ASSERT_EQ(Call(EnterArea), -1);
  EXPECT_EQ(state.msgbase.area.CurrentMessage, 3);
  ASSERT_EQ(Call(PreviousMessage), -1);
  EXPECT_EQ(state.msgbase.area.CurrentMessage, 0);
}

// The second call starts from what EnterArea left behind, so a move in an empty area must leave a
// state that ShowCurrent can still report.
TEST_F(MsgbaseArea, MovesInAnEmptyAreaOnlySaySo) {
  // As the main loop runs them: the move, then the current message shown.
  ASSERT_EQ(Call([](State& st) {
    EnterArea(st);
    ShowCurrent(st);
  }), -1);
  EXPECT_EQ(s.RowTrimmed(1), "NO MESSAGES in Mailarea !");
  ASSERT_EQ(Call([](State& st) {
    PreviousMessage(st);
    ShowCurrent(st);
  }), -1);
  EXPECT_EQ(s.RowTrimmed(1), "NO MESSAGES in Mailarea !");
}

}  // namespace
