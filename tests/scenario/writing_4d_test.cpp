// 4D addressing (POINT ADDRESS): the control lines, tear and origin lines and date of every kind of
// message, replies that reach the sender's point, typed zones, the MSGID serial across restarts,
// the headers shown; and a classic configuration that writes exactly what it always wrote.
#include <gtest/gtest.h>

#include <algorithm>

#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"
#include "reader/header_entry.h"
#include "scenario/writing_session.h"

namespace {

// 5 May 1987 09:05:03 at UTC+1 is 08:05:03 UTC.
constexpr uint32_t kSerialNow = 0x209d9d2f;

std::string Serial(uint32_t serial) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", serial);
  return text;
}

std::string MsgId(uint32_t serial) { return "\x01MSGID: 2:2426/100.7 " + Serial(serial) + "\r\n"; }
// An offset of 60 minutes is written as hours and minutes, 0100, not as a count of minutes.
const std::string kTzUtc = "\x01TZUTC: 0100\r\n";
const std::string kTrailer = "--- KORVANE 2.51\r\n * Origin: KORVANE point (2:2426/100.7)\r\n";

// The date is local time, 09:05:03, while the serial counts UTC seconds, 08:05:03; an expected
// message mixes the two on purpose.
FixtureMessage Written4D() {
  FixtureMessage m = Written();
  m.date = "05 May 87  09:05:03";
  return m;
}

// The message shown at start-up in the net mail area: 7, from point 9 of 3:512/3.
FixtureMessage FromAnotherZone() {
  // The header fields hold only net 512 and node 3. Zone 3 can be learnt from the INTL and MSGID
  // lines alone, and point 9 from FMPT and MSGID, so tests that expect 3:512/3.9 prove those lines
  // were read.
  FixtureMessage m;
  m.from = "Jim Sender";
  m.origNet = 512;
  m.origNode = 3;
  m.subject = "Meeting";
  // The literal is split before FMPT because F is a hexadecimal digit: joined up, the \x01 escape
  // would take it in.
  m.text = "\x01INTL 2:2426/100 3:512/3\r\n\x01" "FMPT 9\r\n\x01MSGID: 3:512/3.9 1234abcd\r\nSee you";
  return m;
}

// The bytes after the header, control lines included. A file shorter than the header makes substr
// throw, so the test fails there.
std::string Text(const std::string& file) { return file.substr(kHeaderSize); }

// A 4D point, 2:2426/100.7, at UTC+1, showing FromAnotherZone() at start-up.
struct FourDPoint : WritingPoint {
  // The configuration written here replaces the one WritingPoint set up. The extra text follows
  // the POINT ADDRESS line directly, so it must consist of whole lines, each with its own \r\n.
  explicit FourDPoint(const std::string& more = "") {
    s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "MAIL/", "POINT ADDRESS 2:2426/100.7\r\n" + more));
    s.backend.now.utcOffsetMinutes = 60;
    Put("MAIL/7.MSG", FromAnotherZone());
    s.WriteFile("MAIL/LASTREAD", LastReadBytes(7));
  }
  // A fresh program on the same files, as after a restart.
  void Restart() {
    // Nothing held in memory survives this, so a serial handed out before can only come back from
    // KORVANE.SER. The host is kept, and with it the clock and the directory; the new State must
    // be tied to it before it runs.
    s.state = std::make_unique<State>();
    s.state->host = &s.host;
  }
};

struct FourD : ::testing::Test, FourDPoint {};

TEST_F(FourD, NetmailCarriesIntlPointLinesMsgidAndTzutc) {
  ASSERT_EQ(Session("EJOHN DOE<Enter>1:234/567.3<Enter>Hello<Enter><Enter>First line^KD"), 0);
  FixtureMessage expected = Written4D();
  expected.to = "John Doe";
  expected.destNet = 234;
  expected.destNode = 567;
  expected.subject = "Hello";
  // INTL names the destination first and leaves both points out; they go into TOPT (3, the
  // receiver) and FMPT (7, the sender). The whole file is compared, so the order of these lines is
  // part of the test.
  expected.text = "\x01INTL 1:234/567 2:2426/100\r\n\x01TOPT 3\r\n\x01" "FMPT 7\r\n" + MsgId(kSerialNow) + kTzUtc +
                  "First line\r\n";
  EXPECT_EQ(File("MAIL/8.MSG"), MessageBytes(expected));
}

