/*
 * Checks how the editor's text lines are made, grown, retired, joined and loaded, and how the
 * window's pointers and numbers follow those changes. Lines form a linked chain, and a line's text
 * starts at position 1. The tests fill the editor with SetEditorText or LoadText, or take the line
 * already in the window, call the function under test, and read the result through EditorText, W()
 * and Line, which counts from 0. Where memory has to run short, the budget is set relative to the
 * memory in use at that moment, so it must be set after the text is in place. A line is unlinked
 * before RetireLine repairs the pointers that still refer to it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scenario/editor_session.h"

namespace {

using TextBuffer = EditorFixture;

// The capacity is the wanted length rounded down to a multiple of 16, plus 15: 80 gives 80 + 15 =
// 95, and 16 gives 31. The text holds one element more than the capacity because position 0 is not
// part of the line's text. 32751 is itself such a step (32736 + 15) and the longest line; one more
// position is refused with a null pointer.
TEST_F(TextBuffer, LineSizesGrowIn16ByteSteps) {
  struct Case {
    int n, capacity;
  } cases[] = {{0, 15}, {15, 15}, {16, 31}, {80, 95}, {32751, 32751}};
  for (const Case& c : cases) {
    TextLine* line = NewLine(s, c.n);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->capacity, c.capacity) << c.n;
    EXPECT_EQ(line->text.size(), static_cast<size_t>(c.capacity + 1));
    DisposeLine(s, line);
  }
  EXPECT_EQ(NewLine(s, 32752), nullptr);
  // The inserted line becomes the current one, so its capacity can be read through the window.
  ASSERT_TRUE(InsertLineAfterCurrent(s, 80));
  EXPECT_EQ(W().currentLine->capacity, 95);
}

// The floor is also the answer when no character stands at or above it: with a character only at 3
// and a floor of 90 the result is 90, not 3. A caller can therefore not tell a blank line from one
// with a character exactly at the floor.
TEST_F(TextBuffer, LastNonBlankFindsTheLastCharacterAtOrAboveTheFloor) {
  struct Case {
    int capacity;
    std::vector<int> filled;  // positions that hold a character
    int floor, last;
  } cases[] = {
      {15, {}, 0, 0},          {15, {}, 1, 1},       {15, {1}, 0, 1},      {15, {15}, 0, 15},
      {15, {7}, 0, 7},         {15, {8}, 0, 8},      {15, {9}, 0, 9},      {95, {3, 80}, 0, 80},
      {95, {3}, 0, 3},         {95, {3}, 4, 4},      {95, {3}, 90, 90},    {95, {88, 95}, 94, 95},
      {32751, {32744}, 0, 32744}, {32751, {1}, 2, 2},
  };
  for (const Case& c : cases) {
    // Each capacity in the table is already a full step (15, 95, 32751), so NewLine gives exactly
    // that size and the filled positions stay inside the text.
    TextLine* line = NewLine(s, c.capacity);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->capacity, c.capacity);
    for (int p : c.filled) line->text[p] = 'x';
    EXPECT_EQ(LastNonBlank(*line, c.floor), c.last) << c.capacity << " floor " << c.floor;
    DisposeLine(s, line);
  }
}

TEST_F(TextBuffer, GrowLineKeepsTheTextAndRefusesPastTheLongestLine) {
  TextLine* line = W().currentLine;
  std::memcpy(&line->text[1], "hello", 5);
  long long used = sc.host.memoryInUse;
  EXPECT_TRUE(GrowLine(s, line, 10));  // fits: nothing allocated
  EXPECT_EQ(sc.host.memoryInUse, used);
  EXPECT_FALSE(GrowLine(s, line, 32752));
  EXPECT_EQ(line->capacity, 31);  // the window's first line has 16 positions and more
  // 100 rounds to 96 + 15 = 111. The old text must be carried over and the added positions filled
  // with blanks, which the check at position 111, the last one, shows.
  EXPECT_TRUE(GrowLine(s, line, 100));
  EXPECT_EQ(line->capacity, 111);
  EXPECT_EQ(TrimmedText(*line), "hello");
  EXPECT_EQ(CharAt(*line, 111), ' ');
}

TEST_F(TextBuffer, MemoryReserveRefusesNewAndGrowingLines) {
  // Free memory just above and just below the reserve of a 16-position line.
  sc.host.memoryBudget = sc.host.memoryInUse + 260 * 16;
  // With 4160 bytes free the line is granted; with 4144, one step of 16 less, it is refused
  // although the line itself would fit many times over. It is disposed of before the second budget
  // is set, so both attempts start from the same memory in use.
  TextLine* line = NewLine(s, 16);
  ASSERT_NE(line, nullptr);
  DisposeLine(s, line);
  sc.host.memoryBudget = sc.host.memoryInUse + 259 * 16;
  EXPECT_EQ(NewLine(s, 16), nullptr);
  // Growing obeys the same reserve as making a new line, and a refused growth must leave the line
  // at its old capacity.
  EXPECT_FALSE(GrowLine(s, W().currentLine, 40));
  EXPECT_EQ(W().currentLine->capacity, 31);
  sc.host.memoryBudget = sc.host.memoryInUse;  // nothing left at all
  EXPECT_EQ(NewLine(s, 0), nullptr);
}

// Retiring the first line of a block moves BlockBegin to the line after it, and the block stays
// visible. Only the marker on the retired line is cleared. Once c, by then both ends of the block,
// is retired as well, no block is left. The retired lines are not released but kept in
// DeletedLines, the last one as the newest.
TEST_F(TextBuffer, RetireLineMovesBlockEndsAndClearsOnlyItsMarker) {
  SetEditorText(s, {"a", "b", "c", "d"});
  TextLine* b = Line(1);
  TextLine* c = Line(2);
  s.editor.BlockBegin = b;
  s.editor.BlockEnd = c;
  s.editor.BlockHidden = false;
  s.editor.Markers[3] = b;
  s.editor.Markers[4] = c;
  UnlinkLine(s, b);
  RetireLine(s, b);
  EXPECT_EQ(s.editor.BlockBegin, c);
  EXPECT_FALSE(s.editor.BlockHidden);
  EXPECT_EQ(s.editor.Markers[3], nullptr);
  EXPECT_EQ(s.editor.Markers[4], c);
  UnlinkLine(s, c);
  RetireLine(s, c);  // the block's only line: no block, hidden
  EXPECT_EQ(s.editor.BlockBegin, nullptr);
  EXPECT_EQ(s.editor.BlockEnd, nullptr);
  EXPECT_TRUE(s.editor.BlockHidden);
  EXPECT_EQ(EditorText(s), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(s.editor.DeletedLines.count, 2);
  EXPECT_EQ(s.editor.DeletedLines.newest, c);
  EXPECT_EQ(s.editor.DeletedLines.oldest, b);
}

TEST_F(TextBuffer, RetireLineKeepsTheWindowOnValidLines) {
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i) lines.push_back("line " + std::to_string(i));
  struct Case {
    int top, current, retired;  // indexes before the retiring
    std::string newTop, newCurrent;
    int row;
  } cases[] = {
      {0, 0, 0, "line 1", "line 1", 1},   // the first line, top and current
      {0, 3, 0, "line 1", "line 3", 3},   // the first line above the cursor
      {5, 5, 5, "line 4", "line 4", 1},   // top and current with a line above
      {5, 8, 5, "line 4", "line 8", 4},   // top, with a line above
      {5, 8, 8, "line 5", "line 9", 4},   // current with a next line
      {25, 29, 29, "line 25", "line 28", 4},  // current, the last line
      {5, 8, 6, "line 5", "line 9", 4},   // between top and current
      {5, 8, 12, "line 5", "line 8", 4},  // below the cursor: nothing moves
  };
  for (const Case& c : cases) {
    SetEditorText(s, lines);
    W().topLine = Line(c.top);
    W().currentLine = Line(c.current);
    // Rows count from 1, so the top line is row 1. RetireLine is given a row that agrees with the
    // two pointers.
    W().cursorRow = static_cast<int16_t>(c.current - c.top + 1);
    TextLine* line = Line(c.retired);
    UnlinkLine(s, line);
    RetireLine(s, line);
    EXPECT_EQ(TrimmedText(*W().topLine), c.newTop) << c.retired;
    EXPECT_EQ(TrimmedText(*W().currentLine), c.newCurrent) << c.retired;
    EXPECT_EQ(W().cursorRow, c.row) << c.retired;
  }
}

TEST_F(TextBuffer, DeletedLinesKeepTheNewestTwenty) {
  std::vector<std::string> lines;
  for (int i = 0; i < 25; ++i) lines.push_back(std::string(1, static_cast<char>('A' + i)));
  SetEditorText(s, lines);
  long long before = sc.host.memoryInUse;
  // Line(1) is always the line after A, so the rounds retire B, C and so on up to V, the 21st. The
  // list holds 20, so the last round drops B. Only that line's 32 bytes come back; the kept lines
  // still count as memory in use.
  for (int i = 0; i < 21; ++i) {
    TextLine* line = Line(1);
    UnlinkLine(s, line);
    RetireLine(s, line);
  }
  EXPECT_EQ(s.editor.DeletedLines.count, 20);
  EXPECT_EQ(TrimmedText(*s.editor.DeletedLines.newest), "V");
  EXPECT_EQ(TrimmedText(*s.editor.DeletedLines.oldest), "C");  // B was pushed out and released
  EXPECT_EQ(sc.host.memoryInUse, before - 32);
}

// The next line's first character lands at the cursor column, not right after the text: with "abc"
// and column 5, position 4 stays blank. Without a next line the join reports failure.
TEST_F(TextBuffer, JoinNextLineCopiesAtTheCursorColumn) {
  SetEditorText(s, {"abc", "defgh", "rest"});
  W().column = 5;
  EXPECT_TRUE(JoinNextLine(s));
  EXPECT_EQ(EditorText(s), (std::vector<std::string>{"abc defgh", "rest"}));
  SetEditorText(s, {"only"});
  EXPECT_FALSE(JoinNextLine(s));
}

// The joined text would end at 32000 + 800 = 32800, past the longest line of 32751. The unchanged
// capacity of 32015 shows that the first line was not grown before the refusal.
TEST_F(TextBuffer, JoinPastTheLongestLineGivesError41AndChangesNothing) {
  SetEditorText(s, {std::string(32000, 'x'), std::string(800, 'y')});
  W().column = 32001;
  WithEsc(1, [&](State& st) { EXPECT_FALSE(JoinNextLine(st)); });
  EXPECT_EQ(EditorText(s).size(), 2u);
  EXPECT_EQ(Line(0)->capacity, 32015);
}

// The join needs 3 + 40 = 43 positions, and the 1600 bytes left free are below the reserve that
// growing a line must respect. Both lines must survive the failed attempt.
TEST_F(TextBuffer, JoinWithoutMemoryGivesError35AndChangesNothing) {
  SetEditorText(s, {"abc", std::string(40, 'y')});
  W().column = 4;
  sc.host.memoryBudget = sc.host.memoryInUse + 100 * 16;
  WithEsc(1, [&](State& st) { EXPECT_FALSE(JoinNextLine(st)); });
  EXPECT_EQ(EditorText(s), (std::vector<std::string>{"abc", std::string(40, 'y')}));
}

TEST_F(TextBuffer, SyncCursorRowsKeepsTheCurrentLineInsideTheWindow) {
  std::vector<std::string> lines(40, "x");
  SetEditorText(s, lines);
  W().currentLine = Line(30);  // far below the view
  SyncCursorRows(s);
  EXPECT_EQ(W().cursorRow, 17);
  EXPECT_EQ(W().topLine, Line(14));
  W().currentLine = Line(2);  // above the view
  SyncCursorRows(s);
  EXPECT_EQ(W().topLine, Line(2));
  EXPECT_EQ(W().cursorRow, 1);
}

// Index 4321 is line number 4322, as numbers start at 1. The count returns true only if it ran to
// its end, so no key may be waiting here.
TEST_F(TextBuffer, RecountLineNumbersCountsFromTheFirstLine) {
  SetEditorText(s, std::vector<std::string>(5000, "x"));
  W().currentLine = Line(4321);
  EXPECT_TRUE(RecountLineNumbers(s));
  EXPECT_EQ(W().lineNumber, 4322);
}

// One text to load and what the editor must then hold; soft has one entry for each entry of lines.
struct LoadCase {
  const char* name;
  std::string text;
  bool quoting;
  std::vector<std::string> lines;
  std::vector<bool> soft;
};

// CR LF and a lone CR both end a line, while the byte 8D with a line feed lets the text flow on.
// Quoting puts " > " before a line, but a line already quoted only gets one more mark: " > b"
// becomes " >> b". A letter before the mark makes it ordinary text. In the wrap case 15 words fill
// 74 columns and a 16th would end at 79, past 78, so it moves down and the first line ends soft;
// when quoting, both lines end hard.
TEST_F(TextBuffer, LoadMessageText) {
  const std::string longWord(100, 'w');
  std::string words;
  for (int i = 0; i < 20; ++i) words += "word ";  // 100 characters: wraps at 78
  LoadCase cases[] = {
      {"two words", "Hello world", false, {"Hello world"}, {false}},
      {"quoted", "Hello world", true, {" > Hello world"}, {false}},
      {"lines", "one\r\ntwo\rthree", false, {"one", "two", "three"}, {false, false, false}},
      {"soft ends flow", "one \x8d\ntwo", false, {"one two"}, {false}},
      {"nested quote", "a\r\n > b\r\nc", true, {" > a", " >> b", " > c"}, {false, false, false}},
      {"quote without line feed", "a\r >b", true, {" > a", " >>b"}, {false, false}},
      {"first line quoted", " > x", true, {" >> x"}, {false}},
      {"letter before a mark", "a\r\nA > b", true, {" > a", " > A > b"}, {false, false}},
      {"long word", longWord, false, {longWord}, {false}},
      {"wrap", words, false,
       {"word word word word word word word word word word word word word word word", "word word word word word"},
       {true, false}},
      {"wrap quoted", words, true,
       {" > word word word word word word word word word word word word word word word",
        " > word word word word word"},
       {false, false}},
      {"many blanks", std::string(40, ' ') + "x", false, {std::string(40, ' ') + "x"}, {false}},
  };
  for (const LoadCase& c : cases) {
    SetEditorText(s, {""});
    LoadText(c.text, c.quoting);
    EXPECT_EQ(EditorText(s), c.lines) << c.name;
    std::vector<bool> soft;
    for (const TextLine* l = FirstLineOfText(s); l; l = l->next) soft.push_back(EndsSoft(*l));
    EXPECT_EQ(soft, c.soft) << c.name;
    EXPECT_EQ(W().currentLine, Line(0)) << c.name;  // the cursor is back on the first line
    EXPECT_EQ(W().column, 1) << c.name;
  }
  // Line(0) still holds the last case, 40 blanks and an x, so this check depends on that case
  // staying last.
  EXPECT_GE(Line(0)->capacity, 40);
}

TEST_F(TextBuffer, LoadsAFullMessageText) {
  std::string text;
  while (text.size() < 8191) text += "A line of a long message.\r\n";
  // Each full line takes 27 bytes with its CR LF. 303 of them make 8181, and the 10 bytes left
  // over become the 304th line.
  text.resize(8191);
  LoadText(text, true);
  std::vector<std::string> lines = EditorText(s);
  EXPECT_EQ(lines.size(), 8191u / 27 + 1);
  EXPECT_EQ(lines[0], " > A line of a long message.");
}

TEST_F(TextBuffer, LoadingStopsWithError40WhenMemoryRunsOut) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\r\n";
  // Leaves 5088 bytes free, enough for some of the 50 lines but not for all of them.
  sc.host.memoryBudget = sc.host.memoryInUse + (4128 / 16 + 60) * 16;
  WithEsc(1, [&](State& st) { (void)st; LoadText(text, false); });
  std::vector<std::string> lines = EditorText(s);
  ASSERT_GE(lines.size(), 1u);
  EXPECT_LT(lines.size(), 50u);
  // Lines before the last must be complete and in order; the last one is not compared. Even after
  // the failure the cursor goes back to the first line.
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], "line " + std::to_string(i));
  EXPECT_EQ(W().currentLine, Line(0));
}

// Trailing blanks are dropped, but an empty line is handed over as one blank, so no line comes out
// with zero characters.
TEST_F(TextBuffer, HandOverGivesEachLineWithAtLeastOneCharacter) {
  SetEditorText(s, {"first  ", "", "third"});
  Line(0)->flags |= kSoftEnd;
  EXPECT_EQ(LineTextForSaving(*Line(0)), "first");
  EXPECT_TRUE(EndsSoft(*Line(0)));
  EXPECT_EQ(LineTextForSaving(*Line(1)), " ");
  EXPECT_FALSE(EndsSoft(*Line(2)));
}

}  // namespace
