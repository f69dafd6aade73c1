// The area directory under the feet of other programs and permissions: a directory that takes no
// new file, messages deleted or added by a tosser while the area is open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "scenario/writing_session.h"

namespace {

struct ReliabilityArea : ::testing::Test, WritingPoint {
  FixtureMessage seven, nine;
  void SetUp() override {
    seven.subject = "Seven";
    seven.text = "Text of seven";
    nine.subject = "Nine";
    nine.text = "Text of nine";
    Put("MAIL/7.MSG", seven);
    Put("MAIL/9.MSG", nine);
    s.WriteFile("MAIL/LASTREAD", LastReadBytes(7));
  }
  // Everything open to all, then the net mail area's directory and files as given.
  void LockMailArea(mode_t directoryMode, mode_t fileMode) {
    for (const char* path : {"", "/KORVANE.CFG", "/KORVANE.ARE"}) chmod((s.dir + path).c_str(), 0777);
    for (const char* dir : {"/ECHO", "/OTHER"}) chmod((s.dir + dir).c_str(), 0777);
    for (const char* file : {"/MAIL/7.MSG", "/MAIL/9.MSG", "/MAIL/LASTREAD"}) chmod((s.dir + file).c_str(), fileMode);
    chmod((s.dir + "/MAIL").c_str(), directoryMode);
  }
  std::string Subject(const std::string& path) const { return StoredText(File(path), kHdrSubject, 72); }
};

TEST_F(ReliabilityArea, ADirectoryThatTakesNoNewFileIsReadAndItsLastReadKept) {
  LockMailArea(0555, 0666);  // a shared area: its files ours to mark, the directory not
  const int status = RunInChild(true, [&] {
    if (Start() != -1) return 1;
    // Next raises LASTREAD; a new message cannot be created and the editor keeps its text, which
    // ^K W can still write elsewhere.
    if (Continue("NEJohn Doe<Enter>5<Enter>Locked<Enter><Enter>Kept text^KD<Esc>^KWkept.txt<Enter>^KQy") != -1)
      return 2;
    return s.state->msgbase.area.CurrentMessage == 9 ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(File("kept.txt"), "Kept text\x1a\x1a");
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(9));
  EXPECT_EQ(StoredNumber(File("MAIL/9.MSG"), kHdrTimesRead), 2);  // shown after Next and after Enter
  EXPECT_FALSE(s.Exists("MAIL/10.msg") || s.Exists("MAIL/10.MSG"));
}

TEST_F(ReliabilityArea, AnAreaThatCannotBeWrittenAtAllIsAMailareaProblem) {
  LockMailArea(0555, 0444);  // files that cannot be written count as missing, LASTREAD too
  const std::string before = File("MAIL/7.MSG");
  const int status = RunInChild(true, [&] {
    if (Start() != 1) return 1;  // an I/O error, not success
    return s.ScreenText().find("Mailarea problem with MAIL/ (permission denied). Is your directory definition") !=
                   std::string::npos
               ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(File("MAIL/7.MSG"), before);
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(7));
}

TEST_F(ReliabilityArea, AMessageDeletedByAnotherProgramIsNotRecreated) {
  ASSERT_EQ(Start(), -1);
  std::remove((s.dir + "/MAIL/9.MSG").c_str());  // after the scan
  ASSERT_EQ(Continue("N"), -1);
  // Next at the end counts the changed directory again: 7 is the last message now.
  EXPECT_EQ(s.state->msgbase.area.CurrentMessage, 7);
  EXPECT_EQ(s.state->msgbase.area.HighMessage, 7);
  EXPECT_EQ(s.RowTrimmed(1).substr(0, 11), "Message #7,");
  EXPECT_FALSE(s.Exists("MAIL/9.MSG"));
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(7));

  std::remove((s.dir + "/MAIL/7.MSG").c_str());
  ASSERT_EQ(Continue("P"), -1);  // nothing opens any more: stays on the lowest number
  EXPECT_EQ(s.state->msgbase.area.CurrentMessage, 7);
  EXPECT_FALSE(s.Exists("MAIL/7.MSG"));
  // Killing what is already gone: two bells, nothing touched.
  EXPECT_EQ(Continue("K"), -1);
  EXPECT_EQ(s.backend.bells, 2);
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(7));
}

TEST_F(ReliabilityArea, MessagesAddedWhileTheAreaIsOpenAreFoundAndNeverWrittenOver) {
  ASSERT_EQ(Start(), -1);
  FixtureMessage tossed;
  tossed.subject = "Tossed 8";
  Put("MAIL/8.msg", tossed);  // in a gap
  tossed.subject = "Tossed 10";
  Put("MAIL/10.msg", tossed);  // above the highest
  tossed.subject = "Tossed 11";
  Put("MAIL/11.msg", tossed);
  const MsgbaseState& base = s.state->msgbase;
  const int shown[] = {8, 9, 10, 11, 11};
  for (int expected : shown) {
    ASSERT_EQ(Continue("N"), -1);
    EXPECT_EQ(base.area.CurrentMessage, expected);
  }
  EXPECT_EQ(base.area.HighMessage, 11);
  EXPECT_EQ(base.area.MessageCount, 5) << "Next at the end counted the changed directory again";
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(11));

  tossed.subject = "Tossed 12";
  Put("MAIL/12.msg", tossed);  // while the user writes
  ASSERT_EQ(Continue("EJohn Doe<Enter>5<Enter>Mine<Enter><Enter>Hi^KD"), -1);
  EXPECT_EQ(Subject("MAIL/12.msg"), "Tossed 12");
  EXPECT_EQ(Subject("MAIL/13.msg"), "Mine");
  EXPECT_EQ(base.area.HighMessage, 13);
}

TEST_F(ReliabilityArea, NextAtTheEndFindsMailTossedBeyondAGap) {
  ASSERT_EQ(Start(), -1);
  ASSERT_EQ(Continue("N"), -1);
  ASSERT_EQ(s.state->msgbase.area.CurrentMessage, 9);
  FixtureMessage tossed;
  tossed.subject = "Tossed 20";
  Put("MAIL/20.msg", tossed);
  ASSERT_EQ(Continue("N"), -1);
  EXPECT_EQ(s.state->msgbase.area.CurrentMessage, 20);
  EXPECT_EQ(s.state->msgbase.area.HighMessage, 20);
  EXPECT_EQ(s.state->msgbase.area.MessageCount, 3);
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(20));

  // The same in an area that was empty when it was entered.
  WritingPoint empty;
  ASSERT_EQ(empty.Start(), -1);
  empty.Put("MAIL/20.msg", tossed);
  ASSERT_EQ(empty.Continue("N"), -1);
  EXPECT_EQ(empty.s.state->msgbase.area.CurrentMessage, 20);
  EXPECT_EQ(empty.s.RowTrimmed(5).substr(0, 15), "Subj: Tossed 20");
}

}  // namespace
