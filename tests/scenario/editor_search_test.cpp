#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_queue.h"
#include "editor/search_commands.h"
#include "scenario/editor_session.h"

namespace {

using Lines = std::vector<std::string>;

const Lines kCats = {
    "The cat sat on the mat.",  // 0
    "A concatenation of CATS",  // 1
    "cat",                      // 2
    "the cat again",            // 3
    "0123456789 word",          // 4: the word ends on the line's last position (15)
};

struct EditorSearch : EditorFixture {
  void Put(int line, int column) {
    W().topLine = W().currentLine = Line(line);
    W().cursorRow = 1;
    W().column = static_cast<int16_t>(column);
  }
  void Keep(const std::string& search, const std::string& options, const std::string& replacement = "") {
    s.editor.search.searchText = search;
    s.editor.search.options = options;
    s.editor.search.replacementText = replacement;
  }
  int Current() { return IndexOf(FirstLineOfText(s), W().currentLine); }
  // Runs a command that may show an error; returns the prompt row afterwards. The redraw and
  // every line the search passes take a typed-ahead key, which the error then drops: so there
  // are Escs to spare.
  std::string RunWithSpareEsc(const std::function<void(State&)>& body) {
    sc.backend.keys.clear();
    EmptyTypeAhead(s);
    s.editorConsole.Interrupted = false;
    std::string keys;
    for (int i = 0; i < 16; ++i) keys += "<Esc>";
    sc.Keys(keys);
    EXPECT_EQ(sc.Run(body), -1);
    sc.backend.keys.clear();
    return sc.RowTrimmed(6);
  }
};

TEST(EditorSearchDelimiters, PunctuationAndBlankOnly) {
  const std::string delimiters = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}";
  for (int c = 0; c < 256; ++c) {
    const bool expected = delimiters.find(static_cast<char>(c)) != std::string::npos && c != 0;
    EXPECT_EQ(IsDelimiter(static_cast<uint8_t>(c)), expected) << c;
  }
}

TEST_F(EditorSearch, FindWithItsOptions) {
  struct Case {
    const char* text;
    const char* options;
    int fromLine, fromColumn;
    int line, column;  // where the cursor lands; -1: error 38 and the cursor stays
  } cases[] = {
      {"cat", "", 0, 1, 0, 8},        // the cursor goes after the match
      {"cat", "2", 0, 1, 1, 9},       // the second occurrence, inside a word
      {"cat", "0", 0, 1, 0, 8},       // a count of 0 counts as 1
      {"cat", "W", 0, 6, 2, 4},       // whole words: the line start and a blank around it
      {"word", "W", 0, 1, 4, 16},     // ... and the end of the line's buffer
      {"CAT", "U", 0, 1, 0, 8},       // ignoring case
      {"CAT", "", 0, 1, 1, 23},
      {"cat", "G", 3, 1, 0, 8},       // from the start of the text
      {"cat", "B", 3, 14, 3, 5},      // backwards the cursor goes onto the match
      {"cat", "BG", 0, 1, 3, 5},      // from the end of the text
      {"cat", "B", 0, 5, -1, -1},     // nothing before the first match
      {"dog", "", 0, 1, -1, -1},
      {"a search text longer than every line", "", 0, 1, -1, -1},
  };
  for (const Case& c : cases) {
    SetEditorText(s, kCats);
    Put(c.fromLine, c.fromColumn);
    Keep(c.text, c.options);
    const std::string prompt = RunWithSpareEsc(Find);
    const bool found = c.line >= 0;
    EXPECT_EQ(Current(), found ? c.line : c.fromLine) << c.text << " " << c.options;
    EXPECT_EQ(W().column, found ? c.column : c.fromColumn) << c.text << " " << c.options;
    EXPECT_EQ(prompt.find("Error 38") != std::string::npos, !found) << c.text << " " << c.options;
    if (found) {
      EXPECT_EQ(W().topLine, W().currentLine);  // the found line shows at the top
    }
  }
}

TEST_F(EditorSearch, ReplaceEveryOccurrenceWithoutAsking) {
  struct Case {
    const char* search;
    const char* replacement;
    const char* options;
    Lines after;
    int line, column;
  } cases[] = {
      {"cat", "tiger", "GN", {"tiger tiger", "xtiger", "tiger tiger tiger tiger"}, 2, 24},
      {"cat", "x", "GN", {"x x", "xx", "x x x x"}, 2, 8},
      // past the end of the full last line the cursor stays on its last position
      {"cat", "dog", "GNW", {"dog dog", "xcat", "dog dog dog dog"}, 2, 15},
      {"CAT", "dog", "GNU", {"dog dog", "xdog", "dog dog dog dog"}, 2, 15},
      {"cat", "dog", "2N", {"dog dog", "xcat", "cat cat cat cat"}, 0, 8},
      {"cat", "dog", "GBN", {"dog dog", "xdog", "dog dog dog dog"}, 0, 1},
  };
  for (const Case& c : cases) {
    SetEditorText(s, {"cat cat", "xcat", "cat cat cat cat"});  // the last one fills its 15 positions
    Put(0, 1);
    Keep(c.search, c.options, c.replacement);
    EXPECT_EQ(RunWithSpareEsc(Replace).find("Error"), std::string::npos) << c.options;
    EXPECT_EQ(EditorText(s), c.after) << c.replacement << " " << c.options;
    EXPECT_EQ(Current(), c.line) << c.replacement << " " << c.options;
    EXPECT_EQ(W().column, c.column) << c.replacement << " " << c.options;
  }
}

