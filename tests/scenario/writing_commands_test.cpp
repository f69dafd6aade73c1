// The message commands in whole sessions: the files Enter, Reply, Change, Forward, Kill and Move
// leave behind, byte for byte, and the counters and LASTREAD after the removals.
#include <gtest/gtest.h>

#include <cstdio>

#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"
#include "reader/message_commands.h"
#include "scenario/writing_session.h"

namespace {

// The message shown at start-up in the net mail area: 7, from a point of 512/3.
FixtureMessage Shown() {
  // The header has no room for a point number, so the sender's point 7 stands in the FMPT line of
  // the text. The text has no line end of its own, which is why saved copies of it are expected
  // with one added.
  FixtureMessage m;
  m.from = "Jim Sender";
  m.origNet = 512;
  m.origNode = 3;
  m.to = "Tom Gardner";
  m.destNet = 2426;
  m.destNode = 100;
  m.subject = "Meeting";
  m.text = "\x01" "FMPT 7\r\nSee you";
  return m;
}

// LASTREAD names message 7, so each session starts with it on the screen and the commands act on
// it without a Goto.
struct WritingCommand : ::testing::Test, WritingPoint {
  void SetUp() override {
    Put("MAIL/7.MSG", Shown());
    s.WriteFile("MAIL/LASTREAD", LastReadBytes(7));
  }
};

// The new number is the highest plus one, 41 to 42, not the count plus one. The typed name gets
// capitals at the start of its words only, and point 7 of the address moves into a TOPT line since
// the header holds just net and node.
TEST_F(WritingCommand, EnterWritesTheNextNumberWithThePointLine) {
  Put("MAIL/41.MSG", FixtureMessage{});
  ASSERT_EQ(Session("EJOHN DOE<Enter>512/3.7<Enter>Hello there<Enter><Enter>First line<Enter>second^KD"), 0);
  FixtureMessage expected = Written();
  expected.to = "John Doe";
  expected.destNet = 512;
  expected.destNode = 3;
  expected.subject = "Hello there";
  expected.text = "\x01" "TOPT 7\r\nFirst line\r\nsecond\r\n";
  EXPECT_EQ(File("MAIL/42.MSG"), MessageBytes(expected));
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(7)) << "saving leaves LASTREAD alone";
  EXPECT_EQ(s.state->msgbase.area.HighMessage, 42);
  EXPECT_EQ(s.state->msgbase.area.MessageCount, 3);
}

// No address prompt comes between name and subject, so an address typed here would end up as the
// subject. The number follows the highest of this area, 3, not that of the net mail area.
TEST_F(WritingCommand, EnterInAnEchoAreaAsksNoAddress) {
  Put("ECHO/3.MSG", Shown());
  ASSERT_EQ(Session("A1<Enter>Eall<Enter>Echo subject<Enter><Enter>Hi^KD"), 0);
  FixtureMessage expected = Written();
  expected.to = "All";  // to the address of the message shown last
  expected.subject = "Echo subject";
  expected.text = "Hi\r\n";
  EXPECT_EQ(File("ECHO/4.MSG"), MessageBytes(expected));
}

// Each key string gets one prompt further than the one before: name, address, subject, and then
// the menu, which is left with Q and a confirming y.
TEST_F(WritingCommand, EmptyEntriesEndTheCommandWithoutSaving) {
  for (const char* keys : {"E<Enter>", "EJohn Doe<Enter><Enter>", "EJohn Doe<Enter>5<Enter><Enter>",
                           "EJohn Doe<Enter>5<Enter>Subject<Enter>Qy"}) {
    SCOPED_TRACE(keys);
    WritingPoint p;
    p.Put("MAIL/7.MSG", Shown());
    ASSERT_EQ(p.Session(keys), 0);
    // New files take .MSG in an area that already has such names and .msg in an empty one, so both
    // spellings are looked for.
    EXPECT_FALSE(p.s.Exists("MAIL/8.MSG") || p.s.Exists("MAIL/8.msg"));
  }
}

