// JAM bases as mail areas in whole sessions: reading a tossed base, the control-line view, and the
// bytes Enter, Reply, Change, Kill, Move and the last-read record leave in the base.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scenario/writing_session.h"
#include "unit/jam_fixture.h"

namespace {

constexpr uint32_t kJamDeletedBit = 0x80000000u;
constexpr uint32_t kJamLocalBit = 0x00000001u;
constexpr uint32_t kJamTypeEchoBit = 0x01000000u;

std::string FieldOf(const jamfix::Header& h, uint16_t id) {
  for (const jamfix::Field& f : h.fields)
    if (f.id == id) return f.data;
  return "<none>";
}

struct JamArea : ::testing::Test, WritingPoint {
  void SetUp() override {
    s.WriteFile("KORVANE.ARE", "ECHO/ Echo area\r\nJAM:JAMS/echo Jam area\r\n");
    s.MakeDir("JAMS");
    jamfix::Message first = jamfix::Echo("Ann Other", "All", "First topic", "Hello from Ann\rSecond line\r");
    first.fields.push_back({2002, "2426/100"});
    jamfix::Message second = jamfix::Echo("Bob Smith", "Tom Gardner", "Second topic", "Hi Tom\r");
    jamfix::Save(jamfix::Build({first, second}), s.dir + "/JAMS/echo");
  }
  std::string Jhr() const { return File("JAMS/echo.jhr"); }
  std::string Jdx() const { return File("JAMS/echo.jdx"); }
  // The header that index record n (0-based) points at.
  jamfix::Header Indexed(size_t n) const { return jamfix::HeaderAt(Jhr(), jamfix::At32(Jdx(), n * 8 + 4)); }
  size_t IndexRecords() const { return Jdx().size() / 8; }
};

TEST_F(JamArea, ReadsTossedMessagesAndShowsTheirSubfieldsAsControlLines) {
  ASSERT_EQ(Screen("A2<Enter>"), -1);
  EXPECT_EQ(s.RowTrimmed(1).substr(0, 10), "Message #1");
  EXPECT_NE(s.RowTrimmed(3).find("Ann Other"), std::string::npos);
  EXPECT_NE(s.RowTrimmed(5).find("First topic"), std::string::npos);
  EXPECT_EQ(s.RowTrimmed(7), "Hello from Ann");
  EXPECT_EQ(s.RowTrimmed(8), "Second line");
  EXPECT_EQ(s.RowTrimmed(9), "SEEN-BY: 2426/100");
  ASSERT_EQ(Continue("S1<Enter>"), -1);
  const std::string screen = s.ScreenText();
  EXPECT_NE(screen.find("MSGID: 2:2426/100 1a2b3c4d"), std::string::npos) << screen;
  EXPECT_NE(screen.find("PATH: 2426/100"), std::string::npos) << screen;
  ASSERT_EQ(Continue("SN"), -1);
  EXPECT_NE(s.RowTrimmed(3).find("Bob Smith"), std::string::npos);
  EXPECT_EQ(s.RowTrimmed(7), "Hi Tom");
}

// Goto a number the base killed: only the trouble line, no other message's header under it.
TEST_F(JamArea, GotoAKilledNumberShowsOnlyTheTrouble) {
  jamfix::Message killed = jamfix::Echo("Ann Other", "All", "Gone", "Gone\r");
  killed.killedInIndex = true;
  jamfix::Save(jamfix::Build({jamfix::Echo("Ann Other", "All", "One", "One\r"), killed,
                              jamfix::Echo("Ann Other", "All", "Three", "Three\r")}),
               s.dir + "/JAMS/echo");
  ASSERT_EQ(Screen("A2<Enter>2<Enter>"), -1);
  EXPECT_EQ(s.RowTrimmed(1), "Trouble with #2 JAMS/echo.jhr");
  EXPECT_EQ(s.RowTrimmed(3), "");
  ASSERT_EQ(Continue("N"), -1);
  EXPECT_NE(s.RowTrimmed(5).find("Three"), std::string::npos);
}

// A tosser may leave ActiveMsgs wrong: the area counts the live index records then.
TEST_F(JamArea, AWrongActiveMsgsDoesNotChangeTheCount) {
  jamfix::Message killed = jamfix::Echo("Ann Other", "All", "Gone", "Gone\r");
  killed.killedInIndex = true;
  for (uint32_t activeMsgs : {0u, 2u, 7u}) {
    jamfix::Base b = jamfix::Build({jamfix::Echo("Ann Other", "All", "One", "One\r"), killed,
                                    jamfix::Echo("Ann Other", "All", "Three", "Three\r")});
    b.jhr.replace(12, 4, std::string(reinterpret_cast<const char*>(&activeMsgs), 4));  // little-endian host
    jamfix::Save(b, s.dir + "/JAMS/echo");
    ASSERT_EQ(Screen("A2<Enter>"), -1);
    EXPECT_EQ(s.state->msgbase.area.MessageCount, 2) << activeMsgs;
    EXPECT_EQ(s.state->msgbase.area.HighMessage, 3) << activeMsgs;
  }
}

TEST_F(JamArea, ReadingCountsTheShowingAndKeepsTheLastReadRecord) {
  ASSERT_EQ(Session("A2<Enter>N"), 0);
  EXPECT_EQ(Indexed(1).timesRead, 1u);
  EXPECT_TRUE(Indexed(1).attributes & 0x00000008u) << "the Read bit on mail to the user";
  EXPECT_FALSE(Indexed(0).attributes & 0x00000008u);
  const std::string jlr = File("JAMS/echo.jlr");
  ASSERT_EQ(jlr.size(), 16u);
  EXPECT_EQ(jamfix::At32(jlr, 0), jamfix::LowerCrc("Tom Gardner"));
  EXPECT_EQ(jamfix::At32(jlr, 8), 2u);
  EXPECT_FALSE(s.Exists("JAMS/LASTREAD") || s.Exists("JAMS/1.msg") || s.Exists("JAMS/3.msg"));
  // The next session starts where this one stopped.
  WritingPoint again;
  again.s.WriteFile("KORVANE.ARE", "ECHO/ Echo area\r\nJAM:" + s.dir + "/JAMS/echo Jam area\r\n");
  ASSERT_EQ(again.Screen("A2<Enter>"), -1);
  EXPECT_EQ(again.s.RowTrimmed(1).substr(0, 10), "Message #2");
}

TEST_F(JamArea, EnterAppendsAnEchoMessageToTheBase) {
  ASSERT_EQ(Session("A2<Enter>Eall<Enter>New topic<Enter><Enter>Line one<Enter>line two^KD"), 0);
  ASSERT_EQ(IndexRecords(), 3u);
  const jamfix::Header h = Indexed(2);
  EXPECT_EQ(h.number, 3u);
  EXPECT_EQ(FieldOf(h, 2), "Tom Gardner");
  EXPECT_EQ(FieldOf(h, 3), "All");
  EXPECT_EQ(FieldOf(h, 6), "New topic");
  EXPECT_EQ(h.attributes & (kJamLocalBit | kJamTypeEchoBit), kJamLocalBit | kJamTypeEchoBit);
  EXPECT_EQ(File("JAMS/echo.jdt").substr(h.textOffset, h.textLength), "Line one\rline two\r");
  EXPECT_EQ(jamfix::At32(Jhr(), 12), 3u) << "ActiveMsgs";
  EXPECT_FALSE(s.Exists("JAMS/3.msg") || s.Exists("JAMS/LASTREAD"));
}

TEST_F(JamArea, ReplyLinksItselfToTheMessageItAnswers) {
  ASSERT_EQ(Session("A2<Enter>R<Enter><Enter>Thanks^KD"), 0);
  ASSERT_EQ(IndexRecords(), 3u);
  EXPECT_EQ(FieldOf(Indexed(2), 3), "Ann Other");
  EXPECT_EQ(Indexed(2).replyTo, 1u);
  EXPECT_EQ(Indexed(0).reply1st, 3u);
}

TEST_F(JamArea, ChangeAppendsTheNewHeaderAndDeletesTheOld) {
  const uint32_t oldOffset = jamfix::At32(Jdx(), 4);
  ASSERT_EQ(Session("A2<Enter>C<Enter><Down>Changed ^KD"), 0);
  EXPECT_NE(jamfix::At32(Jdx(), 4), oldOffset);
  const jamfix::Header old = jamfix::HeaderAt(Jhr(), oldOffset);
  EXPECT_TRUE(old.attributes & kJamDeletedBit);
  EXPECT_EQ(old.textLength, 0u);
  const jamfix::Header now = Indexed(0);
  EXPECT_EQ(FieldOf(now, 6), "First topic");
  EXPECT_EQ(FieldOf(now, 4), "2:2426/100 1a2b3c4d") << "the MSGID stays a subfield";
  EXPECT_EQ(File("JAMS/echo.jdt").substr(now.textOffset, now.textLength).substr(0, 14), "Changed Hello ");
}

TEST_F(JamArea, KillMarksTheMessageDeletedInHeaderAndIndex) {
  ASSERT_EQ(Session("A2<Enter>Ky"), 0);
  EXPECT_EQ(jamfix::At32(Jdx(), 0), 0xFFFFFFFFu);
  EXPECT_EQ(jamfix::At32(Jdx(), 4), 0xFFFFFFFFu);
  EXPECT_EQ(jamfix::At32(Jhr(), 12), 1u) << "ActiveMsgs";
  EXPECT_EQ(s.state->msgbase.area.CurrentMessage, 2);
}

TEST_F(JamArea, MoveGoesBothWaysBetweenJamAndMsgDirectories) {
  ASSERT_EQ(Session("A2<Enter>M1<Enter>"), 0);
  const std::string moved = File("ECHO/2.msg");  // 1 is where a tosser keeps its mark
  ASSERT_GT(moved.size(), 190u);
  EXPECT_EQ(moved.substr(0, 9), "Ann Other");
  const std::string text = moved.substr(190);
  EXPECT_NE(text.find("\x01MSGID: 2:2426/100 1a2b3c4d\r"), std::string::npos);
  EXPECT_NE(text.find("Hello from Ann\rSecond line\rSEEN-BY: 2426/100\r\x01PATH: 2426/100\r"), std::string::npos);
  EXPECT_EQ(jamfix::At32(Jdx(), 4), 0xFFFFFFFFu) << "the original is killed";

  // And back: the *.MSG message becomes a JAM message with its lines as subfields.
  WritingPoint back;
  back.s.WriteFile("KORVANE.ARE", "ECHO/ Echo area\r\nJAM:JAMS/echo Jam area\r\n");
  back.s.MakeDir("ECHO");
  back.s.WriteFile("ECHO/1.msg", moved);
  back.s.MakeDir("JAMS");
  ASSERT_EQ(back.Session("A1<Enter>M2<Enter>"), 0);
  EXPECT_FALSE(back.s.Exists("ECHO/1.msg"));
  const std::string jhr = back.File("JAMS/echo.jhr");
  const jamfix::Header h = jamfix::HeaderAt(jhr, jamfix::At32(back.File("JAMS/echo.jdx"), 4));
  EXPECT_EQ(FieldOf(h, 2), "Ann Other");
  EXPECT_EQ(FieldOf(h, 4), "2:2426/100 1a2b3c4d");
  EXPECT_EQ(FieldOf(h, 2001), "2426/100");
  EXPECT_EQ(FieldOf(h, 2002), "2426/100");
  EXPECT_TRUE(h.attributes & kJamTypeEchoBit);
  EXPECT_EQ(back.File("JAMS/echo.jdt").substr(h.textOffset, h.textLength), "Hello from Ann\rSecond line\r");
}

// A message that replied to number 1 of its own base is no reply to number 1 of another base, nor
// is a *.MSG message that replied to number 1 of its directory.
TEST_F(JamArea, AMovedMessageTakesNoReplyLinksAlong) {
  s.WriteFile("KORVANE.ARE", "ECHO/ Echo area\r\nJAM:JAMS/echo Jam area\r\nJAM:JAMS/other Other base\r\n");
  jamfix::Message reply = jamfix::Echo("Ann Other", "All", "Re: Topic", "Agreed\r");
  reply.replyTo = 1;
  jamfix::Save(jamfix::Build({jamfix::Echo("Bob Smith", "All", "Topic", "Well\r"), reply}), s.dir + "/JAMS/other");
  FixtureMessage stored;
  stored.to = "All";
  std::string bytes = MessageBytes(stored);
  msg_fixture::PutNumber(bytes, 184, 1);  // reply to
  s.MakeDir("ECHO");
  s.WriteFile("ECHO/3.msg", bytes);
  ASSERT_EQ(Session("A3<Enter>2<Enter>M2<Enter>A1<Enter>M2<Enter>"), 0);
  ASSERT_EQ(IndexRecords(), 4u);
  EXPECT_EQ(Indexed(2).replyTo, 0u);
  EXPECT_EQ(Indexed(3).replyTo, 0u);
  EXPECT_EQ(Indexed(0).reply1st, 0u) << "the base's first message got no stranger as its reply";
}

TEST_F(JamArea, NetmailInAJamBaseThroughDirectoryMail) {
  // The configuration's value comes in capitals; the base is found under its own spelling.
  s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "JAM:NET/mail"));
  s.MakeDir("NET");
  jamfix::Save(jamfix::Build({}), s.dir + "/NET/mail");
  ASSERT_EQ(Session("EJohn Doe<Enter>512/3.7<Enter>Netmail<Enter><Enter>Hi^KD"), 0);
  const std::string jhr = File("NET/mail.jhr");
  ASSERT_FALSE(jhr.empty());
  const jamfix::Header h = jamfix::HeaderAt(jhr, jamfix::At32(File("NET/mail.jdx"), 4));
  EXPECT_TRUE(h.attributes & 0x02000000u) << "TypeNet";
  EXPECT_EQ(FieldOf(h, 1), "512/3.7");
  EXPECT_EQ(FieldOf(h, 3), "John Doe");
}

