// Saving: broadcasts and carbon copies, the names and numbers of new files, and saves that
// fail without losing anything.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "compose/compose.h"
#include "editor/editor.h"
#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"
#include "scenario/editor_text.h"
#include "scenario/writing_session.h"

namespace {

// Saves messages through typed sessions, or by calling SaveMessage directly, and compares the
// files written with the expected bytes. The fixture starts with 41.MSG in the mail area, so the
// next save normally becomes 42.MSG. Tests that need a fault or a changed file call Start, arrange
// it and then Continue, because faults are counted from the moment they are armed. After a failed
// save the editor stays open, so those key strings go on with Esc and then either save again or
// leave the editor.
std::string ReadShippedFile(const std::string& relativePath) {
  std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Here s is the Scenario inherited from WritingPoint, and the program's state is reached through
// s.state. Tests that need another starting directory build a WritingPoint of their own.
struct WritingSave : ::testing::Test, WritingPoint {
  void SetUp() override {
    FixtureMessage m;
    m.text = "Original";
    Put("MAIL/41.MSG", m);
    s.WriteFile("MAIL/LASTREAD", LastReadBytes(41));
  }
  // The addressee fields of a saved file.
  struct Addressee {
    // The point is not among these fields; the tests look for it in the text, as a TOPT line.
    std::string name;
    int16_t net, node;
    bool operator==(const Addressee&) const = default;
  };
  Addressee To(const std::string& path) const {
    const std::string file = File(path);
    return Addressee{StoredText(file, kHdrToName, 36), StoredNumber(file, kHdrDestNet),
                     StoredNumber(file, kHdrDestNode)};
  }
  // The result keeps the closing NUL, so expected texts end in '\0'. A file shorter than the
  // header makes substr throw.
  std::string Text(const std::string& path) const { return File(path).substr(kHeaderSize); }
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace that
// encloses WritingSave.
void PrintTo(const WritingSave::Addressee& a, std::ostream* os) { *os << a.name << " " << a.net << "/" << a.node; }

TEST_F(WritingSave, BroadcastWritesOneCopyPerListedAddress) {
  // Only two of these lines give an address: the comment, the line with just a name and the blank
  // one are skipped. 512/3 has no name and takes the typed John Doe, while 512/4.1 brings its own
  // name and a point.
  s.WriteFile("list.txt", "; my points\r\n512/3\r\nMary only\r\n\r\n512/4.1 MARY VAN MAJOR\r\n");
  ASSERT_EQ(Session("EJohn Doe<Enter>=list.txt<Enter><Enter>News<Enter><Enter>Hi all^KD"), 0);
  EXPECT_EQ(To("MAIL/42.MSG"), (Addressee{"John Doe", 512, 3}));
  EXPECT_EQ(To("MAIL/43.MSG"), (Addressee{"Mary Van major", 512, 4}));
  EXPECT_FALSE(s.Exists("MAIL/44.MSG"));
  // The NUL is added as a char, since one inside the literal would end the string there.
  EXPECT_EQ(Text("MAIL/42.MSG"), std::string("Hi all\r\n") + '\0');
  EXPECT_EQ(Text("MAIL/43.MSG"), std::string("\x01TOPT 1\r\nHi all\r\n") + '\0');
  EXPECT_EQ(s.state->msgbase.area.MessageCount, 3);
}

// Three ways back to the address prompt: N to the question, Y with no file name, and Enter for a
// file that does not exist. The 5 then addresses a single ordinary message.
TEST_F(WritingSave, BroadcastAnsweredNoOrWithoutAFileAsksForTheAddressAgain) {
  ASSERT_EQ(Session("EJohn Doe<Enter>=list.txt<Enter>N=<Enter>Y=nofile<Enter><Enter>5<Enter>One<Enter><Enter>Hi^KD"), 0);
  EXPECT_EQ(To("MAIL/42.MSG"), (Addressee{"John Doe", 2426, 5}));
  EXPECT_FALSE(s.Exists("MAIL/43.MSG"));
}

TEST_F(WritingSave, CarbonCopiesGoToTheMessageAndThenToEveryListEntry) {
  // The list is typed into the editor and written by ^K A; then the message itself is typed.
  ASSERT_EQ(Session("EJohn Doe<Enter>512/3.7<Enter>Plans<Enter><Enter>"
                    "512/4 ann other<Enter>512/5^KAy^QEThe message^KD"),
            0);
  // The two 0x1A bytes end the list and must not be read as part of the last address.
  EXPECT_EQ(File("Carbons"), "512/4 ann other\r\n512/5\x1a\x1a");
  EXPECT_EQ(To("MAIL/42.MSG"), (Addressee{"John Doe", 512, 3}));
  EXPECT_EQ(To("MAIL/43.MSG"), (Addressee{"Ann Other", 512, 4}));
  EXPECT_EQ(To("MAIL/44.MSG"), (Addressee{"Ann Other", 512, 5}));  // no name: the one before
  EXPECT_EQ(Text("MAIL/42.MSG"), std::string("\x01TOPT 7\r\nThe message\r\n") + '\0');
  // The notice names the first addressee, point included. Only the copies carry it, and they have
  // no TOPT line because 512/4 and 512/5 name no point.
  const std::string notice =
      "*  Carbon Copy from a message originally to\r\n*  John Doe on 512/3.7 Point under \r\n\r\n";
  EXPECT_EQ(Text("MAIL/43.MSG"), notice + "The message\r\n" + '\0');
  EXPECT_EQ(Text("MAIL/44.MSG"), notice + "The message\r\n" + '\0');
  EXPECT_TRUE(s.state->compose.request.Broadcast) << "stays set after carbon copies";
}

TEST_F(WritingSave, CarbonCopiesWithoutAListWriteOnlyTheMessage) {
  ASSERT_EQ(Start(), -1);
  // The first file created after start-up is the list itself; Esc answers the failure and typing
  // goes on in the same editor.
  ArmFault(s.host, FaultKind::Create, 1, kFileDirectoryFull);  // "Carbons" cannot be written
  EXPECT_EQ(Continue("EJohn Doe<Enter>5<Enter>Plans<Enter><Enter>512/4^KAy<Esc>^QEText^KD"), -1);
  EXPECT_FALSE(s.Exists("Carbons"));
  EXPECT_EQ(To("MAIL/42.MSG"), (Addressee{"John Doe", 2426, 5}));
  EXPECT_FALSE(s.Exists("MAIL/43.MSG"));
}

// The highest number decides, not the majority or the first file: 3.MSG beside 41.msg gives
// 42.msg. With no file to follow, the extension is lower case.
TEST_F(WritingSave, NewFilesFollowTheCaseOfTheAreasHighestFile) {
  struct Case {
    std::vector<std::string> present;
    std::string expected;
  } cases[] = {
      {{"41.MSG"}, "42.MSG"},
      {{"41.msg"}, "42.msg"},
      {{"3.MSG", "41.msg"}, "42.msg"},
      {{"3.msg", "41.MSG"}, "42.MSG"},
      {{}, "2.msg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    WritingPoint p;
    for (const std::string& name : c.present) p.Put("MAIL/" + name, FixtureMessage{});
    ASSERT_EQ(p.Session("EJohn Doe<Enter>5<Enter>Case<Enter><Enter>Hi^KD"), 0);
    EXPECT_TRUE(p.s.Exists("MAIL/" + c.expected));
    EXPECT_EQ(p.s.state->msgbase.area.HighMessage, c.present.empty() ? 2 : 42);
  }
}

// Number 1 is left to a tosser's high-water mark: the first message of an empty area is 2.
TEST_F(WritingSave, FirstMessageOfAnEmptyAreaIsTwoAndBecomesCurrent) {
  // The fixture's own area already holds message 41, so an empty one is needed.
  WritingPoint p;
  ASSERT_EQ(p.Session("EJohn Doe<Enter>5<Enter>First<Enter><Enter>Hi^KD"), 0);
  FixtureMessage expected = Written();
  expected.to = "John Doe";
  expected.destNet = 2426;
  expected.destNode = 5;
  expected.subject = "First";
  expected.text = "Hi\r\n";
  expected.timesRead = 1;  // shown after the save
  // Comparing whole files also covers the header fields that no other test here reads.
  EXPECT_EQ(p.File("MAIL/2.msg"), MessageBytes(expected));
  const MsgbaseState& base = p.s.state->msgbase;
  EXPECT_EQ(base.area.CurrentMessage, 2);
  EXPECT_EQ(base.area.LowMessage, 2);
  EXPECT_EQ(base.area.MessageCount, 1);
}

TEST_F(WritingSave, AMessageWrittenMeanwhileByAnotherProgramIsKept) {
  ASSERT_EQ(Start(), -1);
  FixtureMessage tossed;
  tossed.subject = "Tossed in";
  Put("MAIL/42.msg", tossed);  // after the area was scanned
  ASSERT_EQ(Continue("EJohn Doe<Enter>5<Enter>Mine<Enter><Enter>Hi^KD"), -1);
  EXPECT_EQ(File("MAIL/42.msg"), MessageBytes(tossed));
  // Number 42 counts as taken although the existing file is 42.msg and the area's own case was
  // .MSG. The new file then follows the case of 42.msg.
  EXPECT_EQ(StoredText(File("MAIL/43.msg"), kHdrSubject, 72), "Mine");  // 42.msg is the highest now
  EXPECT_EQ(s.state->msgbase.area.HighMessage, 43);
  EXPECT_EQ(s.state->msgbase.area.MessageCount, 3);
}

TEST_F(WritingSave, AFailedSaveKeepsTheTextInTheEditorForAnotherTry) {
  struct Case {
    FaultKind kind;
    FileResult code;
  } cases[] = {{FaultKind::Create, kFileDirectoryFull}, {FaultKind::Write, kFileDiskWriteError}};
  for (const Case& c : cases) {
    WritingPoint p;
    p.Put("MAIL/41.MSG", FixtureMessage{});
    ASSERT_EQ(p.Start(), -1);
    // Only the first attempt fails, so the second ^KD goes through.
    ArmFault(p.s.host, c.kind, 1, c.code);
    p.s.Keys("EJohn Doe<Enter>5<Enter>Retry<Enter><Enter>Keep me^KD");
    // The failure shows on the prompt line and waits for Esc; the editor is still open then.
    p.s.Keys("<Esc> too^KD");
    ASSERT_EQ(p.Continue(""), -1);
    // The added words follow the kept text directly, and the failed attempt used up no number: the
    // retry is still 42.
    EXPECT_EQ(p.File("MAIL/42.MSG").substr(kHeaderSize), std::string("Keep me too\r\n") + '\0');
    EXPECT_FALSE(p.s.Exists("MAIL/43.MSG"));
    EXPECT_EQ(p.s.state->msgbase.area.HighMessage, 42);
    EXPECT_EQ(p.s.state->msgbase.area.MessageCount, 2);
  }
}

// A save that cannot be written is shown by number and the editor keeps its text; so is one past
// the 1 MiB ceiling, which is never saved cut.
TEST(WritingSaveFailure, IsShownByNumberOnThePromptLineAndTheEditorStays) {
  struct Case {
    const char* shown;
    // Runs after BeginEditing, because one case replaces the text of the open editor. Its 40 lines
    // of 30000 characters make 1,200,000 bytes, above the limit of 1,048,576 even before line
    // ends.
    void (*arrange)(Scenario&);
  } cases[] = {
      {"Not saved: Disk write error - Press <Esc>",
       [](Scenario& sc) { ArmFault(sc.host, FaultKind::Write, 1, kFileDiskWriteError); }},
      {"Not saved: Message text longer than 1048576 bytes - Press <Esc>",
       [](Scenario& sc) { SetEditorText(*sc.state, std::vector<std::string>(40, std::string(30000, 'x'))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Scenario sc;
    State& st = *sc.state;
    // No start-up runs here, so the message file and the mail directory are set by hand; the
    // shipped file supplies the wording expected on the prompt line.
    sc.WriteFile("KORVAERR.MSG", ReadShippedFile("data/KORVAERR.MSG"));
    sc.MakeDir("MAIL");
    st.msgbase.area.MailDirectory = "MAIL/";
    st.msgbase.fields.ToName = "John Doe";
    ASSERT_TRUE(BeginEditing(st, EditorEntry{"ENTER NEW MESSAGE"}));
    c.arrange(sc);
    sc.Keys("<Esc>");
    EXPECT_EQ(sc.Run(SaveMessage), -1);
    EXPECT_EQ(sc.RowTrimmed(6), c.shown);
    EXPECT_FALSE(st.editor.quitRequest);
    EXPECT_FALSE(st.compose.saved);
    EXPECT_EQ(st.msgbase.area.HighMessage, 0);
    EXPECT_EQ(st.msgbase.area.MessageCount, 0);
    // A failed save leaves the editor open, so the test closes what BeginEditing opened.
    EndEditing(st);
  }
}

TEST(WritingSaveFailure, ABroadcastWhoseListIsGoneKeepsTheEditorOpen) {
  Scenario sc;
  State& st = *sc.state;
  sc.MakeDir("MAIL");
  st.msgbase.area.MailDirectory = "MAIL/";
  st.compose.request.Broadcast = true;
  // The list is named directly in the state, since the address prompt would not accept a file that
  // cannot be opened.
  st.reader.AddressListFile = "gone.lst";
  ASSERT_TRUE(BeginEditing(st, EditorEntry{"ENTER BROADCAST MESSAGE"}));
  sc.Keys("<Esc>");
  EXPECT_EQ(sc.Run(SaveMessage), -1);
  EXPECT_TRUE(sc.backend.keys.empty()) << "the failure waited for Esc";
  EXPECT_FALSE(st.editor.quitRequest);
  EXPECT_FALSE(st.compose.saved);
  EndEditing(st);
}

TEST_F(WritingSave, AFailedCopyOfABroadcastIsReportedAndTheOthersWritten) {
  s.WriteFile("list.txt", "512/3\r\n512/4 Ann\r\n512/5 Bob\r\n");
  ASSERT_EQ(Start(), -1);
  // The second create is the second list entry. Bob's copy then takes 43, so the failed one leaves
  // no gap in the numbers.
  ArmFault(s.host, FaultKind::Create, 2, kFileDirectoryFull);  // the copy to Ann
  ASSERT_EQ(Continue("EJohn Doe<Enter>=list.txt<Enter>YNews<Enter><Enter>Hi^KD<Esc>^KQy"), -1);
  EXPECT_EQ(To("MAIL/42.MSG"), (Addressee{"John Doe", 512, 3}));
  EXPECT_EQ(To("MAIL/43.MSG"), (Addressee{"Bob", 512, 5}));
  EXPECT_FALSE(s.Exists("MAIL/44.MSG"));
}

TEST_F(WritingSave, AChangeThatCannotBeWrittenLeavesTheMessageAsItWas) {
  const std::string before = File("MAIL/41.MSG");
  ASSERT_EQ(Start(), -1);
  // Start-up shows the message and so changes its header; the date is therefore compared with this
  // later reading, the text with the one before.
  const std::string shown = File("MAIL/41.MSG");  // counted as shown once
  // A change reaches the old file only through a rename, so failing that step must leave the old
  // text in place.
  ArmFault(s.host, FaultKind::Rename, 1, kFileAccessDenied);
  ASSERT_EQ(Continue("C<Enter>Changed ^KD<Esc>^KQy"), -1);
  EXPECT_EQ(File("MAIL/41.MSG").substr(kHeaderSize), before.substr(kHeaderSize));
  EXPECT_EQ(StoredText(File("MAIL/41.MSG"), kHdrDateTime, 20), StoredText(shown, kHdrDateTime, 20));
}

TEST_F(WritingSave, AForwardThatCannotBeWrittenKeepsTheOriginal) {
  ASSERT_EQ(Start(), -1);
  ArmFault(s.host, FaultKind::Create, 1, kFileDirectoryFull);
  ASSERT_EQ(Continue("FAnn<Enter>5<Enter>Fwd<Enter><Enter> "), -1);  // a key after the notice
  EXPECT_TRUE(s.Exists("MAIL/41.MSG"));
  EXPECT_FALSE(s.Exists("MAIL/42.MSG"));
}

TEST_F(WritingSave, AMoveThatCannotBeWrittenKeepsTheOriginal) {
  s.WriteFile("ECHO/LASTREAD", LastReadBytes(0));
  ASSERT_EQ(Start(), -1);
  // The copy fails while being written, so the test also checks that no partial file stays in ECHO
  // and that area 0 is still current with its one message.
  ArmFault(s.host, FaultKind::Write, 1, kFileDiskWriteError);
  ASSERT_EQ(Continue("M1<Enter> "), -1);
  EXPECT_TRUE(s.Exists("MAIL/41.MSG"));
  EXPECT_FALSE(s.Exists("ECHO/1.msg"));
  EXPECT_EQ(s.state->msgbase.area.CurrentArea, 0);
  EXPECT_EQ(s.state->msgbase.area.MessageCount, 1);
}

// A 22 KB text was once saved as its first 8,180 bytes without a word.
TEST_F(WritingSave, ALongMessageIsSavedWhole) {
  // Word wrap is off so that line ends fall only where Enter was typed.
  std::string keys = "EJohn Doe<Enter>5<Enter>Long<Enter><Enter>^OW";  // no word wrap
  std::string typed;
  for (int i = 0; i < 302; ++i) {
    // The leading number makes a lost or repeated line visible. The 302 lines come to 796 digits
    // plus 302 times 72 bytes, 22,540 in all.
    const std::string line = std::to_string(i) + std::string(70, 'x');
    keys += line + "<Enter>";
    typed += line + "\r\n";
  }
  ASSERT_EQ(Session(keys + "^KD"), 0);
  // The text already ends in a line end, so the save adds no second one, unlike texts such as "Hi"
  // that get theirs when saved.
  EXPECT_EQ(Text("MAIL/42.MSG"), typed + '\0');
}

}  // namespace