TEST_F(FourD, AnAddressWithoutAZoneIsInTheOwnZone) {
  for (const char* typed : {"234/567", "567"}) {
    SCOPED_TRACE(typed);
    // Each address gets a point of its own, so the saved message is number 8 both times. The
    // fixture's own point is not used here.
    FourDPoint p;
    ASSERT_EQ(p.Session(std::string("EJohn<Enter>") + typed + "<Enter>Hi<Enter><Enter>x^KD"), 0);
    // "567" leaves out the net as well as the zone, so both come from the own address: 2:2426/567.
    const std::string net = std::string(typed) == "567" ? "2426" : "234";
    // Searching backwards from position 0 can match only at the start, so this checks that INTL is
    // the first line.
    EXPECT_EQ(Text(p.File("MAIL/8.MSG")).rfind("\x01INTL 2:" + net + "/567 2:2426/100\r\n", 0), 0u);
  }
}

TEST_F(FourD, TheAddressRowShowsTheTypedZone) {
  ASSERT_EQ(Start(), -1);
  s.Keys("John Doe<Enter>1:234/567.3<Enter>");
  // Only the addressee step is run, so the keys stop after the address and nothing is saved.
  ASSERT_EQ(s.Run([](State& st) {
              NewHeaderScreen(st);
              AskAddressee(st);
            }),
            -1);
  EXPECT_EQ(s.RowTrimmed(3), "From: Tom Gardner on 2:2426/100.7,");
  EXPECT_EQ(s.RowTrimmed(4), "To  : John Doe on 1:234/567.3, Point under");
}

TEST_F(FourD, EchomailEndsWithTearAndOriginLinesAndHasNoNetmailLines) {
  ASSERT_EQ(Session("A1<Enter>Eall<Enter>Echo subject<Enter><Enter>Hi<Enter>there^KD"), 0);
  FixtureMessage expected = Written4D();
  expected.to = "All";  // at the address of the message shown last, as always
  expected.subject = "Echo subject";
  expected.text = MsgId(kSerialNow) + kTzUtc + "Hi\r\nthere\r\n" + kTrailer;
  expected.timesRead = 1;  // the first message of the area is shown after the save
  EXPECT_EQ(File("ECHO/2.msg"), MessageBytes(expected));
}

// The first string is added to the configuration, the second is the whole origin line expected
// from it.
struct FourDOrigin : ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(FourDOrigin, TheOriginLineHoldsTheConfiguredTextAndFitsIn79) {
  FourDPoint p(GetParam().first);
  ASSERT_EQ(p.Session("A1<Enter>Eall<Enter>Echo<Enter><Enter>Hi^KD"), 0);
  const std::string text = Text(p.File("ECHO/2.msg"));
  const size_t at = text.find(" * Origin: ");
  ASSERT_NE(at, std::string::npos);
  const std::string line = text.substr(at, text.find('\r', at) - at);
  EXPECT_EQ(line, GetParam().second);
  EXPECT_LE(line.size(), 79u);
}

// The keyword counts in either case, and blanks around the text are dropped. For the long text, "
// * Origin: " takes 11 characters and " (2:2426/100.7)" 15, so 79 - 11 - 15 = 53 x's are left: the
// text is cut, not the address.
INSTANTIATE_TEST_SUITE_P(
    Texts, FourDOrigin,
    ::testing::Values(std::make_pair("", " * Origin: KORVANE point (2:2426/100.7)"),
                      std::make_pair("origin   The Old Mill, Sussex  \r\n",
                                     " * Origin: The Old Mill, Sussex (2:2426/100.7)"),
                      std::make_pair("ORIGIN " + std::string(100, 'x') + "\r\n",
                                     " * Origin: " + std::string(79 - 11 - 15, 'x') + " (2:2426/100.7)")));