// The first Enter keeps the old subject and the second leaves the menu. The reply's TOPT 7 comes
// from the FMPT 7 of the shown message.
TEST_F(WritingCommand, ReplyGoesToTheSendersPointWithTheOldSubject) {
  ASSERT_EQ(Session("R<Enter><Enter>Thanks^KD"), 0);
  FixtureMessage expected = Written();
  expected.to = "Jim Sender";
  expected.destNet = 512;
  expected.destNode = 3;
  expected.subject = "Meeting";
  expected.text = "\x01" "TOPT 7\r\nThanks\r\n";
  EXPECT_EQ(File("MAIL/8.MSG"), MessageBytes(expected));
}

TEST_F(WritingCommand, ReplyTakesATypedSubject) {
  ASSERT_EQ(Session("RNew subject<Enter><Enter>Thanks^KD"), 0);
  EXPECT_EQ(StoredText(File("MAIL/8.MSG"), kHdrSubject, 72), "New subject");
}

// A line that already starts with a quote mark gets one more sign instead of a second prefix, so "
// > quoted before" becomes " >> quoted before". The quoted text has no FMPT line here, so the
// reply gets no TOPT line.
TEST_F(WritingCommand, QuotingReplyNestsTheMarksOfQuotedLines) {
  FixtureMessage quoted = Shown();
  quoted.text = "Line one\r\n > quoted before";
  Put("MAIL/7.MSG", quoted);
  ASSERT_EQ(Session("><Enter><Enter>^KD"), 0);
  const std::string saved = File("MAIL/8.MSG");
  // The closing NUL is added as a char, because a string built from a literal stops before it.
  EXPECT_EQ(saved.substr(kHeaderSize), std::string(" > Line one\r\n >> quoted before\r\n") + '\0');
  EXPECT_EQ(StoredNumber(saved, kHdrAttributes), kLocalBit);
}

// Y agrees to send the message again, P works as a switch in the menu, and the typed "New " lands
// in front of the old text. Sent and private are both gone afterwards and only the local bit is
// left. The read counter does not go on from 4 but starts again.
TEST_F(WritingCommand, ChangeOfASentMessageResendsItUnderItsOwnNumber) {
  FixtureMessage sent = Shown();
  sent.to = "Jim Receiver";
  sent.text = "Old text";
  sent.attributes = (1u << kAttrSent) | (1u << kAttrPrivate);
  sent.timesRead = 4;
  Put("MAIL/7.MSG", sent);
  ASSERT_EQ(Session("CYP<Enter>New ^KD"), 0);  // P switches private off
  FixtureMessage expected = sent;
  expected.date = " 5 May 87 09:05:03";
  expected.attributes = kLocalBit;
  expected.text = "New Old text\r\n";  // no point line added to a changed message
  expected.timesRead = 1;           // shown again afterwards
  EXPECT_EQ(File("MAIL/7.MSG"), MessageBytes(expected));
  EXPECT_EQ(s.state->msgbase.area.MessageCount, 1);
}

// The x is no answer and leaves the question open; N then ends the command before anything is
// written. Only the read counter differs, from showing the message at start-up.
TEST_F(WritingCommand, ChangeOfASentMessageAnsweredNoChangesNothing) {
  FixtureMessage sent = Shown();
  sent.to = "Jim Receiver";
  sent.attributes = 1u << kAttrSent;
  Put("MAIL/7.MSG", sent);
  ASSERT_EQ(Session("CxN"), 0);
  sent.timesRead = 2;
  EXPECT_EQ(File("MAIL/7.MSG"), MessageBytes(sent));
}

// The three lines a forward of Shown() starts with.
const char* kForwardLines =
    "* Original:  FROM ..... Jim Sender ( 512/3.7)\r\n"
    "* Original:  TO ....... Tom Gardner ( 2426/100.0)\r\n"
    "* Forwarded: BY ....... Korvane  2.51 (2426/100)\r\n\r\n";

