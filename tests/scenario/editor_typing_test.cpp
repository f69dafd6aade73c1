#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/typing_commands.h"
#include "scenario/editor_session.h"

namespace {

using Lines = std::vector<std::string>;

const EditorSnapshot& Session(const std::string& keys) {
  Scenario sc;
  EXPECT_EQ(RunEditorSession(sc, keys), -1) << keys;
  EXPECT_EQ(LastSnapshot().saves, 1) << keys;
  return LastSnapshot();
}

constexpr int kNotChecked = -1;

// The text a session saves, and the cursor's line and column where the case gives them.
void ExpectSession(const std::string& keys, const Lines& lines, int line = kNotChecked, int column = kNotChecked) {
  const EditorSnapshot& snap = Session(keys);
  EXPECT_EQ(snap.lines, lines) << keys;
  if (line != kNotChecked) {
    EXPECT_EQ(snap.lineIndex, line) << keys;
  }
  if (column != kNotChecked) {
    EXPECT_EQ(snap.window.column, column) << keys;
  }
}

TEST(EditorTyping, WordWrapMovesTheWordBeingTyped) {
  Scenario sc;
  ASSERT_EQ(RunEditorSession(sc, std::string(75, 'x') + " word^KD"), -1);
  const EditorSnapshot& snap = LastSnapshot();
  EXPECT_EQ(snap.lines, (Lines{std::string(75, 'x'), "word"}));
  EXPECT_EQ(snap.soft, (std::vector<bool>{true, true}));  // the paragraph goes on
  EXPECT_EQ(snap.lineIndex, 1);
  EXPECT_EQ(snap.window.column, 5);
  EXPECT_EQ(sc.Row(8)[79], ' ');  // a soft end shows blank in column 80
  EXPECT_EQ(static_cast<uint8_t>(sc.Row(10)[79]), '.');
  EXPECT_EQ(sc.RowTrimmed(9).substr(0, 4), "word");
}

TEST(EditorTyping, AWordFromTheLeftMarginCannotWrap) {
  // Each character typed past the margin shows error 25 and stays on the line.
  const EditorSnapshot& snap = Session(std::string(79, 'x') + "<Esc>y<Esc>^KD");
  EXPECT_EQ(snap.lines, (Lines{std::string(79, 'x') + "y"}));
  EXPECT_EQ(snap.soft, (std::vector<bool>{false}));
}

TEST(EditorTyping, WrapKeepsTheIndentAndEndsTheLineAboveHard) {
  std::string words = "    ";
  while (words.size() < 76) words += "abc ";
  const EditorSnapshot& snap = Session(words + "wxyz^KD");
  ASSERT_EQ(snap.lines.size(), 2u);
  EXPECT_EQ(snap.lines[1], "    wxyz");
  EXPECT_FALSE(snap.soft[0]);
  EXPECT_EQ(snap.window.column, 9);
}

// A pasted text arrives as keys between two marks: every key of it is text. Its line ends are
// hard ones without the auto-indent, and a word longer than the line stays whole without the
// error that waits for Esc (the script would run out of keys).
TEST(EditorTyping, PastedTextIsTypedAsItStands) {
  const std::string url = "https://example.org/" + std::string(100, 'a');
  struct Case {
    std::string keys;
    Lines lines;
  } cases[] = {
      {"<PasteBegin>    first<Enter>      second<Enter>third<PasteEnd>^KD", {"    first", "      second", "third"}},
      {"See <PasteBegin>" + url + "<Enter>next<PasteEnd> typed^KD", {"See", url, "next typed"}},
      {"ab^V<Left><PasteBegin>x^Y^KDy<Tab>z<PasteEnd>^KD", {"axDy    zb"}},  // inserted; ^Y and ^K no commands
  };
  for (const Case& c : cases) {
    const EditorSnapshot& snap = Session(c.keys);
    EXPECT_EQ(snap.lines, c.lines) << c.keys;
  }
  const EditorSnapshot& typed = Session("    first<Enter>second^KD");
  EXPECT_EQ(typed.lines, (Lines{"    first", "    second"})) << "typed, the indent follows";
}

TEST(EditorTyping, EnterAndSplit) {
  struct Case {
    const char* keys;
    Lines lines;
    int line, column;
  } cases[] = {
      {"    abc def^A<Enter>^KD", {"    abc", "    def"}, 1, 5},    // auto-indent: split text at 5
      {"    abc def^A^QI<Enter>^KD", {"    abc", "def"}, 1, 1},     // without it at the margin
      {"abc<Enter><Enter>^KD", {"abc", "", ""}, 2, 1},
      {"abc<Enter>def<Up>^QS<Ins>b<Enter>^KD", {"bbc", "def"}, 1, 1},  // overwrite: no split
      {"  abc<Ins><Enter>^KD", {"  abc", ""}, 1, 3},                // appended, cursor indented
      {"abcdef^S^S^S^N^KD", {"abc", "def"}, 0, 4},                  // split: the cursor stays
      {"abc^N^KD", {"abc", ""}, 0, 4},
  };
  for (const Case& c : cases) ExpectSession(c.keys, c.lines, c.line, c.column);
}

TEST(EditorTyping, DeletingKeys) {
  struct Case {
    const char* keys;
    Lines lines;
    int line, column;
  } cases[] = {
      {"abc<Enter>def^QS<BS>^KD", {"abcdef"}, 0, 4},          // Backspace in column 1 joins
      {"abc^QS<BS>^KD", {"abc"}, 0, 1},                        // ... but not on the first line
      {"abc<BS>^KD", {"ab"}, 0, 3},
      {"abc^D^D^D^D^D<BS>^KD", {"abc"}, 0, 8},                 // right of the text: only moves
      {"x<Enter>next<Up>^QS^G^KD", {"", "next"}, 0, 1},        // the only character: no join
      {"<Enter>next<Up>^QS^G^KD", {"next"}, 0, 1},             // a blank line joins
      {"ab<Enter>cd<Up>^QD<Del>^KD", {"abcd"}, 0, 3},          // at the end: joins
      {"abcd^S^S<Del>^KD", {"abd"}, 0, 3},
      {"foo.bar  baz^QS^T^KD", {".bar  baz"}, 0, 1},           // a word
      {"foo.bar  baz^QS^D^D^D^T^KD", {"foobar  baz"}, 0, 4},   // punctuation
      {"foo.bar  baz^QS^D^D^D^D^D^D^D^T^KD", {"foo.barbaz"}, 0, 8},  // blanks
      {"don't stop^QS^T^KD", {"stop"}, 0, 1},                  // the apostrophe is a word char
      {"ab<Enter>cd<Up>^QD^T^KD", {"abcd"}, 0, 3},             // past the text: joins
      {"abcdef^S^S^S^S^QY^KD", {"ab"}, 0, 3},
      {"one<Enter>two<Enter>three<Up>^Y^KD", {"one", "three"}, 1, 1},
      {"one<Enter>two<Enter>three<Up>^Y<Esc>^KD", {"one", "two", "three"}, 1, 1},
      {"hello^Y^KD", {""}, 0, 1},
      {"hello^Y<Esc>^KD", {"hello"}, 0, 1},                    // Esc brings back the only line
      {"<Esc>^KD", {""}, 0, 1},                                // nothing deleted: nothing back
  };
  for (const Case& c : cases) ExpectSession(c.keys, c.lines, c.line, c.column);
}

TEST(EditorTyping, DeletedLinesKeepTheLastTwentyForEsc) {
  std::string keys;
  for (int i = 0; i < 22; ++i) keys += "L" + std::to_string(i) + "<Enter>";
  keys += "^QR";
  for (int i = 0; i < 21; ++i) keys += "^Y";
  for (int i = 0; i < 21; ++i) keys += "<Esc>";  // the 21st finds nothing
  const EditorSnapshot& snap = Session(keys + "^KD");
  Lines expected;
  for (int i = 1; i < 22; ++i) expected.push_back("L" + std::to_string(i));
  expected.push_back("");
  EXPECT_EQ(snap.lines, expected);  // L0 was pushed out of the deleted lines
}

TEST(EditorTyping, TabStops) {
  struct Case {
    const char* keys;
    Lines lines;
    int column;
  } cases[] = {
      {"<Tab>^KD", {""}, 9},
      {"1234567<Tab>^KD", {"1234567"}, 9},
      {"12345678<Tab>^KD", {"12345678"}, 17},
      {"abc^QS<Tab>^KD", {"        abc"}, 9},  // insert mode pushes the text to the stop
      {"abc^QS<Ins><Tab>^KD", {"abc"}, 9},       // overwrite mode only moves
  };
  for (const Case& c : cases) ExpectSession(c.keys, c.lines, kNotChecked, c.column);
}

TEST(EditorTyping, InsertOverwriteCaseAndLiteral) {
  struct Case {
    const char* keys;
    std::string line;
  } cases[] = {
      {"abc^QSX^KD", "Xabc"},
      {"abc^QS<Ins>XY^KD", "XYc"},
      {"abc^QS^OK^D^OK^KD", "ABc"},
      {"a^PA^P^Mb^KD", "a\x01\x0d" "b"},   // ^P types the next key's code
      {"^P<#255>^P<#127>^KD", "\xff\x7f"},
      {"^P<A-X>x^KD", "x"},                 // an extended key without a code types nothing
  };
  for (const Case& c : cases) ExpectSession(c.keys, Lines{c.line});
}

TEST(EditorTyping, EveryByteIsTypedAndShown) {
  Scenario sc;
  std::string keys = "^QI^OW";  // no indent, no wrap: the codes stay where they are typed
  for (int row = 0; row < 8; ++row) {
    for (int i = 0; i < 32; ++i) {
      int code = row * 32 + i;
      if (code == 0 || code == 21) continue;  // NUL would end the stored text; ^U interrupts
      if (code < 32 || code == 127 || code == 255) keys += "^P";
      keys += "<#" + std::to_string(code) + ">";
    }
    keys += "<Enter>";
  }
  ASSERT_EQ(RunEditorSession(sc, keys + "^KD"), -1);
  const EditorSnapshot& snap = LastSnapshot();
  ASSERT_EQ(snap.lines.size(), 9u);
  for (int row = 0; row < 8; ++row) {
    std::string expected;
    for (int i = 0; i < 32; ++i) {
      int code = row * 32 + i;
      if (code != 0 && code != 21) expected += static_cast<char>(code);
    }
    EXPECT_EQ(snap.lines[row], expected) << row;
    EXPECT_EQ(sc.Row(8 + row).substr(0, expected.size()), expected) << row;
  }
}

TEST(EditorTyping, ModeSwitchesShowInTheStatusLine) {
  Scenario sc;
  ASSERT_EQ(RunEditorSession(sc, "^KD"), -1);
  std::string status = sc.Row(7);
  EXPECT_EQ(status.substr(71, 2), "AI");
  EXPECT_EQ(status.substr(74, 3), "INS");
  EXPECT_EQ(status.substr(78, 2), "WW");
  Scenario off;
  ASSERT_EQ(RunEditorSession(off, "<Ins>^OW^QI^KD"), -1);
  EXPECT_EQ(off.Row(7).substr(70), std::string(10, ' '));
  EXPECT_TRUE(LastSnapshot().window.overwrite);
  EXPECT_FALSE(LastSnapshot().window.wordWrap);
  EXPECT_FALSE(LastSnapshot().window.autoIndent);
}

TEST(EditorTyping, EraseTextLeavesOneEmptyLineAndKeepsTheDeletedLines) {
  const EditorSnapshot& snap = Session("one<Enter>gone^Y<Enter>two<Enter>three^QE^KD");
  EXPECT_EQ(snap.lines, Lines{""});
  EXPECT_EQ(snap.window.column, 1);
  EXPECT_EQ(snap.deletedLines, 1);
}

// Running out of memory in the middle of a command leaves the text as it was before the step.
using EditorMemory = EditorFixture;

TEST_F(EditorMemory, FailedStepsLeaveTheTextUnchanged) {
  SetEditorText(s, {"abc def", "second"});
  W().column = 5;
  sc.host.memoryBudget = sc.host.memoryInUse;  // nothing more can be had
  WithEsc(6, [&](State& st) {
    EnterCommand(st);
    SplitLineCommand(st);
    W().column = 40;
    TypeCharacter(st, 'x');  // the line would have to grow
    W().column = 16;
    DeleteUnderCursorCommand(st);
    W().column = 5;
    W().overwrite = true;
    W().column = 16;
    TypeCharacter(st, 'y');
    W().column = 1;
    EraseTextCommand(st);
  });
  EXPECT_EQ(EditorText(s), (Lines{"abc def", "second"}));
  EXPECT_EQ(W().currentLine, Line(0));
}

TEST_F(EditorMemory, WrapWithoutMemoryKeepsTheLine) {
  std::string text = std::string(70, 'x') + " abcdefg";
  SetEditorText(s, {text});
  ASSERT_TRUE(GrowLine(s, Line(0), 100));  // room to type: only the new line is refused
  W().column = static_cast<int16_t>(text.size() + 1);
  sc.host.memoryBudget = sc.host.memoryInUse + 258 * 16;
  WithEsc(1, [&](State& st) { TypeCharacter(st, 'h'); });
  EXPECT_EQ(EditorText(s), Lines{text + "h"});
  EXPECT_FALSE(EndsSoft(*Line(0)));
}

TEST_F(EditorMemory, TheLongestLineTakesNoMoreCharacters) {
  SetEditorText(s, {std::string(kMaxLineLength, 'x')});
  W().wordWrap = false;
  W().column = 100;
  WithEsc(1, [&](State& st) { TypeCharacter(st, 'y'); });
  EXPECT_EQ(Line(0)->capacity, kMaxLineLength);
  EXPECT_EQ(CharAt(*Line(0), 100), 'x');
  W().overwrite = true;
  TypeCharacter(s, 'y');  // overwriting inside the line needs no room
  EXPECT_EQ(CharAt(*Line(0), 100), 'y');
}

}  // namespace