TEST_F(FourD, ReplyGoesToTheSendersZoneAndPointAndNamesItsMsgid) {
  struct Case {
    // The cases take the sources away one by one: INTL gives the zone first, then MSGID, then the
    // own address; the point comes from MSGID before FMPT. The REPLY line repeats the original's
    // MSGID text whole, "@othernet" included, though that is no part of the address.
    std::string original;  // the text of message 7
    std::string subject;   // its subject
    std::string lines;     // the reply's lines before its MSGID
    std::string reply;     // the REPLY line
    // "Re: " is put in front just once: a subject that begins with "re:" stays as it is, small
    // letter and all.
    std::string newSubject;
  } cases[] = {
      {FromAnotherZone().text, "Meeting", "\x01INTL 3:512/3 2:2426/100\r\n\x01TOPT 9\r\n\x01" "FMPT 7\r\n",
       "\x01REPLY: 3:512/3.9 1234abcd\r\n", "Re: Meeting"},
      // No INTL: the zone of the MSGID, and its point before the FMPT line's.
      {"\x01" "FMPT 4\r\n\x01MSGID: 4:512/3.5@othernet 00000001\r\nHi", "re: Meeting",
       "\x01INTL 4:512/3 2:2426/100\r\n\x01TOPT 5\r\n\x01" "FMPT 7\r\n",
       "\x01REPLY: 4:512/3.5@othernet 00000001\r\n", "re: Meeting"},
      // Neither: the own zone, the point of the FMPT line, no REPLY line.
      {"\x01" "FMPT 6\r\nHi", "Meeting", "\x01INTL 2:512/3 2:2426/100\r\n\x01TOPT 6\r\n\x01" "FMPT 7\r\n", "",
       "Re: Meeting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    FourDPoint p;
    FixtureMessage original = FromAnotherZone();
    original.text = c.original;
    original.subject = c.subject;
    p.Put("MAIL/7.MSG", original);
    ASSERT_EQ(p.Session("R<Enter><Enter>Thanks^KD"), 0);
    const std::string saved = p.File("MAIL/8.MSG");
    // REPLY stands between MSGID and TZUTC. The closing NUL is added as a char because one inside
    // a literal would end the string there.
    EXPECT_EQ(Text(saved), c.lines + MsgId(kSerialNow) + c.reply + kTzUtc + "Thanks\r\n" + '\0');
    EXPECT_EQ(StoredText(saved, kHdrSubject, 72), c.newSubject);
    EXPECT_EQ(StoredNumber(saved, kHdrDestNet), 512);
  }
}

// The headers link replies both ways, as tossers link echomail: each reply names 7, and 7 names
// its first reply, which a later one does not displace; a change keeps its message's links.
TEST_F(FourD, RepliesAreLinkedInTheHeaders) {
  ASSERT_EQ(Session("R<Enter><Enter>Thanks^KDR<Enter><Enter>Again^KD8<Enter>C<Enter>New ^KD"), 0);
  EXPECT_EQ(StoredNumber(File("MAIL/8.MSG"), kHdrReplyTo), 7);
  EXPECT_EQ(StoredNumber(File("MAIL/9.MSG"), kHdrReplyTo), 7);
  EXPECT_EQ(StoredNumber(File("MAIL/7.MSG"), kHdrNextReply), 8);
  EXPECT_EQ(StoredNumber(File("MAIL/7.MSG"), kHdrReplyTo), 0);
  EXPECT_EQ(Text(File("MAIL/8.MSG")).rfind("New ", 0), 0u) << "the change was saved";
}

TEST_F(FourD, TheReplySubjectIsCutToItsField) {
  FixtureMessage original = FromAnotherZone();
  original.subject = std::string(72, 's');
  Put("MAIL/7.MSG", original);
  ASSERT_EQ(Session("R<Enter><Enter>Thanks^KD"), 0);
  // "Re: " and 72 letters make 76 characters; the last four letters go, and the prefix stays.
  EXPECT_EQ(StoredText(File("MAIL/8.MSG"), kHdrSubject, 72), "Re: " + std::string(68, 's'));
}

TEST_F(FourD, TheQuotingReplyLeavesOutSeenByTearAndOriginLines) {
  FixtureMessage echo = FromAnotherZone();
  echo.text = "Hello\r\n--- Other 1.0\r\n * Origin: Far away (1:2/3)\r\nSEEN-BY: 2426/100 200\r\n";
  Put("ECHO/3.MSG", echo);
  // The second > is the command key, pressed after the area change.
  ASSERT_EQ(Session("A1<Enter>><Enter><Enter>^KD"), 0);
  const std::string text = Text(File("ECHO/4.MSG"));
  EXPECT_NE(text.find(" > Hello"), std::string::npos) << text;
  // The words looked for occur only in the original. The reply has a tear and an origin line of
  // its own, so a search for "---" or "Origin" would find those.
  for (const char* gone : {"Other 1.0", "Far away", "SEEN-BY"}) EXPECT_EQ(text.find(gone), std::string::npos) << gone;
  EXPECT_NE(text.find(kTrailer), std::string::npos) << text;
}

TEST_F(FourD, ChangeAndMoveAddNoLine) {
  ASSERT_EQ(Session("C<Enter>New ^KD"), 0);
  EXPECT_EQ(Text(File("MAIL/7.MSG")), "New " + FromAnotherZone().text + "\r\n" + '\0');
  EXPECT_EQ(StoredText(File("MAIL/7.MSG"), kHdrDateTime, 20), "05 May 87  09:05:03");
  FourDPoint p;
  ASSERT_EQ(p.Start(), -1);
  const std::string stored = p.File("MAIL/7.MSG");
  ASSERT_EQ(p.Continue("M1<Enter>"), -1);
  EXPECT_EQ(p.File("ECHO/2.msg"), stored);  // no second TOPT or FMPT, no new date
  EXPECT_FALSE(p.s.Exists("KORVANE.SER")) << "no MSGID was handed out";
}

// Tossers read control lines from the top: a forward's own come before the forward lines (they
// once followed them, and a tosser added an INTL of the wrong zone above), which name the user.
TEST_F(FourD, ForwardStartsWithItsOwnLinesThenTheForwardLines) {
  ASSERT_EQ(Session("FAnn Other<Enter>1:2/3<Enter>Fwd<Enter><Enter>Y"), 0);
  const std::string text = Text(File("MAIL/8.MSG"));
  const std::string lines = "\x01INTL 1:2/3 2:2426/100\r\n\x01" "FMPT 7\r\n" + MsgId(kSerialNow) + kTzUtc;
  std::string forwarded = FromAnotherZone().text;  // its own control lines disarmed
  std::replace(forwarded.begin(), forwarded.end(), '\x01', '@');
  ASSERT_EQ(text.substr(0, lines.size()), lines);
  const std::string preamble = text.substr(lines.size(), text.find("\r\n\r\n") + 4 - lines.size());
  EXPECT_TRUE(preamble.starts_with("* Original:  FROM ")) << preamble;
  EXPECT_NE(preamble.find("* Forwarded: BY ....... Tom Gardner (2:2426/100.7)\r\n"), std::string::npos) << preamble;
  EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4), forwarded + "\r\n" + '\0');
}