TEST_F(EditorSearch, ReplaceAsksAtEachOccurrence) {
  struct Case {
    const char* answers;
    Lines after;
    size_t keysLeft;
  } cases[] = {
      {"ynYz", {"dog cat", "dog"}, 0},  // the z typed ahead meanwhile is dropped at the end
      {"y<Esc>z", {"dog cat", "cat"}, 1},  // Esc ends the replace at once
      {"n^U<Esc>z", {"cat cat", "cat"}, 1},
  };
  for (const Case& c : cases) {
    SetEditorText(s, {"cat cat", "cat"});
    Put(0, 1);
    Keep("cat", "G", "dog");
    sc.backend.keys.clear();
    s.editorConsole.Interrupted = false;
    sc.Keys(c.answers);
    EXPECT_EQ(sc.Run(Replace), -1) << c.answers;
    EXPECT_EQ(EditorText(s), c.after) << c.answers;
    EXPECT_TRUE(TypeAheadEmpty(s)) << c.answers;
    EXPECT_EQ(sc.backend.keys.size(), c.keysLeft) << c.answers;
  }
}

TEST_F(EditorSearch, ReplaceFailures) {
  SetEditorText(s, {"cat cat"});
  Put(0, 1);
  Keep("dog", "GN", "cow");
  EXPECT_NE(RunWithSpareEsc(Replace).find("Error 38"), std::string::npos);

  // A replacement that would make a line longer than the longest line: the earlier stay.
  SetEditorText(s, {"cat", "cat cat" + std::string(kMaxLineLength - 7, 'z')});
  Put(0, 1);
  Keep("cat", "GN", "tiger");
  EXPECT_NE(RunWithSpareEsc(Replace).find("Error 35"), std::string::npos);
  EXPECT_EQ(TrimmedText(*Line(0)), "tiger");
  EXPECT_EQ(TrimmedText(*Line(1)).substr(0, 8), "cat catz");
  EXPECT_EQ(Current(), 1);
}

TEST_F(EditorSearch, PromptsKeepTheTextsAndCtrlLRepeatsTheLastKind) {
  SetEditorText(s, {"one cat", "two cat", "three cat", "four cat"});
  Put(0, 1);
  sc.Keys("cat<Enter><Enter>");
  ASSERT_EQ(sc.Run(FindCommand), -1);
  EXPECT_EQ(Current(), 0);
  RepeatSearchCommand(s);  // another find
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(W().column, 8);

  sc.Keys("<Enter>dog<Enter>n<Enter>");  // an empty answer keeps "cat"
  ASSERT_EQ(sc.Run(ReplaceCommand), -1);
  EXPECT_EQ(EditorText(s), (Lines{"one cat", "two cat", "three dog", "four cat"}));
  EXPECT_EQ(s.editor.search.options, "N");
  RepeatSearchCommand(s);  // another replace, with its options
  EXPECT_EQ(EditorText(s), (Lines{"one cat", "two cat", "three dog", "four dog"}));
  EXPECT_TRUE(s.editor.search.lastWasReplace);
}

TEST_F(EditorSearch, NothingToSearchForEndsTheCommand) {
  SetEditorText(s, {"cat"});
  sc.Keys("<Enter>x");
  ASSERT_EQ(sc.Run(FindCommand), -1);  // no options asked, no error
  EXPECT_EQ(sc.backend.keys.size(), 1u);
  sc.backend.keys.clear();
  RepeatSearchCommand(s);
  EXPECT_EQ(W().column, 1);
}

TEST_F(EditorSearch, CtrlUStopsALongSearchWithoutAMessage) {
  std::vector<std::string> text(3000, "nothing here");
  SetEditorText(s, text);
  Keep("cat", "");
  sc.Keys("^U<Esc>");
  ASSERT_EQ(sc.Run(Find), -1);
  EXPECT_TRUE(s.editorConsole.Interrupted);
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(sc.RowTrimmed(6).find("Error 38"), std::string::npos);
}

TEST(EditorSearchKeys, FindAndRepeatThroughTheMenu) {
  Scenario sc;
  ASSERT_EQ(RunEditorSession(sc, "cat dog cat<Enter>cat^QR^QFcat<Enter><Enter>^L^KD"), -1);
  EXPECT_EQ(LastSnapshot().lineIndex, 0);
  EXPECT_EQ(LastSnapshot().window.column, 12);
}

// A paste at the prompt line is typed into the answer; its line end and control bytes do not end it.
TEST(EditorSearchKeys, APastedSearchTextIsTypedIntoThePrompt) {
  Scenario sc;
  ASSERT_EQ(RunEditorSession(sc, "cat dog cat<Enter>dogcat^QR^QF<PasteBegin>dog<Enter>cat<PasteEnd><Enter><Enter>^KD"), -1);
  EXPECT_EQ(sc.state->editor.search.searchText, "dogcat");
  EXPECT_EQ(LastSnapshot().lineIndex, 1);
  EXPECT_EQ(LastSnapshot().window.column, 7);
}

}  // namespace