// Y answers the question about keeping a copy of the shown message. The forward lines give the
// sender's point 7 from FMPT, and the addressee's as 0 because the text has no TOPT line.
TEST_F(WritingCommand, ForwardWithACopyKeepsTheShownMessage) {
  ASSERT_EQ(Session("Fann other<Enter>512/4.2<Enter>Fwd: meeting<Enter><Enter>Y"), 0);
  const std::string forwarded = File("MAIL/8.MSG");
  FixtureMessage header = Written();
  header.to = "Ann Other";
  header.destNet = 512;
  header.destNode = 4;
  header.subject = "Fwd: meeting";
  // Header and text are compared apart, so the text that the expected message brings along does
  // not matter.
  EXPECT_EQ(forwarded.substr(0, kHeaderSize), MessageBytes(header).substr(0, kHeaderSize));
  // The new addressee's point line follows the forward lines; the old control lines stay in the
  // text for the reader, disarmed, so that no tosser routes by them.
  EXPECT_EQ(forwarded.substr(kHeaderSize),
            std::string(kForwardLines) + "\x01TOPT 2\r\n@FMPT 7\r\nSee you\r\n" + '\0');
  EXPECT_TRUE(s.Exists("MAIL/7.MSG"));
}

// Answering n removes the original only after the forward is saved, and the reader then lands on
// the new message, the one left in the area.
TEST_F(WritingCommand, ForwardWithoutACopyKillsTheShownMessage) {
  ASSERT_EQ(Session("FAnn<Enter>5<Enter>Fwd<Enter><Enter>n"), 0);
  EXPECT_TRUE(s.Exists("MAIL/8.MSG"));
  EXPECT_FALSE(s.Exists("MAIL/7.MSG"));
  EXPECT_EQ(s.state->msgbase.area.CurrentMessage, 8);
}

// Quitting the menu drops the forward but not the question that follows it. N there still kills
// message 7, so the area ends up empty and LASTREAD goes to 0. Screen is used because the notice
// has to be read while the program waits for more keys, which is what -1 stands for.
TEST_F(WritingCommand, ForwardQuitInTheMenuStillAsksAboutTheCopy) {
  ASSERT_EQ(Screen("FAnn<Enter>5<Enter>Fwd<Enter>QyN"), -1);
  EXPECT_FALSE(s.Exists("MAIL/7.MSG"));
  EXPECT_FALSE(s.Exists("MAIL/8.MSG"));
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(0));
  EXPECT_NE(s.ScreenText().find("NO MESSAGES in Mailarea !"), std::string::npos) << s.ScreenText();
}

// Kills in the area of 3, 7 and 12: where the reader lands and what LASTREAD holds.
TEST(WritingKill, RepositionsAndKeepsLastReadInTheArea) {
  // The start position comes from LASTREAD, with 0 leading to the lowest message. In the last row
  // the reader starts at 12, goes back to 7, kills it and moves on in the same direction to 3,
  // while LASTREAD stays at 12, since that message still exists. In the second row 12 itself is
  // killed, so LASTREAD has to come down to 7, the new highest.
  struct Case {
    const char* keys;
    int16_t lastReadBefore;
    int killed;
    int16_t current, low, high, lastRead;
  } cases[] = {
      {"Ky", 0, 3, 7, 7, 12, 7},     // the lowest: LASTREAD follows up
      {"Ky", 12, 12, 7, 3, 7, 7},    // the highest: LASTREAD comes down with it
      {"NKy", 3, 7, 12, 3, 12, 12},  // a middle one after Next: onward
      {"PKy", 12, 7, 3, 3, 12, 12},  // after Previous: backward
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " from " + std::to_string(c.lastReadBefore));
    // Each row needs the three files again, so it gets a point of its own.
    WritingPoint p;
    for (int n : {3, 7, 12}) p.Put("MAIL/" + std::to_string(n) + ".MSG", FixtureMessage{});
    p.s.WriteFile("MAIL/LASTREAD", LastReadBytes(c.lastReadBefore));
    ASSERT_EQ(p.Session(c.keys), 0);
    EXPECT_FALSE(p.s.Exists("MAIL/" + std::to_string(c.killed) + ".MSG"));
    const MsgbaseState& base = p.s.state->msgbase;
    EXPECT_EQ(base.area.CurrentMessage, c.current);
    EXPECT_EQ(base.area.LowMessage, c.low);
    EXPECT_EQ(base.area.HighMessage, c.high);
    EXPECT_EQ(base.area.MessageCount, 2);
    EXPECT_EQ(p.File("MAIL/LASTREAD"), LastReadBytes(c.lastRead));
  }
}

