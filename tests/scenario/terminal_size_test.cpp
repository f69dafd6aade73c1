// Terminals larger than 80x25, and resizes while the program runs: the reader's text window and
// the editor's take every row, the command bar keeps the bottom rows, and a resize redraws the
// screen without losing a key, a line of text or the place in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/screen.h"
#include "reader/area_list.h"
#include "reader/message_list.h"
#include "scenario/editor_session.h"
#include "scenario/writing_session.h"

namespace {

struct Size {
  int rows, columns;
};
constexpr Size kLargeSizes[] = {{43, 132}, {60, 200}, {100, 300}};

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

// The point with one message of 150 short lines in its net mail area, shown at start-up.
struct LongMessage : WritingPoint {
  explicit LongMessage(Size size, const std::string& text = Lines(1, 150)) {
    FixtureMessage m;
    m.text = text;
    Put("MAIL/1.MSG", m);
    s.SetTerminalSize(size.rows, size.columns);
  }
  int TextRows() const { return s.state->layout.textLastRow - 6; }
};

std::string Separator(int columns) { return std::string(columns - 1 - 8, '\xC4') + "Mailarea "; }

TEST(LargeTerminal, TheReaderShowsTextDownToTheCommandBarAtTheBottom) {
  for (Size size : kLargeSizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    LongMessage point(size);
    ASSERT_EQ(point.Screen(""), -1);
    Scenario& s = point.s;
    const int rows = size.rows, perPage = rows - 9;  // rows 7 .. rows - 3
    EXPECT_EQ(point.TextRows(), perPage);
    EXPECT_EQ(s.Row(6), Separator(size.columns));
    EXPECT_EQ(s.RowTrimmed(7), "Line 1");
    EXPECT_EQ(s.RowTrimmed(rows - 3), "Line " + std::to_string(perPage));
    EXPECT_EQ(s.RowTrimmed(rows - 2), "");
    EXPECT_EQ(s.RowTrimmed(rows - 1).substr(0, 12), "Area Change ");
    EXPECT_EQ(s.Attr(1, rows - 1), 0x0E);  // the menu's letters bright
    EXPECT_EQ(s.Attr(2, rows - 1), 0x07);
    EXPECT_EQ(s.RowTrimmed(rows), "[1:1:1-1] Yes Tom ? :");
    EXPECT_EQ(s.host.screen.cursorRow, rows);
  }
}

TEST(LargeTerminal, PagesAreAsLongAsTheTextWindow) {
  // 150 lines: five pages at 132x43 (34 rows each, the last one 14), three at 200x60 (51, 51, 48).
  struct Case {
    Size size;
    const char* keys;
    int firstLine;
  } cases[] = {
      {{43, 132}, "<PgDn>", 35},        {{43, 132}, "<PgDn><PgDn><PgDn>", 103},
      {{43, 132}, "<PgDn><PgDn><PgDn><PgDn><PgDn>", 137},  // beyond the end: the last page stays
      {{43, 132}, "<PgDn><PgDn><PgUp>", 35}, {{43, 132}, "<PgDn><PgDn><Home>", 1},
      {{60, 200}, "<PgDn><PgDn>", 103}, {{60, 200}, "<PgDn><PgDn><PgDn>", 103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    LongMessage point(c.size);
    ASSERT_EQ(point.Screen(c.keys), -1);
    EXPECT_EQ(point.s.RowTrimmed(7), "Line " + std::to_string(c.firstLine));
    const int last = c.firstLine + point.TextRows() - 1;  // on the last row of the window
    EXPECT_EQ(point.s.RowTrimmed(c.size.rows - 3), last <= 150 ? "Line " + std::to_string(last) : "");
  }
}

// Words wrap at the right margin; on a wider terminal narrower than the margin plus 2 at the width
// minus 2, while at 80 columns a wide margin keeps its classic effect (the row is cut at 80).
TEST(LargeTerminal, TheReaderWrapsAtTheMarginOrTheWidthMinusTwo) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i % 10) + " ";
  struct Case {
    Size size;
    int margin;
    size_t firstRowLength;
  } cases[] = {
      {{25, 80}, 78, 77}, {{43, 132}, 78, 77}, {{25, 100}, 120, 95}, {{43, 132}, 120, 119}, {{25, 80}, 100, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + " columns, margin " + std::to_string(c.margin));
    LongMessage point(c.size, words + "\r\n");
    point.s.WriteFile("KORVANE.CFG",
                      PointConfig("Tom Gardner", "MAIL/", "EDITOR RIGHTMARGIN " + std::to_string(c.margin) + "\r\n"));
    ASSERT_EQ(point.Screen(""), -1);
    EXPECT_EQ(point.s.RowTrimmed(7).size(), c.firstRowLength);
  }
}

