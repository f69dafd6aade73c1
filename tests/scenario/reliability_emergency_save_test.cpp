// The text in the editor survives a hangup or termination: the host's emergency hook writes it in
// the form ^K W writes, and ^K R reads it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/emergency_save.h"
#include "editor/file_commands.h"
#include "platform/files.h"
#include "scenario/editor_session.h"

namespace {

using Lines = std::vector<std::string>;

// Fills the editor, calls the host's emergency hook as a signal would and checks the file and the
// notice it leaves. HOME belongs to the whole process, so it points to a directory inside the
// scenario only while a test runs and TearDown puts it back; the fallback save then stays out of
// the real home. The base SetUp runs first because the scenario's directory is used right after
// it.
struct EmergencySaveTest : EditorFixture {
  std::string savedHome;
  void SetUp() override {
    EditorFixture::SetUp();
    if (const char* home = std::getenv("HOME")) savedHome = home;
    sc.MakeDir("home");
    setenv("HOME", (sc.dir + "/home").c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", savedHome.c_str(), 1);
    EditorFixture::TearDown();
  }
  // What the terminal backend does on SIGHUP or SIGTERM.
  void Signal() {
    ASSERT_NE(sc.host.emergencySave, nullptr) << "armed while the editor is open";
    sc.host.emergencySave(sc.host.emergencyContext);
  }
  void TypeText() {
    SetEditorText(s, {"Dear Ann,", "a wrapped", "paragraph", "", "\x01kludge \xae\xff"});
    // Only "a wrapped" ends soft, so it is written with \x8d\n where the other lines get \r\n.
    Line(1)->flags = kSoftEnd;
  }
};

TEST_F(EmergencySaveTest, WritesTheTextAsWriteFileDoesAndReadFileGetsItBack) {
  TypeText();
  sc.Keys("written.txt<Enter>");
  ASSERT_EQ(sc.Run(WriteFileCommand), -1);

  Signal();
  EXPECT_EQ(sc.ReadFile("KORVANE.SAV"), sc.ReadFile("written.txt"));
  // The empty line goes out as a single blank and comes back empty below.
  EXPECT_EQ(sc.ReadFile("KORVANE.SAV"), "Dear Ann,\r\na wrapped\x8d\nparagraph\r\n \r\n\x01kludge \xae\xff\x1a\x1a");
  EXPECT_EQ(sc.host.emergencyNotice, "KORVANE: the text being edited was saved to KORVANE.SAV");

  // Empties the editor first, so that the lines compared below can only come from the file.
  SetEditorText(s, {""});
  sc.Keys("KORVANE.SAV<Enter>");
  ASSERT_EQ(sc.Run(ReadFileCommand), -1);
  EXPECT_EQ(EditorText(s), (Lines{"Dear Ann,", "a wrapped", "paragraph", "", "\x01kludge \xae\xff"}));
  EXPECT_TRUE(EndsSoft(*Line(1)));
  EXPECT_FALSE(EndsSoft(*Line(0)));
}

TEST_F(EmergencySaveTest, AnEarlierSaveIsNeverWrittenOver) {
  sc.WriteFile("korvane.sav", "earlier rescue");
  sc.WriteFile("KORVANE.SV1", "older still");
  TypeText();
  Signal();
  EXPECT_EQ(sc.ReadFile("korvane.sav"), "earlier rescue");
  EXPECT_EQ(sc.ReadFile("KORVANE.SV1"), "older still");
  // korvane.sav counts as taken in spite of its case, and so does SV1, which leaves SV2 as the
  // first free name.
  EXPECT_EQ(sc.ReadFile("KORVANE.SV2").substr(0, 9), "Dear Ann,");
}

TEST_F(EmergencySaveTest, GoesToHomeWhenTheCurrentDirectoryTakesNothing) {
  TypeText();
  struct Case {
    FaultKind kind;
    FileResult code;
  } cases[] = {{FaultKind::Create, kFileDirectoryFull}, {FaultKind::Write, kFileDiskWriteError}};
  for (const Case& c : cases) {
    // A save left by the case before would push this one on to another name.
    std::remove((sc.dir + "/home/KORVANE.SAV").c_str());
    std::remove((sc.dir + "/KORVANE.SAV").c_str());
    // The fault spoils the save in the current directory, while the one in home still succeeds
    // with it armed.
    ArmFault(sc.host, c.kind, 1, c.code);
    Signal();
    EXPECT_EQ(sc.ReadFile("home/KORVANE.SAV").substr(0, 9), "Dear Ann,");
    EXPECT_EQ(sc.host.emergencyNotice, "KORVANE: the text being edited was saved to " + sc.dir + "/home/KORVANE.SAV");
    ArmFault(sc.host, c.kind, 0, kFileOk);
  }
}

TEST_F(EmergencySaveTest, SaysSoWhenTheTextCouldBeSavedNowhere) {
  TypeText();
  // This directory does not exist, so the second try fails without a fault of its own.
  setenv("HOME", (sc.dir + "/missing").c_str(), 1);
  ArmFault(sc.host, FaultKind::Create, 1, kFileDirectoryFull);
  Signal();
  EXPECT_EQ(sc.host.emergencyNotice, "KORVANE: the text being edited could not be saved");
  EXPECT_FALSE(sc.Exists("KORVANE.SAV"));
}

TEST_F(EmergencySaveTest, AnEmptyTextWritesNothingAndLeavingTheEditorDisarms) {
  // The fixture's editor holds no text yet, but the hook is armed already.
  Signal();
  EXPECT_FALSE(sc.Exists("KORVANE.SAV"));
  EXPECT_EQ(sc.host.emergencyNotice, "");
  EndEditing(s);
  EXPECT_EQ(sc.host.emergencySave, nullptr);
  ASSERT_TRUE(BeginEditing(s, EditorEntry{"ENTER NEW MESSAGE"}));  // for TearDown
}

}  // namespace
