/*
 * Checks the editor's block commands: marking, hiding, copying, moving, deleting and going to
 * either end. Most tests set the text, the marks and the cursor straight in the editor's state,
 * call one command, and compare the text, the marks and the cursor afterwards. Some squeeze the
 * memory budget first, to see what survives a refused allocation. The last two type whole key
 * sequences instead, so the key handling and the screen colours are covered too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/block_commands.h"
#include "editor/key_loop.h"
#include "editor/typing_commands.h"
#include "scenario/editor_session.h"

namespace {

using Lines = std::vector<std::string>;

// Expectations compare line indexes counted from 0, not pointers, because copying and moving put
// new line objects into the text.
struct EditorBlocks : EditorFixture {
  // The cursor onto a line, the view from the first line on as far as the window allows.
  void GoTo(int index) {
    // Both pointers must be set before SyncCursorRows, which brings the cursor row into line with
    // them.
    W().topLine = Line(0);
    W().currentLine = Line(index);
    SyncCursorRows(s);
  }
  // Sets the marks without the mark commands, so nothing checks their order and the lines get no
  // kInBlock flag; a test that needs the flag sets it by hand.
  void Mark(int begin, int end) {
    s.editor.BlockBegin = Line(begin);
    s.editor.BlockEnd = Line(end);
    s.editor.BlockHidden = false;
  }
  // Counted afresh from the first line at each call, so it stays right after lines come or go.
  // Begin and End give -1 for a mark that is not set.
  int Current() { return IndexOf(FirstLineOfText(s), W().currentLine); }
  int Begin() { return IndexOf(FirstLineOfText(s), s.editor.BlockBegin); }
  int End() { return IndexOf(FirstLineOfText(s), s.editor.BlockEnd); }
};

TEST_F(EditorBlocks, MarkingKeepsTheEndAtOrAfterTheBegin) {
  struct Step {
    char command;  // B, K or H
    int line;
    int begin, end;  // -1: none
    bool hidden;
  };
  // The steps of a script build on each other. In the second, B on 1 and K on 3 make a visible
  // block 1..3; B on 4 then lies below the end, so the end is dropped and the block hidden. H
  // works on the block wherever the cursor is.
  const std::vector<std::vector<Step>> scripts = {
      {{'K', 2, -1, 2, true}, {'B', 0, 0, 2, false}},  // end first, then a begin above it
      {{'B', 1, 1, -1, true}, {'K', 3, 1, 3, false}, {'B', 4, 4, -1, true}},  // begin below the end
      {{'B', 2, 2, -1, true}, {'K', 0, -1, 0, true}},                         // end above the begin
      {{'B', 1, 1, -1, true}, {'K', 1, 1, 1, false}, {'H', 1, 1, 1, true}, {'H', 3, 1, 1, false}},
      {{'H', 0, -1, -1, true}},  // nothing to show
  };
  for (const auto& script : scripts) {
    SetEditorText(s, {"a", "b", "c", "d", "e"});
    // The marks point into the text of the script before, so they are cleared along with it.
    s.editor.BlockBegin = s.editor.BlockEnd = nullptr;
    s.editor.BlockHidden = true;
    for (const Step& step : script) {
      GoTo(step.line);
      if (step.command == 'B') MarkBlockBeginCommand(s);
      if (step.command == 'K') MarkBlockEndCommand(s);
      if (step.command == 'H') HideBlockCommand(s);
      EXPECT_EQ(Begin(), step.begin) << step.command << step.line;
      EXPECT_EQ(End(), step.end) << step.command << step.line;
      EXPECT_EQ(s.editor.BlockHidden, step.hidden) << step.command << step.line;
    }
  }
}

TEST_F(EditorBlocks, CommandsWithoutABlockShowError26) {
  SetEditorText(s, {"a", "b"});
  s.editor.BlockBegin = Line(0);  // an end alone is no block
  for (EditorCommand command : {CopyBlockCommand, MoveBlockCommand, DeleteBlockCommand, GotoBlockBeginCommand,
                                GotoBlockEndCommand}) {
    WithEsc(1, command);
    EXPECT_NE(sc.RowTrimmed(6).find("Error 26"), std::string::npos);
    EXPECT_EQ(EditorText(s), (Lines{"a", "b"}));
  }
}

TEST_F(EditorBlocks, CopyGoesBelowTheCursorAndKeepsEveryPosition) {
  const std::string full(15, 'x');  // fills the line's last position
  SetEditorText(s, {"a", full, "c", "d"});
  Line(1)->flags = kSoftEnd | kInBlock;
  Mark(1, 2);
  GoTo(3);
  W().column = 2;
  CopyBlockCommand(s);
  EXPECT_EQ(EditorText(s), (Lines{"a", full, "c", "d", full, "c"}));
  EXPECT_EQ(Line(4)->capacity, 15);
  EXPECT_EQ(Line(4)->flags, kSoftEnd);  // the display mark is not copied
  EXPECT_EQ(Begin(), 1);  // the block still names the lines that were copied
  EXPECT_EQ(End(), 2);
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(W().column, 2);
}

TEST_F(EditorBlocks, CopyWithoutMemoryChangesNothing) {
  SetEditorText(s, {"a", "b", "c"});
  Mark(0, 2);
  // A budget equal to what is in use refuses any further allocation.
  sc.host.memoryBudget = sc.host.memoryInUse;
  WithEsc(1, CopyBlockCommand);
  EXPECT_NE(sc.RowTrimmed(6).find("Error 35"), std::string::npos);
  EXPECT_EQ(EditorText(s), (Lines{"a", "b", "c"}));
}

TEST_F(EditorBlocks, MoveTakesTheBlockBelowTheCursor) {
  struct Case {
    int begin, end, cursor;
    Lines lines;
    int newBegin, newEnd, cursorAfter;
  } cases[] = {
      {1, 2, 4, {"a", "d", "e", "b", "c"}, 3, 4, 2},  // downwards
      {3, 4, 0, {"a", "d", "e", "b", "c"}, 1, 2, 0},  // upwards
      {1, 2, 3, {"a", "d", "b", "c", "e"}, 2, 3, 1},  // just below the block
      {1, 2, 1, {"a", "b", "c", "d", "e"}, 1, 2, 1},  // cursor inside: nothing
      {1, 2, 0, {"a", "b", "c", "d", "e"}, 1, 2, 0},  // cursor just above: nothing
  };
  for (const Case& c : cases) {
    SetEditorText(s, {"a", "b", "c", "d", "e"});
    Mark(c.begin, c.end);
    GoTo(c.cursor);
    MoveBlockCommand(s);
    EXPECT_EQ(EditorText(s), c.lines) << c.begin << c.cursor;
    EXPECT_EQ(Begin(), c.newBegin) << c.begin << c.cursor;
    EXPECT_EQ(End(), c.newEnd) << c.begin << c.cursor;
    EXPECT_EQ(Current(), c.cursorAfter) << c.begin << c.cursor;
    EXPECT_FALSE(s.editor.BlockHidden);
  }
}

TEST_F(EditorBlocks, MoveKeepsEveryPositionAndTheFlags) {
  const std::string full(31, 'y');
  SetEditorText(s, {"a", full, "c"});
  Line(1)->flags = kSoftEnd;
  Mark(1, 1);
  // A move copies the line and deletes the original, so a marker on the original is cleared and
  // the original is counted among the deleted lines.
  s.editor.Markers[3] = Line(1);
  GoTo(2);
  MoveBlockCommand(s);
  EXPECT_EQ(EditorText(s), (Lines{"a", "c", full}));
  EXPECT_EQ(Line(2)->capacity, 31);
  EXPECT_EQ(Line(2)->flags, kSoftEnd);
  EXPECT_EQ(s.editor.Markers[3], nullptr);  // the marked line itself left the text
  EXPECT_EQ(s.editor.DeletedLines.count, 1);
}

TEST_F(EditorBlocks, MemoryRunningOutHalfwayThroughAMoveLosesNoLine) {
  const std::string one(250, '1'), two(250, '2');
  SetEditorText(s, {"a", one, two, "c"});  // block lines of 255 positions
  Mark(1, 2);
  GoTo(3);
  // Room for the check and the first copy only.
  sc.host.memoryBudget = sc.host.memoryInUse + 274 * 16;
  WithEsc(1, MoveBlockCommand);
  EXPECT_NE(sc.RowTrimmed(6).find("Error 35"), std::string::npos);
  // Line one was moved below c before memory ran out; two was not copied, so it stays in place and
  // is now both begin and end.
  EXPECT_EQ(EditorText(s), (Lines{"a", two, "c", one}));
  EXPECT_EQ(Begin(), 1);  // what is left of the block is still the block
  EXPECT_EQ(End(), 1);
  EXPECT_EQ(Current(), 2);
}

TEST_F(EditorBlocks, MoveNeedsRoomForALongLineFirst) {
  SetEditorText(s, {"a", "b", "c"});
  Mark(0, 0);
  GoTo(2);
  // One step of 16 less than in the test above: 4368 instead of 4384. Even the one-character line
  // is refused, because the check wants room for a long line whatever the block holds.
  sc.host.memoryBudget = sc.host.memoryInUse + 273 * 16;
  WithEsc(1, MoveBlockCommand);
  EXPECT_EQ(EditorText(s), (Lines{"a", "b", "c"}));
  EXPECT_EQ(Begin(), 0);
}

TEST_F(EditorBlocks, DeletedBlockComesBackWithEscInItsOrder) {
  SetEditorText(s, {"a", "b", "c", "d", "e"});
  Mark(1, 3);
  GoTo(4);
  DeleteBlockCommand(s);
  EXPECT_EQ(EditorText(s), (Lines{"a", "e"}));
  EXPECT_EQ(s.editor.BlockBegin, nullptr);
  EXPECT_EQ(s.editor.BlockEnd, nullptr);
  EXPECT_TRUE(s.editor.BlockHidden);
  EXPECT_EQ(Current(), 1);
  // Each call brings back one line, the newest first: d goes above e, then c above d, then b above
  // c.
  for (int i = 0; i < 3; ++i) RestoreDeletedLineCommand(s);
  EXPECT_EQ(EditorText(s), (Lines{"a", "b", "c", "d", "e"}));
}

TEST_F(EditorBlocks, DeletingABlockAboveTheCursorKeepsTheCursorLine) {
  SetEditorText(s, {"a", "b", "c", "d", "eee", "f"});
  Mark(1, 2);
  GoTo(4);
  W().column = 9;
  DeleteBlockCommand(s);
  EXPECT_EQ(EditorText(s), (Lines{"a", "d", "eee", "f"}));
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(W().cursorRow, 3);
  EXPECT_EQ(W().column, 3);  // pulled back over the blanks onto the text
}

TEST_F(EditorBlocks, DeletingTheWholeTextLeavesOneBlankLine) {
  SetEditorText(s, {"one", "two", "three"});
  Mark(0, 2);
  GoTo(1);
  DeleteBlockCommand(s);
  EXPECT_EQ(EditorText(s), (Lines{""}));
  EXPECT_EQ(s.editor.BlockBegin, nullptr);
  EXPECT_TRUE(s.editor.BlockHidden);
  // The blank line that remains is a new one; all three old lines are kept, the last of the block
  // as the newest.
  EXPECT_EQ(s.editor.DeletedLines.count, 3);
  EXPECT_EQ(TrimmedText(*s.editor.DeletedLines.newest), "three");
}

TEST_F(EditorBlocks, GoingToTheBlockEnds) {
  std::vector<std::string> text;
  for (int i = 0; i < 40; ++i) text.push_back("line " + std::to_string(i));
  SetEditorText(s, text);
  Mark(5, 30);
  GoTo(35);
  GotoBlockBeginCommand(s);
  EXPECT_EQ(Current(), 5);
  EXPECT_EQ(W().topLine, Line(5));
  EXPECT_EQ(W().column, 1);
  GotoBlockEndCommand(s);
  EXPECT_EQ(Current(), 30);
  EXPECT_EQ(W().cursorRow, 17);  // as low in the window as the text above allows
  EXPECT_EQ(W().column, 8);      // after "line 30"
  Mark(2, 3);
  GotoBlockEndCommand(s);
  EXPECT_EQ(W().cursorRow, 4);
  EXPECT_EQ(W().topLine, Line(0));
}

TEST(EditorBlockKeys, MarkCopyAndShowThroughTheMenu) {
  Scenario sc;
  // ^QR goes to the first line, ^X steps down to "two" for the begin and again to "three" for the
  // end; ^QC goes to the last line, so the copy lands below "four".
  ASSERT_EQ(RunEditorSession(sc, "one<Enter>two<Enter>three<Enter>four^QR^X^Kb^X^KK^QC^KC^KD"), -1);
  EXPECT_EQ(LastSnapshot().lines, (Lines{"one", "two", "three", "four", "two", "three"}));
  const uint8_t attrs[] = {kTextColour, kBlockColour, kBlockColour, kTextColour, kTextColour, kTextColour};
  // The text starts on screen row 8, so the block is on rows 9 and 10; the copies on rows 12 and
  // 13 keep the plain text colour.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sc.Attr(1, 8 + i), attrs[i]) << "row " << 8 + i;
}

TEST(EditorBlockKeys, DeleteAndBringBackThroughTheMenu) {
  Scenario sc;
  // The block is b to d and ^QK puts the cursor inside it. After the delete the cursor is on e,
  // which is why three Esc in the second session rebuild the old order above e.
  ASSERT_EQ(RunEditorSession(sc, "a<Enter>b<Enter>c<Enter>d<Enter>e^QR^X^KB^X^X^KK^QR^QK^KY^KD"), -1);
  EXPECT_EQ(LastSnapshot().lines, (Lines{"a", "e"}));
  ASSERT_EQ(RunEditorSession(sc, "a<Enter>b<Enter>c<Enter>d<Enter>e^QR^X^KB^X^X^KK^QR^QK^KY<Esc><Esc><Esc>^KD"), -1);
  EXPECT_EQ(LastSnapshot().lines, (Lines{"a", "b", "c", "d", "e"}));
}

}  // namespace
