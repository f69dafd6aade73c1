/*
 * Checks the prompt line: how ShowPrompt appends text and how ReadPromptLine edits an answer
 * behind it. Ask runs one whole exchange in a fresh scenario and returns the answer with the line
 * and column left behind, so most tests only compare the three. PromptColumn counts from 1 and
 * names the next free cell.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "scenario/harness.h"

namespace {

std::string PromptText(const State& s) {
  std::string text(reinterpret_cast<const char*>(s.editorConsole.PromptLine), kPromptWidth);
  // On a blank line find_last_not_of gives npos, and adding 1 wraps to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct Answer {
  std::string text;
  std::string line;
  int column = 0;
};

// Asks "Goto line number: " (input from column 19) and types keys.
Answer Ask(const std::string& keys, const std::string& request = "Goto line number: ") {
  Scenario sc;
  State& s = *sc.state;
  sc.Keys(keys);
  Answer answer;
  // A value no test types shows that the answer was really set, also when it is empty.
  answer.text = "unchanged";
  EXPECT_EQ(sc.Run([&](State& st) {
    ClearPrompt(st);
    ShowPrompt(st, request);
    ReadPromptLine(st, answer.text);
  }), -1) << keys;
  answer.line = PromptText(s);
  answer.column = s.editorConsole.PromptColumn;
  EXPECT_FALSE(s.editorConsole.PromptInputActive);
  return answer;
}

TEST(PromptLine, ShowPromptAppendsAndDropsWhatPassesColumn80) {
  Scenario sc;
  State& s = *sc.state;
  ClearPrompt(s);
  ShowPrompt(s, "Read ");
  ShowPrompt(s, "file: ");
  EXPECT_EQ(PromptText(s), "Read file:");
  // PromptText trims the trailing space, so only the column shows it was written: 11 characters
  // leave the next free cell at 12.
  EXPECT_EQ(s.editorConsole.PromptColumn, 12);
  ShowPrompt(s, std::string(75, 'x'));
  // After 11 cells, 69 of the 75 characters fit in the 80 columns.
  EXPECT_EQ(PromptText(s), "Read file: " + std::string(69, 'x'));
  ClearPrompt(s);
  EXPECT_EQ(PromptText(s), "");
  EXPECT_EQ(s.editorConsole.PromptColumn, 1);
}

TEST(PromptLine, TypedAnswers) {
  // A control character is one character in the answer but takes two cells on the line, a caret
  // and a letter.
  struct Case {
    const char* keys;
    std::string text;
    std::string line;
  } cases[] = {
      {"42<Enter>", "42", "Goto line number: 42"},
      {"<Enter>", "", "Goto line number:"},
      {"^A<Enter>", "\x01", "Goto line number: ^A"},
      {"^A<BS><Enter>", "", "Goto line number:"},             // one Backspace takes both cells
      {"<BS><BS>7<Enter>", "7", "Goto line number: 7"},       // nothing typed: the request stays
      {"<Esc><Enter>", "\x1b", "Goto line number: ^["},       // Esc is input, not a way out
      {"<Left><Enter>", "\x13", "Goto line number: ^S"},      // arrows arrive as control codes
      {"<Home><Enter>", "\x11\x13", "Goto line number: ^Q^S"},
      {"ab<BS>c<Enter>", "ac", "Goto line number: ac"},
      {"<#130><Enter>", "\x82", "Goto line number: \x82"},
  };
  for (const Case& c : cases) {
    Answer a = Ask(c.keys);
    EXPECT_EQ(a.text, c.text) << c.keys;
    EXPECT_EQ(a.line, c.line) << c.keys;
  }
}

TEST(PromptLine, InputStopsBeforeColumn80) {
  Answer a = Ask(std::string(70, '9') + "<Enter>");
  // From column 19 through 79 there is room for 61 of the 70 digits.
  EXPECT_EQ(a.text, std::string(61, '9'));  // columns 19..79
  EXPECT_EQ(a.column, 80);

  // At column 79 an ordinary character still fits, a control character does not.
  std::string request(78, '.');
  // With 78 dots input starts at column 79: ^A would need 79 and 80 and is dropped, while x needs
  // one cell.
  a = Ask("^Ax<Enter>", request);
  EXPECT_EQ(a.text, "x");
  // One dot fewer starts input at 78, so ^A just fits in 78 and 79.
  a = Ask("^A<Enter>", std::string(77, '.'));
  EXPECT_EQ(a.text, "\x01");
}

TEST(PromptLine, CtrlUGivesAnEmptyAnswerAndClearsTheLine) {
  // The request is wiped along with the typed 12, and the column returns to 1.
  Answer a = Ask("12^U<Esc>");
  EXPECT_EQ(a.text, "");
  EXPECT_EQ(a.line, "");
  EXPECT_EQ(a.column, 1);
}

TEST(PromptLine, ReturnsAtOnceWhenAlreadyInterrupted) {
  Scenario sc;
  State& s = *sc.state;
  s.editorConsole.Interrupted = true;
  std::string text = "kept";
  sc.Keys("5<Enter>");
  ReadPromptLine(s, text);
  EXPECT_EQ(text, "kept");
  // Both keys are still queued, so nothing was read.
  EXPECT_EQ(sc.backend.keys.size(), 2u);
}

}  // namespace