TEST_F(FourD, EveryCopyGetsItsOwnMsgidAndIntl) {
  // The first address names zone 1; the second has none and takes the own zone 2, which shows INTL
  // is built anew for each copy.
  s.WriteFile("list.txt", "1:2/3\r\n512/4 Ann\r\n");
  ASSERT_EQ(Session("EJohn Doe<Enter>=list.txt<Enter>YNews<Enter><Enter>Hi^KD"), 0);
  EXPECT_EQ(Text(File("MAIL/8.MSG")),
            "\x01INTL 1:2/3 2:2426/100\r\n\x01" "FMPT 7\r\n" + MsgId(kSerialNow) + kTzUtc + "Hi\r\n" + '\0');
  EXPECT_EQ(Text(File("MAIL/9.MSG")),
            "\x01INTL 2:512/4 2:2426/100\r\n\x01" "FMPT 7\r\n" + MsgId(kSerialNow + 1) + kTzUtc + "Hi\r\n" + '\0');
  // The file holds the last serial used, not the next free one.
  EXPECT_EQ(File("KORVANE.SER"), Serial(kSerialNow + 1) + "\r\n");
}

// A carbon copy's own control lines come before its notice, which names the user in 4D.
TEST_F(FourD, ACarbonCopyStartsWithItsControlLinesThenTheNotice) {
  ASSERT_EQ(Session("EJohn Doe<Enter>1:2/3<Enter>Plans<Enter><Enter>512/4 Ann Other^KAy^QEHi^KD"), 0);
  const std::string copy = Text(File("MAIL/9.MSG"));
  const std::string lines = "\x01INTL 2:512/4 2:2426/100\r\n\x01" "FMPT 7\r\n" + MsgId(kSerialNow + 1) + kTzUtc;
  ASSERT_EQ(copy.substr(0, lines.size()), lines) << copy;
  EXPECT_TRUE(copy.substr(lines.size()).starts_with("*  Carbon Copy by Tom Gardner (2:2426/100.7) from a message "
                                                     "originally to\r\n*  John Doe on 1:2/3.0 "))
      << copy;
  EXPECT_TRUE(copy.ends_with("\r\n\r\nHi\r\n" + std::string(1, '\0'))) << copy;
}