// The x does not answer the question; only the Y after it kills. With no message left, the numbers
// in memory and LASTREAD must all return to 0, or a later command would look for a message that is
// gone.
TEST_F(WritingCommand, KillingTheOnlyMessageEmptiesTheArea) {
  ASSERT_EQ(Screen("KxY"), -1);
  EXPECT_FALSE(s.Exists("MAIL/7.MSG"));
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(0));
  const MsgbaseState& base = s.state->msgbase;
  EXPECT_EQ(base.area.MessageCount + base.area.CurrentMessage + base.area.LowMessage + base.area.HighMessage + base.area.LastRead, 0);
  EXPECT_NE(s.ScreenText().find("NO MESSAGES in Mailarea !"), std::string::npos) << s.ScreenText();
}

TEST_F(WritingCommand, KillAnsweredNoKeepsTheMessage) {
  ASSERT_EQ(Session("Kn"), 0);
  EXPECT_TRUE(s.Exists("MAIL/7.MSG"));
}

// The fault is armed between Start and Continue, so that the first delete it meets is the one of
// the Kill command. The report ends the program with code 1, and the file is still there.
TEST_F(WritingCommand, KillOfAFileThatCannotBeDeletedEndsWithTheIoErrorReport) {
  ASSERT_EQ(Start(), -1);
  ArmFault(s.host, FaultKind::Delete, 1, kFileAccessDenied);
  EXPECT_EQ(Continue("Ky"), 1);
  EXPECT_NE(s.ScreenText().find("Program aborted"), std::string::npos);
  EXPECT_TRUE(s.Exists("MAIL/7.MSG"));
}

TEST_F(WritingCommand, MoveSavesIntoTheTargetAreaAndStaysInTheOldOne) {
  FixtureMessage echo = Shown();
  echo.attributes = 1u << kAttrPrivate;
  echo.timesRead = 3;
  echo.text = "Moved text";
  Put("ECHO/5.MSG", echo);
  Put("ECHO/6.MSG", FixtureMessage{});
  ASSERT_EQ(Session("A1<Enter>M0<Enter>"), 0);
  // The message as it was stored, date, text and all; it was shown once before the move.
  FixtureMessage expected = echo;
  expected.timesRead = 4;
  expected.attributes |= 1u << kAttrReceived;  // it is to the user
  EXPECT_EQ(File("MAIL/8.MSG"), MessageBytes(expected));
  EXPECT_FALSE(s.Exists("ECHO/5.MSG"));
  EXPECT_EQ(s.state->msgbase.area.CurrentArea, 1);
  EXPECT_EQ(s.state->msgbase.area.MailDirectory, "ECHO/");
  EXPECT_EQ(s.state->msgbase.area.CurrentMessage, 6);
  EXPECT_EQ(s.state->msgbase.area.MessageCount, 1);
  EXPECT_EQ(File("ECHO/LASTREAD"), LastReadBytes(6));
}