// The editor's rows at a size, typed into from row 8: the text, the line ends in the last column,
// the status line across the width, and nothing on the bottom row.
void ExpectEditorRows(const Scenario& sc, Size size, const std::vector<std::string>& lines) {
  const int columns = size.columns;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string row = sc.Row(8 + static_cast<int>(i));
    EXPECT_EQ(row.substr(0, lines[i].size()), lines[i]) << "row " << 8 + i;
    EXPECT_EQ(static_cast<uint8_t>(row[columns - 1]), 0xAE) << "row " << 8 + i;  // a hard end
  }
  EXPECT_EQ(sc.Attr(columns, 7), kStatusColour);
  EXPECT_EQ(sc.Attr(columns, 6), kPromptColour);
  EXPECT_EQ(sc.RowTrimmed(size.rows), "");
}

TEST(LargeTerminal, TheEditorWindowTakesRowsEightToTheOneAboveTheBottom) {
  for (Size size : {Size{25, 80}, Size{43, 132}, Size{60, 200}, Size{100, 300}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    Scenario sc;
    sc.SetTerminalSize(size.rows, size.columns);
    std::string keys;
    for (int i = 1; i <= 2 * size.rows; ++i) keys += "Line " + std::to_string(i) + "<Enter>";
    // To the top, then a page down: the window moves by its rows less one.
    ASSERT_EQ(RunEditorSession(sc, keys + "^QR^C^KD"), -1);
    const int windowRows = size.rows - 1 - 7;
    EXPECT_EQ(LastSnapshot().topIndex, windowRows - 1);
    ExpectEditorRows(sc, size, {"Line " + std::to_string(windowRows), "Line " + std::to_string(windowRows + 1)});
    const std::string bottom = "Line " + std::to_string(2 * windowRows - 1);
    EXPECT_EQ(sc.Row(size.rows - 1).substr(0, bottom.size()), bottom);
    EXPECT_EQ(sc.Row(7).substr(14, 17), "ENTER NEW MESSAGE");
  }
}

// A line longer than the window scrolls it sideways when the cursor passes the width.
TEST(LargeTerminal, TheEditorScrollsSidewaysAtTheWidth) {
  struct Case {
    Size size;
    int leftEdge;
  } cases[] = {{{25, 80}, 63}, {{43, 132}, 11}, {{60, 200}, 1}};
  for (const Case& c : cases) {
    Scenario sc;
    sc.SetTerminalSize(c.size.rows, c.size.columns);
    ASSERT_EQ(RunEditorSession(sc, "^OW" + std::string(140, 'x') + "^KD"), -1);  // word wrap off
    EXPECT_EQ(LastSnapshot().window.column, 141);
    EXPECT_EQ(LastSnapshot().window.leftEdge, c.leftEdge) << c.size.columns;
  }
}

// --- resizes while the program runs -------------------------------------------------------------

std::string ScreenWithColours(const Scenario& sc) {
  std::string text = sc.ScreenText() + "\n";
  for (int row = 1; row <= sc.host.screen.cell.rows; ++row)
    for (int column = 1; column <= sc.host.screen.cell.columns; ++column)
      text += static_cast<char>('A' + sc.Attr(column, row) % 26);
  return text;
}

TEST(Resize, TheReaderKeepsItsFirstTextLineAndTheCommandBarAtTheBottom) {
  LongMessage point(Size{25, 80});
  ASSERT_EQ(point.Start(), -1);
  Scenario& s = point.s;
  s.Keys("<PgDn>");
  s.Resize(43, 132);
  ASSERT_EQ(point.Continue(""), -1);
  EXPECT_EQ(s.RowTrimmed(7), "Line 17");
  EXPECT_EQ(s.RowTrimmed(40), "Line 50");
  EXPECT_EQ(s.Row(6), Separator(132));
  EXPECT_EQ(s.RowTrimmed(42).substr(0, 12), "Area Change ");
  EXPECT_EQ(s.RowTrimmed(43), "[1:1:1-1] Yes Tom ? :");
  EXPECT_EQ(s.host.screen.cursorRow, 43);
  // Back to 80x25: the same first line, and the screen paging reached there shows.
  s.Resize(25, 80);
  ASSERT_EQ(point.Continue("<PgDn>"), -1);
  EXPECT_EQ(s.RowTrimmed(7), "Line 33");
  LongMessage never(Size{25, 80});
  ASSERT_EQ(never.Screen("<PgDn><PgDn>"), -1);
  EXPECT_EQ(ScreenWithColours(s), ScreenWithColours(never.s));
}

// A list on the screen is drawn again at the new size: every row of it used, its keys at the
// bottom, the cursor kept in view when the terminal shrinks under it.
TEST(Resize, ListsAreDrawnAgainAtTheNewSize) {
  WritingPoint point;
  Scenario& s = point.s;
  for (int n = 2; n <= 60; ++n) {
    FixtureMessage m;
    m.subject = "Number " + std::to_string(n);
    point.Put("MAIL/" + std::to_string(n) + ".MSG", m);
  }
  ASSERT_EQ(point.Start(), -1);
  const auto list = [&s](const std::string& keys, void (*command)(State&)) {
    s.Keys(keys);
    return s.Run([command](State& st) { command(st); });
  };
  s.Resize(43, 132);
  ASSERT_EQ(list("<Esc>", MessageListCommand), -1);
  EXPECT_EQ(s.RowTrimmed(2).substr(0, 6), ">    2");
  EXPECT_EQ(s.RowTrimmed(42).substr(0, 6), "    42");
  EXPECT_EQ(s.RowTrimmed(43), "Enter shows the message, Esc goes back");
  s.Keys("<End>");
  s.Resize(25, 80);
  ASSERT_EQ(list("<Esc>", MessageListCommand), -1);
  EXPECT_EQ(s.RowTrimmed(2).substr(0, 6), "    38");
  EXPECT_EQ(s.RowTrimmed(24).substr(0, 6), ">   60");
  EXPECT_EQ(s.RowTrimmed(25), "Enter shows the message, Esc goes back");
  // The area list the same way, and its counts come along.
  s.Keys("<Down>");
  s.Resize(43, 132);
  ASSERT_EQ(list("<Esc>", AreaListCommand), -1);
  EXPECT_EQ(s.RowTrimmed(3).substr(0, 16), ">   1  Echo area");
  EXPECT_EQ(s.RowTrimmed(2).substr(65), "    59     58 +") << "messages, unread, mail to the user";
  EXPECT_EQ(s.RowTrimmed(43).substr(0, 10), "Enter open");
}

// The goto entry on the bottom row: the digits typed before the resize stay, those after it go on.
TEST(Resize, AtTheGotoEntryTheTypedDigitsStay) {
  LongMessage point(Size{25, 80});
  for (int n : {2, 12}) {
    FixtureMessage m;
    m.subject = "Number " + std::to_string(n);
    point.Put("MAIL/" + std::to_string(n) + ".MSG", m);
  }
  ASSERT_EQ(point.Start(), -1);
  point.s.Keys("1");
  point.s.Resize(60, 200);
  point.s.Keys("2");
  point.s.Resize(43, 132);
  ASSERT_EQ(point.Continue("<Enter>"), -1);
  EXPECT_EQ(point.s.state->msgbase.area.CurrentMessage, 12);
  EXPECT_EQ(point.s.RowTrimmed(5), "Subj: Number 12");
  EXPECT_EQ(point.s.RowTrimmed(43).substr(0, 1), "[");
}

// In the middle of an edit: the text, the cursor, a marker and the shown block all stay, the keys
// typed after each resize arrive, and back at 80x25 the screen is the one of an edit never resized.
TEST(Resize, InTheEditorTheTextCursorAndMarksStay) {
  std::string keys;
  for (int i = 1; i <= 40; ++i) keys += "Line " + std::to_string(i) + "<Enter>";
  keys += "^QR<Down><Down>^KB<Down>^KK<Down>^K1<Down><Down><End>";  // block: lines 3 and 4; marker 1 at 5
  const std::string after = "!^Q1?^KD";
  Scenario sc;
  LastSnapshot() = EditorSnapshot{};
  sc.Keys(keys);
  sc.Resize(43, 132);
  sc.Keys("ab");
  sc.Resize(60, 200);
  sc.Keys("c");
  sc.Resize(20, 60);        // too small: the cells stay at 80x25
  sc.Resize(40000, 40000);  // beyond any screen: the cells stop at 1000x1000
  sc.Resize(25, 80);
  ASSERT_EQ(RunEditorSession(sc, after), -1);
  const EditorSnapshot resized = LastSnapshot();
  const std::string screen = ScreenWithColours(sc);

  Scenario never;
  ASSERT_EQ(RunEditorSession(never, keys + "abc" + after), -1);
  EXPECT_EQ(resized.lines, LastSnapshot().lines);
  EXPECT_EQ(resized.lines[6], "Line 7abc!");
  EXPECT_EQ(resized.lineIndex, LastSnapshot().lineIndex);
  EXPECT_EQ(resized.window.column, LastSnapshot().window.column);
  EXPECT_EQ(resized.window.cursorRow, LastSnapshot().window.cursorRow);
  EXPECT_EQ(screen, ScreenWithColours(never));
}

TEST(Resize, TheEditorScreenAtTheNewSizeShowsTheBlockAcrossTheWidth) {
  std::string keys;
  for (int i = 1; i <= 30; ++i) keys += "Line " + std::to_string(i) + "<Enter>";
  keys += "^QR<Down>^KB<Down>^KK";
  Scenario sc;
  sc.Keys(keys);
  sc.Resize(43, 132);
  ASSERT_EQ(RunEditorSession(sc, "^KD"), -1);
  EXPECT_EQ(sc.Attr(1, 9), kBlockColour);  // lines 2 and 3
  EXPECT_EQ(sc.Attr(132, 10), kBlockColour);
  EXPECT_EQ(sc.Attr(131, 11), kTextColour);
  EXPECT_EQ(sc.RowTrimmed(37).substr(0, 7), "Line 30");
  EXPECT_EQ(sc.Row(42)[131], '.');
  EXPECT_EQ(sc.host.screen.cursorRow, 10);
  // Shrunk to fewer rows than the cursor's: the cursor's line stays in the window.
  Scenario shrunk;
  shrunk.SetTerminalSize(60, 132);
  shrunk.Keys(keys + "^QC");
  shrunk.Resize(25, 80);
  ASSERT_EQ(RunEditorSession(shrunk, "^KD"), -1);
  EXPECT_EQ(shrunk.host.screen.cursorRow, 24);
  EXPECT_EQ(shrunk.RowTrimmed(23).substr(0, 7), "Line 30");
}

// A prompt answer being typed when the terminal grows: the answer is whole and the search runs.
TEST(Resize, AtAnEditorPromptTheAnswerGoesOn) {
  Scenario sc;
  sc.Keys("one two<Enter>three four<Enter>^QR^QFfo");
  sc.Resize(43, 132);
  sc.Keys("ur<Enter>");
  sc.Resize(60, 200);
  ASSERT_EQ(RunEditorSession(sc, "<Enter>X^KD"), -1);
  EXPECT_EQ(LastSnapshot().lines[1], "three fourX");
  EXPECT_EQ(sc.state->editor.search.searchText, "four");
  EXPECT_EQ(sc.Attr(200, 7), kStatusColour);
}

}  // namespace