TEST_F(FourD, TheSerialRisesAboveTheLastOneAcrossARestart) {
  s.WriteFile("KORVANE.SER", "ffffff00\r\n");  // a clock that went back since
  ASSERT_EQ(Session("EJohn<Enter>5<Enter>One<Enter><Enter>x^KD"), 0);
  Restart();
  ASSERT_EQ(Session("EJohn<Enter>5<Enter>Two<Enter><Enter>x^KD"), 0);
  // ffffff00 is above the clock's 209d9d2f, so the serials go on from the file: ffffff01, then
  // ffffff02 after the restart.
  EXPECT_NE(Text(File("MAIL/8.MSG")).find(MsgId(0xffffff01)), std::string::npos);
  EXPECT_NE(Text(File("MAIL/9.MSG")).find(MsgId(0xffffff02)), std::string::npos);
}

TEST_F(FourD, ASerialFileThatCannotBeWrittenStillSavesEveryMessageWithItsOwnSerial) {
  // The faults are armed after start-up, so file operations done there do not use up their counts.
  ASSERT_EQ(Start(), -1);
  ArmFault(s.host, FaultKind::Create, 1, kFileDirectoryFull);  // the serial file, written first
  ArmFault(s.host, FaultKind::Rename, 1, kFileDiskWriteError);  // and again at the second message
  ASSERT_EQ(Continue("EJohn<Enter>5<Enter>One<Enter><Enter>x^KDEJohn<Enter>5<Enter>Two<Enter><Enter>x^KD"), -1);
  EXPECT_NE(Text(File("MAIL/8.MSG")).find(MsgId(kSerialNow)), std::string::npos);
  // The clock still gives kSerialNow and no file holds the first serial, so only the running
  // program's memory can raise this one.
  EXPECT_NE(Text(File("MAIL/9.MSG")).find(MsgId(kSerialNow + 1)), std::string::npos);
  EXPECT_FALSE(s.Exists("KORVANE.SER"));
}

TEST_F(FourD, TheSerialFileSitsBesideTheConfigurationNamedOnTheCommandLine) {
  s.MakeDir("etc");
  // KORVANE.CFG is still in the main directory, so a serial file placed by the default name would
  // turn up there.
  s.WriteFile("etc/point.cfg", PointConfig("Tom Gardner", "MAIL/", "POINT ADDRESS 2:2426/100.7\r\n"));
  s.Keys("EJohn<Enter>5<Enter>One<Enter><Enter>x^KDq");
  ASSERT_EQ(s.RunProgram({"etc/point.cfg"}), 0);
  EXPECT_EQ(s.ReadFile("etc/KORVANE.SER"), Serial(kSerialNow) + "\r\n");
  EXPECT_FALSE(s.Exists("KORVANE.SER"));
}