// Once Move rebuilt the message: the time of the move as its date, a second point line, CR LF for
// CR. Now it copies the stored bytes (only the times-read count may differ) into number 2, but for
// the reply numbers, which named messages of the area it left.
TEST_F(WritingCommand, MoveCopiesTheStoredMessageByteForByte) {
  FixtureMessage odd = Shown();
  odd.text = "\x01" "FMPT 7\rHi Tom,\r\r\x8d\nbye";
  odd.endWithNul = false;
  std::string bytes = MessageBytes(odd);
  msg_fixture::PutNumber(bytes, kHdrReplyTo, 3);
  msg_fixture::PutNumber(bytes, kHdrNextReply, 9);
  s.WriteFile("MAIL/7.MSG", bytes);
  ASSERT_EQ(Start(), -1);
  std::string expected = File("MAIL/7.MSG");
  msg_fixture::PutNumber(expected, kHdrReplyTo, 0);
  msg_fixture::PutNumber(expected, kHdrNextReply, 0);
  ASSERT_EQ(Continue("M1<Enter>"), -1);
  EXPECT_EQ(File("ECHO/2.msg"), expected);
  EXPECT_FALSE(s.Exists("MAIL/7.MSG"));
}

TEST_F(WritingCommand, MoveToNoAreaChangesNothing) {
  for (const char* keys : {"M99<Enter>", "M<Enter>", "M0<Enter>", "Mtwo<Enter>", "M5<Enter>99<Enter>"}) {
    SCOPED_TRACE(keys);
    WritingPoint p;
    p.Put("MAIL/7.MSG", Shown());
    ASSERT_EQ(p.Session(keys), 0);
    EXPECT_TRUE(p.s.Exists("MAIL/7.MSG"));
    EXPECT_EQ(p.s.state->msgbase.area.CurrentArea, 0);
    EXPECT_FALSE(p.s.Exists("ECHO/2.msg") || p.s.Exists("OTHER/2.msg"));
  }
}

// An empty or blank line gives back the second argument, 3. Blanks around a number are ignored,
// but the rest must be digits as a whole: "2b" is not read as 2 and gives 99, the answer for a
// line that is no number.
TEST(WritingMove, TargetNumberOfTheTypedLine) {
  struct Case {
    const char* line;
    int expected;
  } cases[] = {{"", 3}, {"   ", 3}, {"0", 0}, {"00", 0}, {"2", 2}, {" 2 ", 2}, {"abc", 99}, {"0x", 99}, {"2b", 99}};
  for (const Case& c : cases) EXPECT_EQ(MoveTargetOf(c.line, 3), c.expected) << '"' << c.line << '"';
}

// The file is removed before the session starts, while LASTREAD still says 7. Six commands are
// tried and each refusal rings twice, hence 12. None of them may open a prompt, as that would
// swallow the keys behind it.
TEST_F(WritingCommand, CommandsOnTheShownMessageDoNothingInAnEmptyArea) {
  std::remove((s.dir + "/MAIL/7.MSG").c_str());
  ASSERT_EQ(Session("RCFKM>"), 0);
  EXPECT_EQ(s.backend.bells, 12);
}

