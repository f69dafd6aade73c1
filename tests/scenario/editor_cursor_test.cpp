#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/screen.h"
#include "scenario/editor_session.h"

namespace {

using Lines = std::vector<std::string>;

std::string NumberedLines(int count) {
  std::string keys;
  for (int i = 1; i <= count; ++i) keys += "line " + std::to_string(i) + (i < count ? "<Enter>" : "");
  return keys;
}

std::string Right(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "^D";
  return keys;
}

struct Where {
  int line, column, top, row;
};

void ExpectCursor(const std::string& keys, Where where) {
  Scenario sc;
  ASSERT_EQ(RunEditorSession(sc, keys + "^KD"), -1) << keys;
  const EditorSnapshot& snap = LastSnapshot();
  EXPECT_EQ(snap.lineIndex, where.line) << keys;
  EXPECT_EQ(snap.window.column, where.column) << keys;
  EXPECT_EQ(snap.topIndex, where.top) << keys;
  EXPECT_EQ(snap.window.cursorRow, where.row) << keys;
  // The line number shown is recounted by the screen update.
  EXPECT_EQ(snap.window.lineNumber, where.line + 1) << keys;
}

TEST(EditorCursor, CharacterAndLineSteps) {
  ExpectCursor("abc<Enter>def^QS^S", {0, 4, 0, 1});   // column 1: to the end of the line above
  ExpectCursor("<Enter>def^QS^S", {0, 1, 0, 1});      // ... which is blank
  ExpectCursor("abc^QS^S", {0, 1, 0, 1});             // the first line: nothing
  ExpectCursor("abc" + Right(5), {0, 9, 0, 1});       // right of the text
  ExpectCursor("abc<Enter>de<Up>^X", {1, 3, 0, 2});   // up and down keep the column
  ExpectCursor("abc<Up><Up>", {0, 4, 0, 1});
  ExpectCursor("abc^J", {0, 1, 0, 1});                // ^J: to column 1 ...
  ExpectCursor("abc^J^J", {0, 4, 0, 1});              // ... and from there to the end
}

TEST(EditorCursor, TypingRightOfTheTextFillsTheGapWithBlanks) {
  Scenario sc;
  ASSERT_EQ(RunEditorSession(sc, "abc" + Right(3) + "x^KD"), -1);
  EXPECT_EQ(LastSnapshot().lines, Lines{"abc   x"});
}

TEST(EditorCursor, WordLeftAndRight) {
  const std::string text = "alpha beta  gamma";  // words at 1, 7 and 13; the text ends at 17
  struct Case {
    int from;
    const char* key;
    int to;
  } cases[] = {
      {15, "^A", 13}, {13, "^A", 7}, {12, "^A", 7}, {6, "^A", 1}, {3, "^A", 1}, {18, "^A", 13},
      {1, "^F", 7},   {6, "^F", 7},  {7, "^F", 13}, {13, "^F", 18}, {15, "^F", 18},
  };
  for (const Case& c : cases)
    ExpectCursor(text + "^QS" + Right(c.from - 1) + c.key, {0, c.to, 0, 1});
  // After the last word ^F goes on to the next line; ^A from column 1 to the end of the line above.
  ExpectCursor(text + "<Enter>next<Up>^QS" + Right(12) + "^F^F", {1, 1, 0, 2});
  ExpectCursor(text + "<Enter>next^QS^A", {0, 18, 0, 1});
  ExpectCursor("foo.bar^QS^F", {0, 4, 0, 1});  // punctuation is a word of its own for ^F
  ExpectCursor("don't stop^QS^F", {0, 7, 0, 1});
}

TEST(EditorCursor, PagesAndScrolling) {
  const std::string forty = NumberedLines(40);
  ExpectCursor("a<Enter>b<Enter>c^R", {0, 2, 0, 1});   // a short text: to the first line
  ExpectCursor(forty + "^QR^C", {16, 1, 16, 1});
  ExpectCursor(forty + "^QR^C^C^C", {39, 1, 39, 1});    // the view stops at the last line
  ExpectCursor(forty + "^QC^C", {39, 8, 39, 1});        // the cursor stays on it, moving up
  ExpectCursor(forty + "^QR^C^C^R", {16, 1, 16, 1});
  ExpectCursor(forty + "^QR^X^X^X^X^Z", {4, 1, 1, 4});  // the text moves up a row
  ExpectCursor(forty + "^QR^Z", {1, 1, 1, 1});          // the current line scrolled off: follows
  ExpectCursor(forty + "^QR^Z^W", {1, 1, 0, 2});
  ExpectCursor(forty + "^W", {38, 8, 22, 17});          // the cursor on the bottom row: moves up
}

TEST(EditorCursor, EndsOfTheText) {
  // ^Q C on 40 lines shows lines 24..40, the cursor on row 17 after the last character.
  ExpectCursor(NumberedLines(40) + "^QC", {39, 8, 23, 17});
  ExpectCursor(NumberedLines(40) + "^QR", {0, 1, 0, 1});
  ExpectCursor(NumberedLines(5) + "^QR^QC", {4, 7, 0, 5});
  ExpectCursor("abc   def^QS^QD", {0, 10, 0, 1});
  ExpectCursor(NumberedLines(40) + "<C-Home><C-End>", {39, 8, 23, 17});  // as ^Q R and ^Q C
  ExpectCursor(NumberedLines(5) + "<C-Home>", {0, 1, 0, 1});
}

TEST(EditorCursor, PcKeysArriveAsTheirCommands) {
  struct Case {
    const char* keys;
    std::string line;
  } cases[] = {
      {"abc def<Home>x<End>y", "xabc defy"},
      {"abc def<C-Left>z<C-Right>w", "abc zdefw"},
      {"abc<Left><Left><Del>", "ac"},
      {"abc<Left><Ins>X", "abX"},
      {"abc<Up><Down><PgUp><PgDn><Right>!", "abc !"},
  };
  for (const Case& c : cases) {
    Scenario sc;
    ASSERT_EQ(RunEditorSession(sc, std::string(c.keys) + "<F2>"), -1) << c.keys;
    EXPECT_EQ(LastSnapshot().lines, Lines{c.line}) << c.keys;
  }
}

TEST(EditorCursor, LongLinesScrollTheViewSideways) {
  std::string digits;
  for (int i = 0; i < 10; ++i) digits += "0123456789";
  Scenario sc;
  ASSERT_EQ(RunEditorSession(sc, "^OW" + digits.substr(0, 79) + "^KD"), -1);
  EXPECT_EQ(LastSnapshot().window.leftEdge, 2);  // column 80 is past the 79 text columns
  EXPECT_EQ(sc.Row(8).substr(0, 79), digits.substr(1, 78) + " ");
  EXPECT_EQ(sc.host.screen.cursorColumn, 79);

  Scenario hundred;
  ASSERT_EQ(RunEditorSession(hundred, "^OW" + digits + "^KD"), -1);
  EXPECT_EQ(LastSnapshot().window.leftEdge, 23);
  EXPECT_EQ(hundred.Row(8).substr(0, 78), digits.substr(22, 78));

  Scenario back;
  ASSERT_EQ(RunEditorSession(back, "^OW" + digits + "^QS^KD"), -1);
  EXPECT_EQ(LastSnapshot().window.leftEdge, 1);
  EXPECT_EQ(back.Row(8).substr(0, 79), digits.substr(0, 79));
}

// Typed keys arrive one by one in a terminal, so the view is updated at column 80 before the wrap
// moves the cursor back to the next line's start.
TEST(EditorCursor, TheViewReturnsToColumnOneOnceTheLineStartFits) {
  EditWindow window;
  window.leftEdge = 1;
  window.column = 80;
  ScrollHorizontally(window);
  EXPECT_EQ(window.leftEdge, 2);
  window.column = 79;
  ScrollHorizontally(window);
  EXPECT_EQ(window.leftEdge, 2);  // column 79 is still in view
  window.column = 25;             // after a word wrap
  ScrollHorizontally(window);
  EXPECT_EQ(window.leftEdge, 1);
}

}  // namespace
