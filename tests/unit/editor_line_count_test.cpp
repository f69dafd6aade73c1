#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/key_queue.h"
#include "editor/key_loop.h"
#include "scenario/editor_session.h"

namespace {

// The line numbers are counted from where the last count ended; these compare them with a count
// from the first line after every kind of change to the text's lines.
struct LineCount : EditorFixture {
  std::mt19937 random{20261222};

  int FullCount() {
    int number = 1;
    for (const TextLine* line = W().currentLine; line->prev; line = line->prev) ++number;
    return number;
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

  // Types the keys as the key loop takes them, then updates the screen with nothing waiting;
  // with a cursor key arriving before that update, which may stop its count midway.
  void Act(const std::string& keys, bool keyArrives) {
    sc.Keys(keys);
    ASSERT_EQ(sc.Run([&](State& st) {
      while (KeyWaiting(st)) HandleOneKey(st);
      if (keyArrives) {
        QueueKey(st, 'X' & 31);
        UpdateEditorScreen(st);
        HandleOneKey(st);
      }
      UpdateEditorScreen(st);
    }),
              -1)
        << keys;
    ASSERT_TRUE(sc.backend.keys.empty()) << keys;
    ASSERT_EQ(W().lineNumber, FullCount()) << "after " << keys;
  }

  std::string Words() {
    static const char* const kWords[] = {"the ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ", "dogs "};
    std::string keys;
    for (int n = 1 + Pick(12); n > 0; --n) keys += kWords[Pick(8)];
    return keys;
  }

  std::string RandomAction(bool blockCommands) {
    const bool haveBlock = blockCommands && s.editor.BlockBegin && s.editor.BlockEnd;
    switch (Pick(haveBlock ? 24 : 21)) {
      case 0: case 1: case 2: return Words();
      case 3: case 4: return "<Enter>";
      case 5: return "^N";
      case 6: return "^Y";
      case 7: return "<Esc>";
      case 8: return "^H";
      case 9: return "^G";
      case 10: return "^X";
      case 11: return "^E";
      case 12: return Pick(2) ? "^C" : "^R";
      case 13: return Pick(2) ? "^W" : "^Z";
      case 14: return Pick(2) ? "^QR" : "^QC";
      case 15: return "^KB";
      case 16: return "^KK";
      case 17: return "^KRinsert.txt<Enter>";
      case 18: return "^B";
      case 19: return "^ON" + std::to_string(1 + Pick(FullCount() + 20)) + "<Enter>";
      case 20: return Pick(2) ? "^QD^G" : "^QS";  // joins the next line at the end of this one
      case 21: return "^KC";
      case 22: return "^KV";
      default: return "^KY";
    }
  }
};

TEST_F(LineCount, StaysExactThroughRandomEditing) {
  sc.WriteFile("insert.txt", "one\r\ntwo\r\nthree\r\n");
  std::vector<std::string> lines;
  for (int i = 0; i < 6000; ++i) lines.push_back("line " + std::to_string(i + 1));
  SetEditorText(s, lines);
  UpdateEditorScreen(s);
  ASSERT_EQ(W().lineNumber, 1);
  for (int step = 0; step < 3000 && !HasFatalFailure(); ++step) {
    // Keys typed ahead: two commands before one screen update, the first perhaps a cursor move.
    std::string keys = RandomAction(true);
    if (Pick(3) == 0) keys += RandomAction(false);
    Act(keys, Pick(8) == 0);
  }
}

TEST_F(LineCount, CountStoppedByAWaitingKeyIsFinishedByTheNextUpdate) {
  SetEditorText(s, std::vector<std::string>(5000, "x"));
  W().currentLine = Line(4999);
  ASSERT_TRUE(RecountLineNumbers(s));
  ASSERT_EQ(W().lineNumber, 5000);
  ASSERT_TRUE(InsertLineAfterCurrent(s, 16));  // a change of links: counted from the first line again
  W().currentLine = Line(4500);
  sc.Keys("a");
  sc.Run([](State& st) { EXPECT_FALSE(RecountLineNumbers(st)) << "gives way to the waiting key"; });
  EXPECT_EQ(W().lineNumber, 5000) << "unchanged until a count finishes";
  EXPECT_FALSE(RecountLineNumbers(s)) << "the key still waits";
  EmptyTypeAhead(s);
  EXPECT_TRUE(RecountLineNumbers(s));
  EXPECT_EQ(W().lineNumber, 4501);
  W().currentLine = Line(4497);  // no change of links: a short walk from the line counted last
  EXPECT_TRUE(RecountLineNumbers(s));
  EXPECT_EQ(W().lineNumber, 4498);
}

}  // namespace
