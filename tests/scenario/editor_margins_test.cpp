/*
 * Checks the commands that set the margins and the tab width, and those that fit lines to them:
 * reformatting a paragraph, collapsing blanks and centring. Tests on the fixture fill the editor,
 * set the window's margins, run a command and compare the text, the cursor or the error on prompt
 * row 6. SetText and MarkedText use the same S and H marks, so a case's lines before and after
 * read alike. The last test types whole sessions through the menus and reads the snapshot left by
 * the save.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_queue.h"
#include "editor/key_loop.h"
#include "editor/margin_commands.h"
#include "scenario/editor_session.h"

namespace {

using Lines = std::vector<std::string>;

struct EditorMargins : EditorFixture {
  // Sets the text with each line's soft end ('S') or hard end ('H') before the text.
  void SetText(const std::vector<std::string>& marked) {
    std::vector<std::string> lines;
    // Each entry needs at least its mark, since substr(1) throws on an empty string; "H" alone
    // gives an empty hard line.
    for (const std::string& m : marked) lines.push_back(m.substr(1));
    SetEditorText(s, lines);
    // The flags come last because SetEditorText builds new lines. Any mark other than 'S' counts
    // as hard.
    for (size_t i = 0; i < marked.size(); ++i) Line(static_cast<int>(i))->flags = marked[i][0] == 'S' ? kSoftEnd : 0;
  }
  std::vector<std::string> MarkedText() {
    std::vector<std::string> marked;
    for (const TextLine* line = FirstLineOfText(s); line; line = line->next)
      marked.push_back(((line->flags & kSoftEnd) ? "S" : "H") + TrimmedText(*line));
    return marked;
  }
  // Runs a prompting command with the keys typed as its answer and a spare Esc; true when an
  // error message took that Esc.
  bool Answer(EditorCommand command, const std::string& keys) {
    sc.backend.keys.clear();
    s.editorConsole.Interrupted = false;  // as before every command of the key loop
    EmptyTypeAhead(s);
    sc.Keys(keys + "<Esc>");
    EXPECT_EQ(sc.Run(command), -1) << keys;
    // An unused Esc may still be in the backend or may already have moved to the type-ahead, so
    // both must be empty before the error can be said to have taken it.
    return sc.backend.keys.empty() && TypeAheadEmpty(s);
  }
  // For commands that redraw (and so take typed-ahead keys) before their error: Escs to spare,
  // and the error's text on the prompt row afterwards.
  void ExpectError(EditorCommand command, const std::string& error) {
    sc.Keys("<Esc><Esc><Esc><Esc>");
    EXPECT_EQ(sc.Run(command), -1);
    EXPECT_NE(sc.RowTrimmed(6).find(error), std::string::npos) << sc.RowTrimmed(6);
    sc.backend.keys.clear();
  }
};

TEST_F(EditorMargins, PromptedValuesAndTheirRanges) {
  struct Case {
    EditorCommand command;
    const char* keys;
    // The cursor column before the command, used when the answer is empty: 60 becomes the right
    // margin and 12 the left, but the tab width becomes one less, so column 5 gives 4.
    int column;
    // Expected values afterwards; a refused answer leaves the starting 1, 78 and 8. The margins
    // may not meet: against a right margin of 78, 77 is accepted and 78 is not.
    int left, right, tab;
    bool error;
  } cases[] = {
      {RightMarginCommand, "<Enter>", 60, 1, 60, 8, false},  // the cursor column
      {RightMarginCommand, "300<Enter>", 1, 1, 78, 8, true},
      {RightMarginCommand, "255<Enter>", 1, 1, 255, 8, false},
      {RightMarginCommand, "1<Enter>", 1, 1, 78, 8, true},  // not right of the left margin
      {LeftMarginCommand, "77<Enter>", 1, 77, 78, 8, false},
      {LeftMarginCommand, "78<Enter>", 1, 1, 78, 8, true},
      {LeftMarginCommand, "0<Enter>", 1, 1, 78, 8, false},  // ignored without a word
      {LeftMarginCommand, "abc<Enter>", 1, 1, 78, 8, false},
      {LeftMarginCommand, "<Enter>", 12, 12, 78, 8, false},
      {LeftMarginCommand, "^U<Esc>", 1, 1, 78, 8, false},  // interrupted: nothing changes
      {TabWidthCommand, "1<Enter>", 1, 1, 78, 8, false},
      {TabWidthCommand, "<Enter>", 5, 1, 78, 4, false},
      {TabWidthCommand, "32766<Enter>", 1, 1, 78, 32766, false},
      {TabWidthCommand, "4x<Enter>", 1, 1, 78, 8, false},  // not a number
      {TabWidthCommand, " 3 <Enter>", 1, 1, 78, 3, false},
  };
  for (const Case& c : cases) {
    // The cases share one window, so without this reset the 255 of the third case would carry over
    // into the next.
    W().leftMargin = 1;
    W().rightMargin = 78;
    W().column = static_cast<int16_t>(c.column);
    s.editor.TabWidth = 8;
    EXPECT_EQ(Answer(c.command, c.keys), c.error) << c.keys;
    EXPECT_EQ(W().leftMargin, c.left) << c.keys;
    EXPECT_EQ(W().rightMargin, c.right) << c.keys;
    EXPECT_EQ(s.editor.TabWidth, c.tab) << c.keys;
    if (c.error) {
      EXPECT_NE(sc.RowTrimmed(6).find("Error 31"), std::string::npos) << c.keys;
    }
  }
}

TEST_F(EditorMargins, ReformatRefillsTheParagraph) {
  struct Case {
    const char* name;
    int left, right;
    // In the first case "five six seven eight" would fill exactly 20 columns, but "eight" is in
    // the hard-ended line and stays there. In the fourth, "cccc dddd next" is 14 columns against a
    // margin of 10: the overflow moves in front of "next", but that line is not wrapped in turn.
    // With left margin 5 the emptied second line remains, where left margin 1 removes it.
    Lines before, after;
  } cases[] = {
      {"soft lines refilled, emptied lines removed, the hard line gives no words", 1, 20,
       {"Sone two", "Sthree four five six", "Sseven", "Height nine"},
       {"Sone two three four", "Sfive six seven", "Height nine"}},
      {"a line filled to the margin is followed by no empty line", 1, 20,
       {"Sone two", "Sthree four five six seven", "Seight", "Hnine ten"},
       {"Sone two three four", "Sfive six seven eight", "Hnine ten"}},
      {"blanks collapse in every line touched, the hard one too", 1, 78,
       {"H   Hello.  World   again", "H  next    line", "H  untouched  line"},
       {"SHello. World again", "Hnext line", "H  untouched  line"}},
      {"a long line pushes its overflow to the start of the next", 1, 10,
       {"Haaaa bbbb cccc dddd", "Hnext"}, {"Saaaa bbbb", "Hcccc dddd next"}},
      {"a word ending on the margin stays; the last line grows a soft one", 1, 10,
       {"Haaaa bbbbb cc"}, {"Saaaa bbbbb", "Scc"}},
      {"other left margins: hard ends, text from the margin", 5, 20,
       {"Saaa  bbb", "Sccc"}, {"H    aaa bbb ccc", "H"}},
  };
  for (const Case& c : cases) {
    SetText(c.before);
    W().leftMargin = static_cast<int16_t>(c.left);
    W().rightMargin = static_cast<int16_t>(c.right);
    // SetText leaves the cursor in column 1, so a 3 that survives shows that the command kept the
    // column.
    W().column = 3;
    ReformatParagraph(s);
    EXPECT_EQ(MarkedText(), c.after) << c.name;
    EXPECT_EQ(W().currentLine, Line(0)) << c.name;
    EXPECT_EQ(W().column, 3) << c.name;
  }
}

TEST_F(EditorMargins, AWordLongerThanTheLineStopsTheReformat) {
  SetText({"Sone two", "Sabcdefghijklmnop qr", "Sthree"});
  // The second line starts with a 16-letter word, which no line of 10 columns can hold.
  W().rightMargin = 10;
  ExpectError(ReformatParagraph, "Error 25");
  EXPECT_EQ(MarkedText(), (Lines{"Sone two", "Sabcdefghijklmnop qr", "Sthree"}));
}

TEST_F(EditorMargins, ReformatWithoutMemoryKeepsTheOverflow) {
  SetText({"Haaaa bbbb cccc"});
  W().rightMargin = 10;
  // With the budget equal to what is in use, the extra line needed for "cccc" is refused.
  sc.host.memoryBudget = sc.host.memoryInUse;
  ExpectError(ReformatParagraph, "Error 35");
  EXPECT_EQ(EditorText(s), (Lines{"aaaa bbbb cccc"}));
}

TEST_F(EditorMargins, InterruptStopsAfterTheCurrentPass) {
  std::string words;
  for (int i = 0; i < 10; ++i) words += "word" + std::to_string(i) + " ";
  SetText({"S" + words, "S" + words, "S" + words});
  W().rightMargin = 20;
  sc.Keys("^U<Esc>");
  EXPECT_EQ(sc.Run(ReformatParagraph), -1);
  const Lines text = MarkedText();
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0], "Sword0 word1 word2");
  // Line one keeps 17 columns, as word3 would make it 23. The rest moves to the front of line two,
  // which stays longer than the margin because the interrupt prevents the next pass.
  EXPECT_EQ(text[1].substr(0, 13), "Sword3 word4 ");  // the overflow arrived, nothing further
  EXPECT_EQ(text[2], "S" + words.substr(0, words.size() - 1));
}

TEST_F(EditorMargins, NormaliseLine) {
  struct Case {
    const char* before;
    int left;
    const char* after;
  } cases[] = {
      {"  a  b   c", 1, "a b c"}, {" x", 1, "x"}, {"   ", 1, ""}, {"ab.  Cd", 4, "   ab. Cd"},
  };
  for (const Case& c : cases) {
    SetEditorText(s, {c.before});
    W().leftMargin = static_cast<int16_t>(c.left);
    ASSERT_TRUE(NormaliseLine(s, Line(0)));
    EXPECT_EQ(TrimmedText(*Line(0)), c.after) << c.before;
  }
}

TEST_F(EditorMargins, CentreLine) {
  struct Case {
    int left, right;
    bool wrap;
    std::string text;
    // With word wrap on, the room lies between the margins: 11 to 30 is 20 columns, ten digits
    // leave 10, and half of that gives 11 + 5 = 16. With it off, the room is counted from column
    // 1: 30 columns leave 20, so the text starts at 1 + 10 = 11.
    int firstColumn;
  } cases[] = {
      {1, 78, true, "0123456789", 35},  {1, 78, false, "   0123456789", 35},
      {11, 30, true, "0123456789", 16}, {11, 30, false, "0123456789", 11},
      {1, 20, false, std::string(30, 'w'), 1},  // wider than the room: from the margin on
      {5, 20, true, std::string(30, 'w'), 5},
  };
  for (const Case& c : cases) {
    SetEditorText(s, {c.text, "next"});
    W().leftMargin = static_cast<int16_t>(c.left);
    W().rightMargin = static_cast<int16_t>(c.right);
    W().wordWrap = c.wrap;
    W().column = 7;
    CentreLineCommand(s);
    // Blanks already in front of the text do not count towards its width, so the expected line is
    // built without them.
    const std::string trimmed = c.text.substr(c.text.find_first_not_of(' '));
    EXPECT_EQ(TrimmedText(*Line(0)), std::string(c.firstColumn - 1, ' ') + trimmed) << c.left << c.right << c.wrap;
    EXPECT_EQ(W().column, 7);
  }
  // The margins 5 and 20 of the last case still apply; a line without text must come back empty.
  SetEditorText(s, {"", "next"});
  CentreLineCommand(s);
  EXPECT_EQ(EditorText(s), (Lines{"", "next"}));
}

TEST(EditorMarginKeys, MarginsReformatTabAndCentreThroughTheMenus) {
  Scenario sc;
  ASSERT_EQ(RunEditorSession(sc, "aaa bbb ccc ddd eee fff^OR10<Enter>^QR^B^KD"), -1);
  EXPECT_EQ(LastSnapshot().lines, (Lines{"aaa bbb", "ccc ddd", "eee fff"}));
  EXPECT_EQ(LastSnapshot().soft, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(LastSnapshot().window.rightMargin, 10);
  // Enter indents the second line to column 5, but centring replaces that indent: (78 - 10) / 2 =
  // 34 blanks. The right margin of 10 from the first session is therefore no longer in force.
  ASSERT_EQ(RunEditorSession(sc, "^KT4<Enter><Tab>x<Enter>0123456789^OC^KD"), -1);
  EXPECT_EQ(LastSnapshot().lines, (Lines{"    x", std::string(34, ' ') + "0123456789"}));
}

}  // namespace