// A netmail forwarded to 2426/5 keeps the old addressing lines as text only: a tosser that routed
// by the old INTL (or a display that took the old TOPT) would send it back where it came from.
TEST_F(WritingCommand, ForwardKeepsNoControlLineOfTheForwardedText) {
  // The old FMPT and TOPT lines are still read for the forward lines, giving the points 3 and 7,
  // before their first byte is replaced by an @ sign. The new address 2426/5 has no point, so no
  // live TOPT line is added.
  FixtureMessage netmail = Shown();
  netmail.text = "\x01INTL 2:2426/100 2:512/3\r\n\x01TOPT 7\r\n\x01" "FMPT 3\r\n\x01MSGID: 2:512/3.3 1a2b3c4d\r\n"
                 "Please pass on\r\n";
  Put("MAIL/7.MSG", netmail);
  // Typing 8 shows the saved forward, so that the fields checked below are filled from the file
  // and not left over from composing it. Had a control line stayed live, ToPoint would be 7 and
  // FromPoint 3.
  ASSERT_EQ(Screen("FAnn Other<Enter>2426/5<Enter>Fwd<Enter><Enter>Y8<Enter>"), -1);
  const std::string text = File("MAIL/8.MSG").substr(kHeaderSize);
  EXPECT_EQ(text, std::string("* Original:  FROM ..... Jim Sender ( 512/3.3)\r\n"
                              "* Original:  TO ....... Tom Gardner ( 2426/100.7)\r\n"
                              "* Forwarded: BY ....... Korvane  2.51 (2426/100)\r\n\r\n") +
                      "@INTL 2:2426/100 2:512/3\r\n@TOPT 7\r\n@FMPT 3\r\n@MSGID: 2:512/3.3 1a2b3c4d\r\n"
                      "Please pass on\r\n" + '\0');
  const MessageFields& shown = s.state->msgbase.fields;  // message 8, read back
  EXPECT_EQ(shown.DestNode, 5);
  EXPECT_EQ(shown.ToPoint, 0);
  EXPECT_EQ(shown.FromPoint, 0);
}

// The reply's TOPT 3 comes from the sender's FMPT 3, not from the old TOPT 100. The PATH line ends
// with a line feed alone, and must be cut there so that "Bye" is still quoted.
TEST_F(WritingCommand, QuotingReplyLeavesTheControlLinesOut) {
  FixtureMessage quoted = Shown();
  quoted.text = "\x01TOPT 100\r\n\x01" "FMPT 3\r\nHello\r\n\x01PATH: 512/3\nBye";
  Put("MAIL/7.MSG", quoted);
  ASSERT_EQ(Screen("><Enter><Enter>^KD8<Enter>"), -1);
  EXPECT_EQ(File("MAIL/8.MSG").substr(kHeaderSize), std::string("\x01TOPT 3\r\n > Hello\r\n > Bye\r\n") + '\0');
  EXPECT_EQ(s.state->msgbase.fields.ToPoint, 3) << "the reply shows its own point, not a quoted one";
}

// Goto onto a number without a file leaves the buffers holding the message shown before: no
// command may act on them. The same when another program deletes the shown message meanwhile.
TEST_F(WritingCommand, CommandsOnANumberWithoutAMessageRingAndWriteNothing) {
  // Number 4 lies between the files 3 and 5, so Goto accepts it although nothing is there. One
  // refusal rings twice. Message 5 was not shown and must be the same byte for byte, while message
  // 3 was shown, which changes its read counter, so it is only checked to be there.
  for (const char* key : {"K", "C", "R", ">", "F", "M"}) {
    SCOPED_TRACE(key);
    WritingPoint p;
    p.Put("MAIL/3.MSG", Shown());
    p.Put("MAIL/5.MSG", FixtureMessage{});
    const std::string three = p.File("MAIL/3.MSG"), five = p.File("MAIL/5.MSG");
    ASSERT_EQ(p.Screen(std::string("4<Enter>") + key), -1);
    EXPECT_EQ(p.s.backend.bells, 2);
    EXPECT_FALSE(p.s.Exists("MAIL/4.MSG") || p.s.Exists("MAIL/4.msg") || p.s.Exists("MAIL/6.msg"));
    EXPECT_EQ(p.File("MAIL/5.MSG"), five);
    EXPECT_NE(p.File("MAIL/3.MSG"), "");
  }
  // Here the file vanishes after it was shown, so the number was good when the program read it and
  // the command has to look again.
  ASSERT_EQ(Start(), -1);
  std::remove((s.dir + "/MAIL/7.MSG").c_str());
  EXPECT_EQ(Continue("K"), -1);
  EXPECT_EQ(s.backend.bells, 2);
  EXPECT_FALSE(s.Exists("MAIL/8.msg"));
}