// Netmail read from a JAM base shows the points its addresses name, as a *.MSG file's lines do.
TEST_F(JamArea, NetmailFromAJamBaseShowsItsPoints) {
  s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "JAM:NET/mail"));
  s.MakeDir("NET");
  jamfix::Message m;
  m.fields = {{0, "2:2426/200.3"}, {1, "2:2426/100.7"}, {2, "Ann Other"}, {3, "Tom Gardner"}, {6, "Points"}};
  m.text = "Hi\r";
  m.attributes = 0x02000000;  // TypeNet
  jamfix::Save(jamfix::Build({m}), s.dir + "/NET/mail");
  ASSERT_EQ(Screen(""), -1);
  EXPECT_EQ(s.RowTrimmed(3), "From: Ann Other On 2426/200.3, Point under");
  EXPECT_EQ(s.RowTrimmed(4), "To  : Tom Gardner On 2426/100.7, Point under");
  EXPECT_EQ(s.RowTrimmed(7), "Hi");
}

// Another program holds the base's lock a while: the first save gives up after the wait and
// writes nothing, the text stays in the editor, and the same save a moment later goes in once.
TEST_F(JamArea, ALockedBaseKeepsTheEditorOpenAndWritesNothing) {
  ASSERT_EQ(Start(), -1);
  s.state->msgbase.jam.lockWaitMs = 800;
  ASSERT_EQ(Continue("A2<Enter>"), -1);
  const size_t before = Jhr().size();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open((s.dir + "/JAMS/echo.jhr").c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_len = 1;
    const char ok = fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    usleep(1200 * 1000);
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  ASSERT_EQ(Continue("Eall<Enter>Topic<Enter><Enter>Kept text^KD^KD"), -1);
  int status = 0;
  waitpid(holder, &status, 0);
  ASSERT_EQ(IndexRecords(), 3u) << "one message, from the second save";
  const jamfix::Header h = Indexed(2);
  EXPECT_EQ(File("JAMS/echo.jdt").substr(h.textOffset, h.textLength), "Kept text\r");
  EXPECT_EQ(Jhr().size(), before + 76 + h.subfieldLen) << "the refused save appended nothing";
}

// A message whose header lies past the end of .jhr is shown as damaged and can be killed; a base
// without its .jdt is never written into.
TEST_F(JamArea, ADamagedMessageIsShownAndKilledAndADamagedBaseRefusesWrites) {
  std::string jdx = Jdx();
  jdx[4] = jdx[5] = jdx[6] = '\x7f';  // message 1's header offset far past the end
  s.WriteFile("JAMS/echo.jdx", jdx);
  ASSERT_EQ(Screen("A2<Enter>"), -1);
  EXPECT_EQ(s.RowTrimmed(1), "Message #1, damaged");
  EXPECT_EQ(s.RowTrimmed(2), "Base: JAMS/echo.jhr");
  EXPECT_EQ(s.RowTrimmed(3), "Cannot be read: its header lies past the end of the .jhr file");
  ASSERT_EQ(Continue("Ky"), -1);
  EXPECT_EQ(jamfix::At32(Jdx(), 4), 0xFFFFFFFFu);
  EXPECT_EQ(s.state->msgbase.area.CurrentMessage, 2);

  WritingPoint other;
  other.s.WriteFile("KORVANE.ARE", "ECHO/ Echo area\r\nJAM:JAMS/echo Jam area\r\n");
  other.s.MakeDir("JAMS");
  jamfix::Save(jamfix::Build({jamfix::Echo("Ann Other", "All", "Topic", "Text\r")}), other.s.dir + "/JAMS/echo");
  std::remove((other.s.dir + "/JAMS/echo.jdt").c_str());
  const std::string jhr = other.File("JAMS/echo.jhr");
  ASSERT_EQ(other.Screen("A2<Enter>"), -1);
  EXPECT_EQ(other.s.RowTrimmed(3), "Cannot be read: the .jdt file with its text is missing");
  // The save is refused and the editor stays open: only discarding it leaves.
  ASSERT_EQ(other.Continue("EAll<Enter>New<Enter><Enter>Text^KD^KQy"), -1);
  EXPECT_EQ(other.File("JAMS/echo.jhr"), jhr);
  EXPECT_FALSE(other.s.Exists("JAMS/echo.jdt"));
}

}  // namespace
