/*
 * Checks the console from both sides: what writing does to the cells, attributes and cursor of the
 * screen, and what the key and line readers make of queued keys. Each test drives the console
 * functions on the state of its own Scenario and then reads the screen back through it. Columns
 * and rows count from 1, but the strings returned by Row are indexed from 0, so column 80 is index
 * 79. Keys must be queued before the call that reads them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "scenario/harness.h"

namespace {

struct ConsoleTest : ::testing::Test {
  Scenario s;
  // Bound to the state inside s, so s has to be declared first.
  State& state = *s.state;
  std::string Cursor() const {
    return std::to_string(ConsoleColumn(state)) + "," + std::to_string(ConsoleRow(state));
  }
};

TEST_F(ConsoleTest, StartsInHighIntensityAndWritesInTheCurrentAttribute) {
  EXPECT_EQ(ConsoleAttribute(state), kHighIntensity);
  ConsoleGotoXY(state, 3, 2);
  ConsoleWrite(state, "Hi");
  ConsoleLowIntensity(state);
  ConsoleWriteNumber(state, -120);
  EXPECT_EQ(s.RowTrimmed(2), "  Hi-120");
  // Each cell keeps the attribute it was written with: columns 3 and 4 stay high after the switch
  // to low. The number takes four cells with its sign, which leaves the cursor in column 9.
  EXPECT_EQ(s.Attr(3, 2), 0x0E);
  EXPECT_EQ(s.Attr(4, 2), 0x0E);
  EXPECT_EQ(s.Attr(5, 2), 0x07);
  EXPECT_EQ(Cursor(), "9,2");
}

TEST_F(ConsoleTest, PositionsOutsideTheScreenAreIgnored) {
  ConsoleGotoXY(state, 10, 5);
  // The first element names std::pair so that the type of the list can be deduced; the bare braces
  // after it could not supply it. The first four positions are each one step past a different
  // edge.
  for (auto [column, row] : {std::pair{81, 1}, {1, 26}, {0, 5}, {5, 0}, {-1, -1}}) {
    ConsoleGotoXY(state, column, row);
    EXPECT_EQ(Cursor(), "10,5") << column << "," << row;
  }
  ConsoleGotoXY(state, 80, 25);
  EXPECT_EQ(Cursor(), "80,25");
}

TEST_F(ConsoleTest, WrapsAfterColumn80AndScrollsPastRow25) {
  ConsoleGotoXY(state, 80, 1);
  ConsoleWrite(state, "XY");
  EXPECT_EQ(s.Row(1)[79], 'X');
  EXPECT_EQ(s.RowTrimmed(2), "Y");
  EXPECT_EQ(Cursor(), "2,2");

  // From column 75 the six a's fill row 10, the 80 b's fill row 11 exactly, and c lands on row 12.
  // Index 72 is column 73, hence the two blanks before the a's.
  ConsoleGotoXY(state, 75, 10);  // one write across two row ends
  ConsoleWrite(state, std::string(6, 'a') + std::string(80, 'b') + "c");
  EXPECT_EQ(s.Row(10).substr(72), "  aaaaaa");
  EXPECT_EQ(s.Row(11), std::string(80, 'b'));
  EXPECT_EQ(s.RowTrimmed(12), "c");
  EXPECT_EQ(Cursor(), "2,12");

  ConsoleGotoXY(state, 1, 25);
  ConsoleWrite(state, "bottom");
  // Low intensity is chosen before the write that scrolls, since the new bottom row takes the
  // attribute in force at that moment. Filling column 80 of row 25 scrolls at once, without
  // waiting for another character.
  ConsoleLowIntensity(state);
  ConsoleGotoXY(state, 80, 25);
  ConsoleWrite(state, "Z");
  EXPECT_EQ(s.RowTrimmed(1), "Y") << "row 2 moved up to row 1";
  EXPECT_EQ(s.Row(24).substr(0, 6), "bottom");
  EXPECT_EQ(s.Row(24)[79], 'Z');
  EXPECT_EQ(s.RowTrimmed(25), "");
  EXPECT_EQ(s.Attr(1, 25), kLowIntensity) << "the new bottom row is blank in the current attribute";
  EXPECT_EQ(Cursor(), "1,25");
}

// The same console on a larger screen: wrapping at its last column, scrolling at its last row.
TEST_F(ConsoleTest, WrapsAndScrollsAtTheEdgesOfALargerScreen) {
  s.SetTerminalSize(43, 132);
  ConsoleGotoXY(state, 131, 43);
  // X and Y fill columns 131 and 132, the screen scrolls, and Z opens the new row 43.
  ConsoleWrite(state, "XYZ");
  EXPECT_EQ(s.Row(42).substr(130), "XY");
  EXPECT_EQ(s.RowTrimmed(43), "Z");
  EXPECT_EQ(Cursor(), "2,43");
  ConsoleGotoXY(state, 132, 1);
  EXPECT_EQ(Cursor(), "132,1");
}

// A resize keeps the bottom three rows (the command bar, a question, a prompt) at the bottom with
// the cursor on them, keeps the rows above where they are, and blanks what is new.
TEST_F(ConsoleTest, AResizeKeepsTheBottomRowsAtTheBottom) {
  ConsoleGotoXY(state, 1, 1);
  ConsoleWrite(state, "header");
  ConsoleGotoXY(state, 1, 24);
  ConsoleWrite(state, "menu");
  ConsoleGotoXY(state, 1, 25);
  ConsoleWrite(state, "question? ");
  // Growing by 18 rows moves rows 24 and 25 to 42 and 43. The cursor goes with its row and keeps
  // column 11, behind the ten characters of the question; the text area ends at 43 - 3 = 40.
  ConsoleResize(state, 43, 132);
  EXPECT_EQ(s.RowTrimmed(1), "header");
  EXPECT_EQ(s.RowTrimmed(24), "");
  EXPECT_EQ(s.RowTrimmed(25), "");
  EXPECT_EQ(s.RowTrimmed(42), "menu");
  EXPECT_EQ(s.RowTrimmed(43), "question?");
  EXPECT_EQ(s.Attr(132, 43), 0x07);
  EXPECT_EQ(Cursor(), "11,43");
  EXPECT_EQ(state.layout.textLastRow, 40);
  ConsoleResize(state, 25, 80);
  EXPECT_EQ(s.RowTrimmed(24), "menu");
  EXPECT_EQ(s.RowTrimmed(25), "question?");
  EXPECT_EQ(Cursor(), "11,25");
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursorOnly) {
  ConsoleGotoXY(state, 1, 24);
  ConsoleWrite(state, "abc\rX");
  EXPECT_EQ(s.RowTrimmed(24), "Xbc");
  // The cursor is in column 2, so one backspace is enough and the other two have no effect; Q then
  // overwrites X.
  ConsoleWrite(state, "\b\b\bQ");  // backspace stops at column 1 and erases nothing
  EXPECT_EQ(s.RowTrimmed(24), "Qbc");
  EXPECT_EQ(Cursor(), "2,24");

  int bells = s.backend.bells;
  ConsoleWrite(state, "\x07");
  EXPECT_EQ(s.backend.bells, bells + 1);
  EXPECT_EQ(s.RowTrimmed(24), "Qbc");
  EXPECT_EQ(Cursor(), "2,24");

  // A line feed keeps the column, so the cursor stays in column 2. That is why "end" below is
  // written from column 2 and is found as " end" after the line end has scrolled it up.
  ConsoleWrite(state, "\n");
  EXPECT_EQ(Cursor(), "2,25");
  ConsoleWrite(state, "\n");  // at the bottom a line feed scrolls
  EXPECT_EQ(Cursor(), "2,25");
  EXPECT_EQ(s.RowTrimmed(23), "Qbc");

  ConsoleWriteLine(state, "end");
  EXPECT_EQ(Cursor(), "1,25");
  EXPECT_EQ(s.RowTrimmed(24), " end");
}

TEST_F(ConsoleTest, OtherBytesAreGlyphs) {
  // The length is given because the third byte is a NUL, which would otherwise end the string.
  ConsoleWrite(state, std::string("\x01\x1B\x00\xC4", 4));
  EXPECT_EQ(s.Row(1).substr(0, 4), std::string("\x01\x1B\x00\xC4", 4));
  EXPECT_EQ(Cursor(), "5,1");
}

TEST_F(ConsoleTest, ClearingUsesTheCurrentAttribute) {
  ConsoleWrite(state, "0123456789");
  ConsoleLowIntensity(state);
  ConsoleGotoXY(state, 4, 1);
  ConsoleClearEol(state);
  EXPECT_EQ(s.RowTrimmed(1), "012");
  EXPECT_EQ(s.Attr(3, 1), kHighIntensity);
  EXPECT_EQ(s.Attr(4, 1), kLowIntensity);
  EXPECT_EQ(s.Attr(80, 1), kLowIntensity);
  EXPECT_EQ(Cursor(), "4,1");

  ConsoleGotoXY(state, 1, 3);
  ConsoleWrite(state, "row three");
  ConsoleClearRow(state, 3);
  EXPECT_EQ(s.RowTrimmed(3), "");
  EXPECT_EQ(Cursor(), "1,3");

  ConsoleGotoXY(state, 30, 20);
  ConsoleHighIntensity(state);
  ConsoleClearScreen(state);
  // A blank screen reads as 25 empty rows joined by 24 line ends.
  EXPECT_EQ(s.ScreenText(), std::string(24, '\n'));
  EXPECT_EQ(s.Attr(80, 25), kHighIntensity);
  EXPECT_EQ(Cursor(), "1,1");
}

TEST_F(ConsoleTest, CommandKeysTurnCursorKeysIntoLetters) {
  s.Keys("<Right><Left><PgUp><PgDn><Home>nN<Up><F1><Enter>");
  std::vector<int> got;
  // The count must match the ten keys queued above. Letters pass through in the case typed, and
  // keys without a command letter give 0.
  for (int i = 0; i < 10; ++i) got.push_back(ReadCommandKey(state));
  EXPECT_EQ(got, (std::vector<int>{'N', 'P', 'U', 'D', 'H', 'n', 'N', 0, 0, 13}));
}

TEST_F(ConsoleTest, ConsoleKeyGivesEscThenTheScanCode) {
  s.Keys("<Left>a<F1>");
  QueueKeys(s.backend, {KeyStroke{0, 0}});  // Ctrl-Break
  // An extended key takes two reads, 27 and then its scan code: 75 for the left arrow, 0x3B for
  // F1. The stroke with both bytes zero arrives as 3.
  EXPECT_EQ(ReadConsoleKey(state), 27);
  EXPECT_EQ(ReadConsoleKey(state), 75);
  EXPECT_EQ(ReadConsoleKey(state), 'a');
  EXPECT_EQ(ReadConsoleKey(state), 27);
  EXPECT_EQ(ReadConsoleKey(state), 0x3B);
  EXPECT_EQ(ReadConsoleKey(state), 3);
}

TEST_F(ConsoleTest, ReadLineCutsToTheFieldAndEchoesEverything) {
  std::string typed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
  s.Keys(typed + "<Enter>");
  ConsoleGotoXY(state, 7, 4);
  // The field width cuts only what is returned; all 40 characters are echoed, from column 7 on.
  EXPECT_EQ(ReadConsoleLine(state, 36), typed.substr(0, 36));
  EXPECT_EQ(s.RowTrimmed(4), "      " + typed);
  EXPECT_EQ(Cursor(), "1,5");
}

TEST_F(ConsoleTest, ReadLineEditingKeys) {
  struct Case {
    const char* keys;
    const char* result;
    const char* shown;
  } cases[] = {
      {"ab<BS>c<Enter>", "ac", "ac"},
      {"<BS>x<Enter>", "x", "x"},
      {"abc<Esc>de<Enter>", "de", "de"},
      {"abc^Xz<Enter>", "z", "z"},
      {"abc<Left><Enter>", "K", "K"},
      {"ab<Up><Enter>", "H", "H"},
      {"a^Zb^C<Tab>c^A<Enter>", "abc", "abc"},
  };
  // A cursor key arrives as 27 and a scan code. The 27 clears the line as Esc does, and the code
  // is then typed as a letter: 75 is K, 72 is H.
  for (const Case& c : cases) {
    Scenario fresh;
    fresh.Keys(c.keys);
    EXPECT_EQ(ReadConsoleLine(*fresh.state, 72), c.result) << c.keys;
    EXPECT_EQ(fresh.RowTrimmed(1), c.shown) << c.keys;
  }
  QueueKeys(s.backend, {KeyStroke{0x82, 0}, KeyStroke{0xFF, 0}, KeyStroke{127, 0x0E}, KeyStroke{13, 0x1C}});
  EXPECT_EQ(ReadConsoleLine(state, 72), "\x82") << "bytes above 127 are typed; 127 erases";
}

TEST_F(ConsoleTest, RecallKeysTakeBackThePreviousLine) {
  // ^R brings back the rest of the previous line from the current position, ^D one character of
  // it. In the third line ^D^D gives "he", y stands in for the first l, and ^R adds "lo world".
  s.Keys("hello world<Enter>" "^R<Enter>" "^D^Dy^R<Enter>" "abcdefghijklmnopq^D^R<Enter>");
  EXPECT_EQ(ReadConsoleLine(state, 72), "hello world");
  EXPECT_EQ(ReadConsoleLine(state, 72), "hello world");
  EXPECT_EQ(s.RowTrimmed(2), "hello world");
  EXPECT_EQ(ReadConsoleLine(state, 72), "heylo world");
  EXPECT_EQ(ReadConsoleLine(state, 72), "abcdefghijklmnopq") << "the previous line did not reach so far";
}

TEST_F(ConsoleTest, ReadLineTakesAt126CharactersAndKeepsThemForRecall) {
  std::string many(130, 'w');
  s.Keys(many + "<Enter>" "^R<Enter>");
  // Asking for 200 shows that typing itself stops at 126 characters, whatever the field width.
  EXPECT_EQ(ReadConsoleLine(state, 200), many.substr(0, 126));
  EXPECT_EQ(ReadConsoleLine(state, 20), many.substr(0, 20)) << "recall brings back all 126, cut on return";
}

TEST_F(ConsoleTest, ReadLineCanLeaveTheCursorBehindTheText) {
  s.Keys("Subj<Enter>");
  ConsoleGotoXY(state, 7, 5);
  // With false as the last argument the cursor stays on the row, at column 7 + 4 = 11.
  EXPECT_EQ(ReadConsoleLine(state, 72, false), "Subj");
  EXPECT_EQ(Cursor(), "11,5");
}

TEST_F(ConsoleTest, IOErrorReportEndsTheProgramWithCode1) {
  ConsoleGotoXY(state, 5, 3);
  ConsoleWrite(state, "text");
  int code = s.Run([](State& st) { IOErrorReport(st, kFileDiskWriteError, "SaveMessage"); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(s.RowTrimmed(3), "    text");
  // The report starts on a new row, so text already on the current one survives. The error code is
  // printed as two hexadecimal digits.
  EXPECT_EQ(s.RowTrimmed(4), "I/O error F0 at SaveMessage");
  EXPECT_EQ(s.RowTrimmed(5), "Program aborted");
  EXPECT_EQ(Cursor(), "1,6");

  Scenario other;
  EXPECT_EQ(other.Run([](State& st) { IOErrorReport(st, kFileNotOpenInput, "ReadMessage"); }), 1);
  EXPECT_EQ(other.RowTrimmed(2), "I/O error 02 at ReadMessage");
}

}  // namespace