// A tosser appends SEEN-BY right after the text's last byte: the text ends with its own line
// end, and only one, so a Change saved unchanged gives the same bytes.
TEST_F(WritingCommand, ASavedTextEndsWithOneLineEnd) {
  // Two changes in a row show that nothing piles up: an end added at each save without a look at
  // the text would leave two empty lines here.
  FixtureMessage mine = Shown();
  mine.text = "First\r\nLast\r\n";
  Put("MAIL/7.MSG", mine);
  ASSERT_EQ(Session("C<Enter>^KDC<Enter>^KD"), 0);
  EXPECT_EQ(File("MAIL/7.MSG").substr(kHeaderSize), std::string("First\r\nLast\r\n") + '\0');
}

// Directories of 60 characters, and one of 255: the files go into them, not into a parent
// directory under a cut name.
TEST(WritingLongDirectories, MessagesAndLastReadGoIntoTheWholeDirectory) {
  const std::string mail = "net/" + std::string(50, 'm') + "/mail/";
  const std::string echo = "echo/" + std::string(49, 'e') + "/area/";
  const std::string longest = "d/" + std::string(252, 'x') + "/";
  ASSERT_EQ(mail.size(), 60u);
  ASSERT_EQ(longest.size(), 255u);
  WritingPoint p;
  p.s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", mail));
  p.s.WriteFile("KORVANE.ARE", echo + " Long echo\r\n" + longest + " Longest\r\n");
  for (const std::string& dir : {mail, echo, longest}) p.s.MakeDir(dir);
  ASSERT_EQ(p.Session("EJohn Doe<Enter>5<Enter>Hi<Enter><Enter>Net^KD"
                      "A1<Enter>EAll<Enter>Hi<Enter><Enter>Echo^KDA2<Enter>EAll<Enter>Hi<Enter><Enter>Far^KD"),
            0);
  for (const std::string& dir : {mail, echo, longest}) {
    SCOPED_TRACE(dir);
    EXPECT_TRUE(p.s.Exists(dir + "2.msg"));
    EXPECT_EQ(p.File(dir + "LASTREAD"), LastReadBytes(2));  // the new message was shown
  }
}

// The name is one character over the limit: 2 + 253 + 1 = 256. In both cases the long directory
// stands on the second line, and in the area list the good first line must not be blamed. Start-up
// ends with code 3 before any directory is made.
TEST(WritingLongDirectories, ADirectoryOf256CharactersEndsStartUpNamingFileAndLine) {
  const std::string tooLong = "d/" + std::string(253, 'x') + "/";
  ASSERT_EQ(tooLong.size(), 256u);
  struct Case {
    std::string config, areas, notice;
  } cases[] = {
      {PointConfig("Tom Gardner", tooLong), "", "KORVANE.CFG line 2: directory longer than 255 characters"},
      {PointConfig("Tom Gardner", "MAIL/"), "ECHO/ Echo\r\n" + tooLong + " Far\r\n",
       "KORVANE.ARE line 2: directory longer than 255 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    WritingPoint p;
    p.s.WriteFile("KORVANE.CFG", c.config);
    p.s.WriteFile("KORVANE.ARE", c.areas);
    EXPECT_EQ(p.s.RunProgram(), 3);
    EXPECT_NE(p.s.ScreenText().find(c.notice), std::string::npos) << p.s.ScreenText();
    EXPECT_FALSE(p.s.Exists("d"));
  }
}

// Typed one by one, K and y would kill message 7. As a paste the keys are dropped together and
// without a bell.
TEST_F(WritingCommand, APastedTextAtTheCommandBarIsNoCommand) {
  ASSERT_EQ(Session("<PasteBegin>Kyq<Enter><PasteEnd>"), 0);
  EXPECT_TRUE(s.Exists("MAIL/7.MSG"));
  EXPECT_EQ(s.backend.bells, 0);
}

}  // namespace
