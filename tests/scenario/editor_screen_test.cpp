/*
 * Checks what the editor puts on the 25-row screen and how it reads menu, prompt and question
 * keys. The first tests run whole sessions through RunEditorSession, whose save action updates the
 * screen and takes a snapshot, then compare the snapshot and the screen rows with what is
 * expected. The EditorDrawing tests call single functions on an editor the fixture has opened, so
 * the order of queued keys and UpdateEditorScreen calls decides what gets drawn. The snapshot is
 * one shared object that RunEditorSession resets, so it has to be read before the next session.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "editor/key_loop.h"
#include "editor/typing_commands.h"
#include "msgbase/stored_message.h"
#include "scenario/editor_session.h"

namespace {

using Lines = std::vector<std::string>;

TEST(EditorScreen, LayoutAndColours) {
  Scenario sc;
  for (int c = 1; c <= 80; ++c) sc.host.screen.cell[24][c - 1].ch = 'Z';  // left over on row 25
  for (int c = 1; c <= 80; ++c) sc.host.screen.cell[0][c - 1].ch = 'H';   // the caller's header
  ASSERT_EQ(RunEditorSession(sc, "hello world<Enter>" + std::string(75, 'x') + " wrap^QR^X^KD"), -1);
  std::string status = sc.Row(7);
  EXPECT_EQ(status.substr(14, 17), "ENTER NEW MESSAGE");
  // Offsets in a row string count from 0: 51 is screen column 52.
  EXPECT_EQ(status.substr(51, 5), "Line:");
  EXPECT_EQ(status.substr(56, 2), "2 ");
  EXPECT_EQ(status.substr(61, 4), "Col:");
  EXPECT_EQ(status.substr(65, 2), "1 ");
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(sc.Attr(c, 7), kStatusColour);
  EXPECT_EQ(sc.RowTrimmed(8), "hello world" + std::string(68, ' ') + "\xae");  // a hard end
  EXPECT_EQ(sc.Row(9)[79], ' ');                                             // a soft end
  EXPECT_EQ(sc.RowTrimmed(10), "wrap");
  EXPECT_EQ(sc.RowTrimmed(11), std::string(79, ' ') + ".");                  // past the text
  EXPECT_EQ(sc.RowTrimmed(24), std::string(79, ' ') + ".");
  for (int row = 6; row <= 24; row += 6) EXPECT_EQ(sc.Attr(1, row), kTextColour) << row;
  EXPECT_EQ(sc.RowTrimmed(25), "");
  EXPECT_EQ(sc.RowTrimmed(1), std::string(80, 'H'));
  EXPECT_EQ(sc.host.screen.cursorRow, 9);
  EXPECT_EQ(sc.host.screen.cursorColumn, 1);
}

TEST(EditorScreen, MenusTakeTheSecondKeyInEitherCase) {
  struct Case {
    const char* keys;
    Lines lines;
    int saves;
  } cases[] = {
      {"ab^Kd", {"ab"}, 1},
      {"ab^K^D", {"ab"}, 1},
      {"ab<F2>", {"ab"}, 1},
      {"ab^KZc^KD", {"abc"}, 1},      // not in the menu: nothing, and Z is not typed
      {"ab^K<Up>c^KD", {"abc"}, 1},   // an arrow as a second key does nothing either
      {"ab^K^Uc<Esc>d^KD", {"abd"}, 1},  // ^U interrupts the menu; keys until Esc are dropped
      {"ab^QSc^KD", {"cab"}, 1},
      {"ab^QsC^KD", {"Cab"}, 1},
  };
  for (const Case& c : cases) {
    Scenario sc;
    ASSERT_EQ(RunEditorSession(sc, c.keys), -1) << c.keys;
    EXPECT_EQ(LastSnapshot().lines, c.lines) << c.keys;
    // The count starts at 0 in each session, so 1 means the save ran exactly once.
    EXPECT_EQ(LastSnapshot().saves, c.saves) << c.keys;
  }
}

TEST(EditorScreen, CtrlUShowsItsMessageAndTheEditorGoesOn) {
  Scenario sc;
  sc.WriteFile("KORVAERR.MSG", "037 Stopped\r\n");
  // The x and y typed before Esc are dropped; the c after it is text again.
  ASSERT_EQ(RunEditorSession(sc, "ab^Uxy<Esc>c^KD"), -1);
  EXPECT_EQ(LastSnapshot().lines, Lines{"abc"});
}

TEST(EditorScreen, DirectSaveLoadsAndSavesWithoutTheKeyLoop) {
  Scenario sc;
  const char text[] = "Forwarded text\r\nsecond line";
  SetMessageText(sc.state->msgbase, text);
  EditorEntry entry;
  entry.directSave = true;
  ASSERT_EQ(RunEditorSession(sc, "", entry), -1);  // no keys: the loop would run out of them
  EXPECT_EQ(LastSnapshot().lines, (Lines{"Forwarded text", "second line"}));
  EXPECT_EQ(LastSnapshot().saves, 1);
  EXPECT_EQ(sc.host.memoryInUse, 0);
}

TEST(EditorScreen, AQuotingReplyStartsOnTheQuotedText) {
  Scenario sc;
  const char text[] = "Hi there\r > earlier words\rBye";
  SetMessageText(sc.state->msgbase, text);
  EditorEntry entry;
  entry.title = "REPLY A MESSAGE";
  entry.loadText = entry.quoting = true;
  // ^Q Y deletes from the cursor to the line end, so "Mine" replaces the whole first quoted line
  // only if the cursor starts there in column 1.
  ASSERT_EQ(RunEditorSession(sc, "^QYMine^KD", entry), -1);
  EXPECT_EQ(LastSnapshot().lines, (Lines{"Mine", " >> earlier words", " > Bye"}));
  EXPECT_EQ(sc.Row(7).substr(14, 15), "REPLY A MESSAGE");
}

using EditorDrawing = EditorFixture;

TEST_F(EditorDrawing, WaitingKeysPutOffAllButTheCurrentRow) {
  SetEditorText(s, {"first", "second", "third"});
  // The queued x is never handled; it only has to be waiting when the screen is updated.
  // CursorDirty staying set shows that the update is still unfinished.
  QueueKey(s, 'x');
  UpdateEditorScreen(s);
  EXPECT_EQ(sc.RowTrimmed(8), "first" + std::string(74, ' ') + "\xae");
  EXPECT_EQ(sc.RowTrimmed(9), "");  // not drawn yet
  EXPECT_EQ(sc.RowTrimmed(7), "");
  EXPECT_TRUE(s.editorConsole.CursorDirty);
  EmptyTypeAhead(s);
  UpdateEditorScreen(s);
  EXPECT_EQ(sc.RowTrimmed(9), "second" + std::string(73, ' ') + "\xae");
  EXPECT_NE(sc.RowTrimmed(7), "");
  EXPECT_FALSE(s.editorConsole.CursorDirty);
}

TEST_F(EditorDrawing, OnlyChangedRowsAreWritten) {
  SetEditorText(s, {"first", "second", "third"});
  UpdateEditorScreen(s);
  // Written straight to the host screen, so the editor's own picture of row 10 still holds
  // "third". The # survives until InvalidateEditorScreen forces the row to be written again.
  sc.host.screen.cell[9][0].ch = '#';  // row 10: a row the shadow believes is drawn
  TypeCharacter(s, 'y');
  UpdateEditorScreen(s);
  EXPECT_EQ(sc.Row(8).substr(0, 6), "yfirst");
  EXPECT_EQ(sc.Row(10)[0], '#');
  InvalidateEditorScreen(s);
  UpdateEditorScreen(s);
  EXPECT_EQ(sc.Row(10)[0], 't');
}

TEST_F(EditorDrawing, PromptInputKeepsTheScreenCurrentWithTheCursorInThePrompt) {
  SetEditorText(s, {"text"});
  ShowPrompt(s, "Search for: ");
  sc.Keys("a^Bc<Enter>");
  std::string answer;
  ASSERT_EQ(sc.Run([&](State& st) { ReadPromptLine(st, answer); }), -1);
  // The literal is split because \x02c would be read as one hex escape. The answer holds the
  // single byte 2, while the prompt row shows it as the two characters ^B.
  EXPECT_EQ(answer, "a\x02" "c");
  EXPECT_EQ(sc.RowTrimmed(6), "Search for: a^Bc");
  EXPECT_EQ(sc.RowTrimmed(8).substr(0, 4), "text");
  EXPECT_EQ(sc.host.screen.cursorRow, 6);
}

TEST_F(EditorDrawing, AnUnknownSecondKeyClearsTheMenuText) {
  sc.Keys("^K");
  ASSERT_TRUE(KeyWaiting(s));
  sc.Keys("Z");
  ASSERT_EQ(sc.Run([&](State& st) { HandleOneKey(st); }), -1);
  EXPECT_EQ(s.editorConsole.PromptColumn, 1);
  // The length is given, so the comparison covers exactly the first 8 bytes and does not depend on
  // a terminator.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.editorConsole.PromptLine), 8), std::string(8, ' '));
  EXPECT_EQ(EditorText(s), Lines{""});
}

TEST_F(EditorDrawing, YesNoQuestions) {
  uint8_t answer = 0;
  sc.Keys("y");
  ASSERT_EQ(sc.Run([&](State& st) { EXPECT_TRUE(AskEditorQuestion(st, "Discard Message ? [y,N]: ", answer)); }), -1);
  // A lower-case y comes back as a capital.
  EXPECT_EQ(answer, 'Y');
  EXPECT_EQ(sc.backend.bells, 2);
  // ^U makes the question return false, and the Esc is there for the message that the interrupt
  // shows.
  sc.Keys("^U<Esc>");
  ASSERT_EQ(sc.Run([&](State& st) { EXPECT_FALSE(AskEditorQuestion(st, "Discard Message ? [y,N]: ", answer)); }), -1);
}

}  // namespace
