#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "console/error_display.h"
#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "scenario/editor_session.h"

namespace {

TEST(ErrorText, FindsTheLineByTheNumberInItsFirstThreeCharacters) {
  Scenario sc;
  State& s = *sc.state;
  sc.WriteFile("KORVAERR.MSG",
               "Header line without a number\r\n"
               "\r\n"
               "037 Three digits keep the blank\r\n"
               "38 Two digits lose it\r\n"
               "21x\r\n"
               "5  Short number\r\n"
               "040 " + std::string(90, 'L') + "\r\n"
               "255 Last line, no line end");
  struct Case {
    uint8_t n;
    std::string text;
  } cases[] = {
      {37, " Three digits keep the blank"},
      {38, "Two digits lose it"},
      {21, ""},
      {5, "Short number"},
      {40, " " + std::string(76, 'L')},  // lines are read up to 80 characters
      {255, " Last line, no line end"},
      {99, "  Error 99 - Message file not found"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorText(s, static_cast<EditorError>(c.n)), c.text) << int(c.n);
}

TEST(ErrorText, MissingFileGivesTheStandIn) {
  Scenario sc;
  EXPECT_EQ(ErrorText(*sc.state, kErrNoMemory), "  Error 35 - Message file not found");
}

// Keys are dropped from both places, the q already queued and the x and y still to come from the
// keyboard, and Esc itself is used up too. The cursor is marked dirty so that it gets placed
// again.
TEST(ShowError, ShowsOnThePromptLineAndDropsEveryKeyUntilEsc) {
  Scenario sc;
  State& s = *sc.state;
  ASSERT_TRUE(BeginEditing(s, EditorEntry{"ENTER NEW MESSAGE"}));
  QueueKey(s, 'q');  // typed before the error
  sc.Keys("xy<Esc>");
  EXPECT_EQ(sc.Run([&](State& st) { ShowError(st, kErrNoMemory); }), -1);
  EXPECT_EQ(sc.RowTrimmed(6), "  Error 35 - Message file not found - Press <Esc>");
  EXPECT_TRUE(TypeAheadEmpty(s));
  EXPECT_TRUE(sc.backend.keys.empty());
  EXPECT_TRUE(s.editorConsole.CursorDirty);
  EndEditing(s);
}

TEST(ShowError, EmptyTextShowsOnlyThePressEscNote) {
  Scenario sc;
  State& s = *sc.state;
  sc.WriteFile("KORVAERR.MSG", "21x\r\n");
  ASSERT_TRUE(BeginEditing(s, EditorEntry{}));
  sc.Keys("<Esc>");
  sc.Run([&](State& st) { ShowError(st, kErrTypeAheadFull); });
  EXPECT_EQ(sc.RowTrimmed(6), " - Press <Esc>");
  EndEditing(s);
}

TEST(ShowError, ZeroShowsNothingButStillEmptiesTheQueue) {
  Scenario sc;
  State& s = *sc.state;
  QueueKey(s, 'a');
  // Cleared first, so that the check below proves ShowError set it.
  s.editorConsole.CursorDirty = false;
  ShowError(s, kErrNone);  // no keys in the script: it must not wait
  EXPECT_TRUE(TypeAheadEmpty(s));
  EXPECT_TRUE(s.editorConsole.CursorDirty);
  EXPECT_EQ(s.editorConsole.PromptColumn, 1);
}

// The shipped message file: a text of our own for every number the program shows.
TEST(ShippedMessageFile, HasATextForEveryNumberShown) {
  // Opened as binary so that the CR before each line feed reaches the check on every platform.
  std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/data/KORVAERR.MSG", std::ios::binary);
  ASSERT_TRUE(in);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t p = bytes.find('\n'); p != std::string::npos; p = bytes.find('\n', p + 1))
    EXPECT_EQ(bytes[p - 1], '\r') << "every line ends with CR LF";

  Scenario sc;
  sc.WriteFile("KORVAERR.MSG", bytes);
  const int numbers[] = {1, 2, 3, 4, 5, 6, 12, 21, 25, 26, 27, 28, 29, 30, 31, 35, 37, 38, 39, 40, 41, 80,
                         0x99, 0xF0, 0xF1, 0xF3, 0xFF};
  for (int n : numbers) {
    std::string text = ErrorText(*sc.state, static_cast<EditorError>(n));
    EXPECT_EQ(text.find("Message file not found"), std::string::npos) << n;
    EXPECT_GT(text.size(), 3u) << n;
    // The note takes 14 columns, so a text may have at most 66 to stay on one 80-column row.
    EXPECT_LE(text.size() + std::string(" - Press <Esc>").size(), 80u) << n;
  }
}

}  // namespace
