// ^Y on a line with lines both above and below it: the line below takes its place under the
// cursor, and Esc puts the deleted line back where it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/editor_session.h"

namespace {

using Lines = std::vector<std::string>;

// Lines L0..L(count-1), each ended with Enter but the last.
std::string TypedLines(int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += (i ? "<Enter>L" : "L") + std::to_string(i);
  return keys;
}

std::string Repeated(const std::string& key, int count) {
  std::string keys;
  while (count-- > 0) keys += key;
  return keys;
}

Lines Numbered(const std::vector<int>& numbers) {
  Lines lines;
  for (int n : numbers) lines.push_back("L" + std::to_string(n));
  return lines;
}

// L0..L(count-1) without L(gone).
Lines NumberedWithout(int count, int gone) {
  std::vector<int> numbers;
  for (int n = 0; n < count; ++n)
    if (n != gone) numbers.push_back(n);
  return Numbered(numbers);
}

TEST(EditorDeleteLine, TheLineBelowBecomesCurrentOnTheSameRow) {
  struct Case {
    const char* what;
    std::string keys;
    Lines lines;
    int line, top, row;
  } cases[] = {
      // The view starts at L0, the cursor on L1: L2 comes under the cursor, not L3.
      {"below the top", TypedLines(4) + "^QR<Down>^Y^KD", Numbered({0, 2, 3}), 1, 0, 2},
      {"two below the top", TypedLines(5) + "^QR<Down><Down>^Y^KD", Numbered({0, 1, 3, 4}), 2, 0, 3},
      // 20 lines fill the 17 text rows: the view starts at L3, the cursor is on L17 at row 15.
      {"in a scrolled view", TypedLines(20) + "<Up><Up>^Y^KD",
       NumberedWithout(20, 17), 17, 3, 15},
      {"on the top row of a scrolled view", TypedLines(20) + Repeated("<Up>", 16) + "^Y^KD",
       NumberedWithout(20, 3), 3, 3, 1},
      {"brought back by Esc", TypedLines(4) + "^QR<Down>^Y<Esc>^KD", Numbered({0, 1, 2, 3}), 1, 0, 2},
      {"twice", TypedLines(5) + "^QR<Down>^Y^Y^KD", Numbered({0, 3, 4}), 1, 0, 2},
  };
  for (const Case& c : cases) {
    Scenario sc;
    ASSERT_EQ(RunEditorSession(sc, c.keys), -1) << c.what;
    const EditorSnapshot& snap = LastSnapshot();
    EXPECT_EQ(snap.lines, c.lines) << c.what;
    EXPECT_EQ(snap.lineIndex, c.line) << c.what;
    EXPECT_EQ(snap.topIndex, c.top) << c.what;
    EXPECT_EQ(snap.window.cursorRow, c.row) << c.what;
    EXPECT_EQ(snap.window.column, 1) << c.what;
    std::string shown = c.lines[c.line];
    shown.resize(kScreenColumns - 1, ' ');  // column 80 shows the line end
    EXPECT_EQ(sc.Row(7 + c.row).substr(0, kScreenColumns - 1), shown) << c.what;  // text from row 8
  }
}

}  // namespace