TEST(FourDClock, TzutcIsTheOffsetFromUtcWithAMinusWestOfGreenwich) {
  // Hours and minutes are split from the size of the offset and the sign is put in front: -210 is
  // 3 hours 30, so -0330. East of Greenwich has no plus sign.
  for (const auto& [offset, line] : std::initializer_list<std::pair<int, std::string>>{
           {0, "TZUTC: 0000"}, {330, "TZUTC: 0530"}, {-300, "TZUTC: -0500"}, {-210, "TZUTC: -0330"}}) {
    FourDPoint p;
    p.s.backend.now.utcOffsetMinutes = offset;
    ASSERT_EQ(p.Session("EJohn<Enter>5<Enter>One<Enter><Enter>x^KD"), 0);
    EXPECT_NE(Text(p.File("MAIL/8.MSG")).find("\x01" + line + "\r\n"), std::string::npos) << line;
  }
}

TEST_F(FourD, HeadersShowTheZonesAndTheEchoSendersAddress) {
  FixtureMessage echo = FromAnotherZone();
  echo.origNet = echo.origNode = 0;  // as tossers store echomail
  // MSGID and origin line name different addresses so that the row shows which was used: the
  // origin line's 1:5/6.7 wins, and 1:2/3.4 appears only in the message without one.
  echo.text = "\x01MSGID: 1:2/3.4 00000001\r\nHello\r\n--- X\r\n * Origin: Far away (1:5/6.7)\r\n";
  Put("ECHO/3.MSG", echo);
  FixtureMessage msgIdOnly = echo;
  msgIdOnly.text = "\x01MSGID: 1:2/3.4 00000001\r\nHello";
  Put("OTHER/3.MSG", msgIdOnly);
  ASSERT_EQ(Screen(""), -1);
  EXPECT_EQ(s.RowTrimmed(3), "From: Jim Sender On 3:512/3.9, Point under");
  // INTL gives the receiver's zone; with no TOPT line the point shown is 0.
  EXPECT_EQ(s.RowTrimmed(4), "To  : Tom Gardner On 2:2426/100.0,");
  ASSERT_EQ(Continue("A1<Enter>"), -1);
  EXPECT_EQ(s.RowTrimmed(3), "From: Jim Sender On 1:5/6.7");
  EXPECT_EQ(s.RowTrimmed(4), "To  : Tom Gardner");
  ASSERT_EQ(Continue("A2<Enter>"), -1);
  EXPECT_EQ(s.RowTrimmed(3), "From: Jim Sender On 1:2/3.4");
}

// Without POINT ADDRESS nothing of the above happens, ORIGIN line or not.
TEST(WithoutPointAddress, MessagesAndHeadersStayClassic) {
  WritingPoint p;
  p.s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "MAIL/", "ORIGIN My point\r\n"));
  p.s.backend.now.utcOffsetMinutes = 60;
  p.Put("MAIL/7.MSG", FromAnotherZone());
  ASSERT_EQ(p.Screen(""), -1);
  EXPECT_EQ(p.s.RowTrimmed(3), "From: Jim Sender On 512/3.9, Point under");
  ASSERT_EQ(p.Continue("R<Enter><Enter>Thanks^KDA1<Enter>Eall<Enter>Echo<Enter><Enter>Hi^KD"), -1);
  FixtureMessage reply = Written();
  reply.to = "Jim Sender";
  reply.destNet = 512;
  reply.destNode = 3;
  reply.subject = "Meeting";
  reply.text = "\x01TOPT 9\r\nThanks\r\n";
  EXPECT_EQ(p.File("MAIL/8.MSG"), MessageBytes(reply));
  EXPECT_EQ(StoredNumber(p.File("MAIL/7.MSG"), kHdrNextReply), 0) << "classic headers carry no links";
  FixtureMessage echo = Written();
  echo.to = "All";
  echo.subject = "Echo";
  echo.text = "Hi\r\n";
  echo.timesRead = 1;
  EXPECT_EQ(p.File("ECHO/2.msg"), MessageBytes(echo));
  EXPECT_FALSE(p.s.Exists("KORVANE.SER"));
}

}  // namespace
