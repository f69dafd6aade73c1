// The editor's file commands (^K R, ^K W, ^K A), discarding (^K Q), markers and goto.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/request.h"
#include "console/key_queue.h"
#include "editor/file_commands.h"
#include "editor/key_loop.h"
#include "editor/typing_commands.h"
#include "scenario/editor_session.h"

namespace {

using Lines = std::vector<std::string>;

// Commands are run directly on a prepared text, without the key loop, so each test sees the effect
// of one command and can check how many keys it took.
struct WritingEditorFiles : EditorFixture {
  // Runs a command on the typed keys and a spare Esc; true when an error message took the Esc.
  bool ShowsError(EditorCommand command, const std::string& keys = "") {
    // A call that showed no error leaves its spare Esc behind, in the backend or in the
    // type-ahead, and may leave Interrupted set. Without this clearing, the next command would
    // start with that Esc and the result would be wrong.
    sc.backend.keys.clear();
    s.editorConsole.Interrupted = false;
    EmptyTypeAhead(s);
    sc.Keys(keys + "<Esc>");
    EXPECT_EQ(sc.Run(command), -1) << keys;
    return sc.backend.keys.empty() && TypeAheadEmpty(s);
  }
  // The keys must be used up exactly: a key left over means that the command asked less than the
  // test expects.
  void Run(EditorCommand command, const std::string& keys) {
    sc.Keys(keys);
    EXPECT_EQ(sc.Run(command), -1) << keys;
    EXPECT_TRUE(sc.backend.keys.empty() && TypeAheadEmpty(s)) << keys << ": keys left";
  }
  std::vector<bool> SoftEnds() {
    std::vector<bool> soft;
    for (const TextLine* line = FirstLineOfText(s); line; line = line->next) soft.push_back(EndsSoft(*line));
    return soft;
  }
  // Counts from 0, unlike the line numbers typed for Goto.
  int Current() { return IndexOf(FirstLineOfText(s), W().currentLine); }
};

// A soft end is written as 8D and LF, a hard one as CR LF, an empty line as one blank, and the
// last line gets two 1A bytes instead of a line end. Reading turns the blank back into an empty
// line and 8D into the soft flag.
TEST_F(WritingEditorFiles, WrittenTextReadsBackWithItsSoftEnds) {
  SetEditorText(s, {"A wrapped", "paragraph", "", "Last"});
  Line(0)->flags = kSoftEnd;
  Run(WriteFileCommand, "out.txt<Enter>");
  EXPECT_EQ(sc.ReadFile("out.txt"), "A wrapped\x8d\nparagraph\r\n \r\nLast\x1a\x1a");

  // The text is a single empty line, which the file's lines replace; otherwise an empty line would
  // stand above them.
  SetEditorText(s, {""});
  Run(ReadFileCommand, "out.txt<Enter>");
  EXPECT_EQ(EditorText(s), (Lines{"A wrapped", "paragraph", "", "Last"}));
  EXPECT_EQ(SoftEnds(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(W().column, 1);
}

// With the cursor in column 3 the first line read gets two blanks in front, and the following
// lines start in column 1. Reading stops at the 1A byte. The cursor goes to the first new line,
// index 1 and screen row 2.
TEST_F(WritingEditorFiles, ReadFileGoesBelowTheCurrentLineFromItsColumn) {
  sc.WriteFile("in.txt", "A\r\nB\x1aignored");
  SetEditorText(s, {"one", "two"});
  W().column = 3;
  Run(ReadFileCommand, "in.txt<Enter>");
  EXPECT_EQ(EditorText(s), (Lines{"one", "  A", "B", "two"}));
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(W().column, 3);
  EXPECT_EQ(W().cursorRow, 2);
}

// The error message uses up the spare Esc; the empty name shows none, so there the Esc is left.
TEST_F(WritingEditorFiles, ReadingAMissingFileShowsItsCodeAndChangesNothing) {
  SetEditorText(s, {"one"});
  EXPECT_TRUE(ShowsError(ReadFileCommand, "missing.txt<Enter>"));
  EXPECT_EQ(EditorText(s), (Lines{"one"}));
  EXPECT_FALSE(ShowsError(ReadFileCommand, "<Enter>")) << "an empty name does nothing";
}

// Only a and e write: a puts the text right behind the last old byte, without a line end between
// them, and e starts the file anew. Every other answer tried, Enter included, leaves the file
// alone. Six questions with two bells each make 12.
TEST_F(WritingEditorFiles, WritingOverAnExistingFileAsksFirst) {
  struct Case {
    const char* answer;
    std::string expected;
  } cases[] = {
      {"Q", "keep"}, {"<Enter>", "keep"}, {"x", "keep"},
      {"a", "keepNew\x1a\x1a"}, {"A", "keepNew\x1a\x1a"}, {"e", "New\x1a\x1a"},
  };
  for (const Case& c : cases) {
    sc.WriteFile("old.txt", "keep");
    SetEditorText(s, {"New"});
    Run(WriteFileCommand, std::string("old.txt<Enter>") + c.answer);
    EXPECT_EQ(sc.ReadFile("old.txt"), c.expected) << c.answer;
  }
  EXPECT_EQ(sc.backend.bells, 12) << "each question rings twice";
}

// The second write fails, so the file keeps the first line and has no closing 1A bytes. A failing
// create leaves no file at all.
TEST_F(WritingEditorFiles, AWriteThatFailsIsShownAndTheFileClosed) {
  SetEditorText(s, {"one", "two"});
  ArmFault(sc.host, FaultKind::Write, 2, kFileDiskWriteError);
  EXPECT_TRUE(ShowsError(WriteFileCommand, "out.txt<Enter>"));
  EXPECT_EQ(sc.ReadFile("out.txt"), "one\r\n");
  ArmFault(sc.host, FaultKind::Create, 1, kFileDirectoryFull);
  EXPECT_TRUE(ShowsError(WriteFileCommand, "other.txt<Enter>"));
  EXPECT_FALSE(sc.Exists("other.txt"));
}

// The window title decides whether the command is allowed. The refusal rings twice and waits for a
// key, which the x provides.
TEST_F(WritingEditorFiles, CarbonCopiesOnlyInANewMessage) {
  W().title = "REPLY A MESSAGE";
  Run(CarbonCopiesCommand, "x");
  EXPECT_FALSE(s.compose.request.CarbonCopy);
  EXPECT_FALSE(sc.Exists("Carbons"));
  EXPECT_EQ(sc.backend.bells, 2);

  W().title = "ENTER NEW MESSAGE";
  Run(CarbonCopiesCommand, "n");
  EXPECT_FALSE(s.compose.request.CarbonCopy);
  EXPECT_FALSE(sc.Exists("Carbons"));
}

// Enter counts as yes here. The old list is longer than the new one, so the exact comparison also
// shows that no rest of it is left. From then on Write File goes to Carbons, as CarbonCopy is set.
TEST_F(WritingEditorFiles, CarbonCopiesWriteTheListAndEveryLaterWriteRenewsIt) {
  sc.WriteFile("Carbons", "an older list that is much longer");
  SetEditorText(s, {"512/4 Ann", "512/5"});
  Run(CarbonCopiesCommand, "<Enter>");
  EXPECT_TRUE(s.compose.request.CarbonCopy);
  EXPECT_EQ(W().title, "ENTER NEW MESSAGE (CARBONS)");
  EXPECT_EQ(sc.ReadFile("Carbons"), "512/4 Ann\r\n512/5\x1a\x1a");

  SetEditorText(s, {"512/6"});
  Run(WriteFileCommand, "");  // no question, no name asked
  EXPECT_EQ(sc.ReadFile("Carbons"), "512/6\x1a\x1a");
  Run(CarbonCopiesCommand, "y");  // still allowed under the new title
  EXPECT_EQ(EditorText(s), (Lines{"512/6"})) << "the editor keeps its lines";
}

// Enter means no here, unlike in the question about carbon copies. The request is reset in each
// round, since a yes would otherwise still be set in the next case.
TEST_F(WritingEditorFiles, DiscardLeavesOnlyOnYes) {
  struct Case {
    ComposeKind kind;
    const char* answer;
    bool leaves;
  } cases[] = {
      {ComposeKind::New, "y", true},
      {ComposeKind::Change, "Y", true},
      {ComposeKind::QuotingReply, "<Enter>", false},
      {ComposeKind::New, "n", false},
  };
  for (const Case& c : cases) {
    s.editor.quitRequest = false;
    s.editor.discardQuestion = DiscardQuestion(c.kind);
    Run(DiscardCommand, c.answer);
    EXPECT_EQ(s.editor.quitRequest, c.leaves) << c.answer;
  }
}

// A number out of range is an error when setting a marker but is passed over when jumping, and
// text that is no number does nothing.
TEST_F(WritingEditorFiles, MarkersAndTheirErrors) {
  SetEditorText(s, {"a", "b", "c", "d"});
  EXPECT_TRUE(ShowsError(SetMarkerCommand, "12<Enter>"));       // 28
  EXPECT_TRUE(ShowsError(SetMarkerCommand, "0<Enter>"));        // 28
  EXPECT_FALSE(ShowsError(SetMarkerCommand, "abc<Enter>"));     // no answer
  EXPECT_TRUE(ShowsError(JumpToMarkerNCommand<5>));             // 29: never set
  EXPECT_FALSE(ShowsError(JumpToMarkerCommand, "12<Enter>"));   // not taken

  // The marker is set on "c" and the cursor moved to "a" first, so that the jump has a way to go.
  // It puts the marked line at the top of the window, hence row 1.
  W().currentLine = W().topLine = Line(2);
  SetMarkerNCommand<5>(s);
  W().column = 4;
  W().currentLine = W().topLine = Line(0);
  EXPECT_FALSE(ShowsError(JumpToMarkerCommand, "5<Enter>"));
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(W().topLine, W().currentLine);
  EXPECT_EQ(W().cursorRow, 1);
  EXPECT_EQ(W().column, 4) << "the column stays";

  EXPECT_FALSE(ShowsError(SetMarkerCommand, "3<Enter>"));
  EXPECT_EQ(s.editor.Markers[3], Line(2));
  // Markers 3 and 5 both point at this line. They are pointers into the list, so one left set
  // would name a freed line.
  EXPECT_FALSE(ShowsError(DeleteLineCommand));
  EXPECT_TRUE(ShowsError(JumpToMarkerNCommand<5>)) << "deleting the line cleared its marker (29)";

  // A marker that still names a line no longer in the text (30).
  TextLine* gone = Line(1);
  // After "c" was deleted the cursor stands on "d". Taking "b" out leaves "a" and "d", so index 1
  // below is still the same line.
  UnlinkLine(s, gone);
  s.editor.Markers[7] = gone;
  EXPECT_TRUE(ShowsError(JumpToMarkerNCommand<7>));
  EXPECT_EQ(Current(), 1) << "nothing moved";
  // Unlinking leaves the line to the test, which frees it only after the jump has met its pointer.
  DisposeLine(s, gone);
}

// Typed numbers count from 1, so 5 gives index 4. Numbers past the end, 0 and text that is no
// number all lead to the last line, index 19.
TEST_F(WritingEditorFiles, GotoLineAndColumn) {
  std::vector<std::string> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back("line " + std::to_string(i));
  SetEditorText(s, twenty);
  W().column = 7;
  struct Case {
    const char* keys;
    int line;
  } cases[] = {{"5<Enter>", 4}, {"1000<Enter>", 19}, {"0<Enter>", 19}, {"x<Enter>", 19}, {"1<Enter>", 0}};
  for (const Case& c : cases) {
    Run(GotoLineCommand, c.keys);
    EXPECT_EQ(Current(), c.line) << c.keys;
    EXPECT_EQ(W().topLine, W().currentLine) << c.keys;
    EXPECT_EQ(W().cursorRow, 1);
    EXPECT_EQ(W().column, 7);
  }
  // A column of 0 is ignored and the old one stays, while one that is too large is cut to
  // kMaxColumn.
  Run(GotoColumnCommand, "40<Enter>");
  EXPECT_EQ(W().column, 40);
  Run(GotoColumnCommand, "0<Enter>");
  EXPECT_EQ(W().column, 40);
  Run(GotoColumnCommand, "32767<Enter>");
  EXPECT_EQ(W().column, kMaxColumn);
}

// The marker set with ^K1 on the second line is found again by ^Q1 after ^QR and the write, which
// gives index 1, and ^OI3 sets column 3. The later sessions read a file with F5 and save with F2,
// and discard with F1, where the count of saves must stay 0.
TEST(WritingEditorKeys, FileAndMarkerCommandsAreOnTheirKeys) {
  Scenario sc;
  EXPECT_EQ(RunEditorSession(sc, "one<Enter>two^K1^QR<F6>out.txt<Enter>^Q1^OI3<Enter>^KD"), -1);
  const EditorSnapshot& shot = LastSnapshot();
  EXPECT_EQ(sc.ReadFile("out.txt"), "one\r\ntwo\x1a\x1a");
  EXPECT_EQ(shot.lineIndex, 1);
  EXPECT_EQ(shot.window.column, 3);

  Scenario read;
  read.WriteFile("in.txt", "read in");
  EXPECT_EQ(RunEditorSession(read, "<F5>in.txt<Enter>^ON1<Enter><F2>"), -1);
  EXPECT_EQ(LastSnapshot().lines, (std::vector<std::string>{"read in"}));

  Scenario discard;
  EXPECT_EQ(RunEditorSession(discard, "text<F1>y"), -1);
  EXPECT_EQ(LastSnapshot().saves, 0);
}

}  // namespace
