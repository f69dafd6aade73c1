#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "platform/key_names.h"
#include "scenario/editor_session.h"

namespace {

// The character codes a script in the key notation stands for (^Q^S: 17, 19).
std::vector<uint8_t> CodesOf(const std::string& script) {
  std::vector<KeyStroke> keys;
  EXPECT_TRUE(ParseKeyScript(script, keys)) << script;
  std::vector<uint8_t> codes;
  for (KeyStroke key : keys) codes.push_back(key.ch);
  return codes;
}

std::vector<uint8_t> Translated(const std::string& key) {
  std::vector<KeyStroke> keys;
  EXPECT_TRUE(ParseKeyScript(key, keys) && keys.size() == 1) << key;
  uint8_t codes[2];
  const int n = TranslateKeystroke(keys.at(0), codes);
  return std::vector<uint8_t>(codes, codes + n);
}

// The keys of the README: each extended key becomes the control keys it stands for.
TEST(KeyQueue, TranslatesExtendedKeysIntoEditorCodes) {
  struct Case {
    const char* key;
    const char* codes;
  } cases[] = {
      {"<Up>", "^E"},         {"<Down>", "^X"},       {"<Left>", "^S"},       {"<Right>", "^D"},
      {"<PgUp>", "^R"},       {"<PgDn>", "^C"},       {"<Home>", "^Q^S"},     {"<End>", "^Q^D"},
      {"<Ins>", "^V"},        {"<Del>", "^G"},        {"<C-Left>", "^A"},     {"<C-Right>", "^F"},
      {"<C-Home>", "^Q^R"},   {"<C-End>", "^Q^C"},
      {"<#0,160>", "^W"},     {"<#0,164>", "^Z"},     {"<F1>", "^K^Q"},       {"<F2>", "^K^D"},
      {"<F3>", "^N"},         {"<F4>", "^Y"},         {"<F5>", "^K^R"},       {"<F6>", "^K^W"},
      {"<F7>", "^Q^I"},       {"<F8>", "^O^W"},       {"<F9>", "^V"},         {"<F10>", "^K^A"},
      {"<A-X>", "<#0,0>-"},  // untranslated: 0, then the scan code (2Dh, the code of '-')
      {"<Enter>", "^M"},      {"<BS>", "^H"},         {"<Esc>", "<Esc>"},     {"<#130>", "<#130>"},
      {"^K", "^K"},
  };
  for (const Case& c : cases) EXPECT_EQ(Translated(c.key), CodesOf(c.codes)) << c.key;
}

TEST(KeyQueue, PollMovesOneKeystrokeAndReadsInOrder) {
  Scenario sc;
  State& s = *sc.state;
  sc.Keys("<Home>x");
  EXPECT_TRUE(PollKeyboard(s));
  EXPECT_EQ(ReadQueuedKey(s), 0x11);
  EXPECT_TRUE(PollKeyboard(s));  // the pair's second code is still queued; x moves in behind it
  EXPECT_EQ(ReadQueuedKey(s), 0x13);
  EXPECT_EQ(ReadQueuedKey(s), 'x');
  EXPECT_FALSE(PollKeyboard(s));
}

TEST(KeyQueue, KeyInterruptsUpdateOnlyWhenReadyButAlwaysPolls) {
  Scenario sc;
  State& s = *sc.state;
  sc.Keys("a");
  s.editorConsole.EditorReady = false;
  EXPECT_FALSE(KeyInterruptsUpdate(s));
  EXPECT_FALSE(TypeAheadEmpty(s));  // the key moved in all the same
  s.editorConsole.EditorReady = true;
  EXPECT_TRUE(KeyInterruptsUpdate(s));
}

TEST(KeyQueue, OverflowShowsError21AndDropsTheTypeAhead) {
  Scenario sc;
  State& s = *sc.state;
  sc.WriteFile("KORVAERR.MSG", "021 Typed too far ahead\r\n");
  std::string burst(500, 'a');
  sc.Keys(burst + "<Esc>");
  ASSERT_TRUE(BeginEditing(s, EditorEntry{}));
  for (int i = 0; i < 499; ++i) PollKeyboard(s);
  EXPECT_EQ((s.editorConsole.queueWrite - s.editorConsole.queueRead + kTypeAheadSize) % kTypeAheadSize, 499);
  PollKeyboard(s);  // the 500th code finds the ring full; the message waits for Esc
  EXPECT_TRUE(TypeAheadEmpty(s));
  EXPECT_EQ(sc.RowTrimmed(6), " Typed too far ahead - Press <Esc>");
  sc.Keys("z");
  EXPECT_TRUE(PollKeyboard(s));  // typing goes on afterwards
  EXPECT_EQ(ReadQueuedKey(s), 'z');
  EndEditing(s);
}

TEST(KeyQueue, PairThatMeetsAFullRingIsDroppedWhole) {
  Scenario sc;
  State& s = *sc.state;
  sc.Keys("<F6><Esc>");
  for (int i = 0; i < 498; ++i) QueueKey(s, 'a');
  PollKeyboard(s);  // ^K takes the last slot, ^W finds the ring full
  EXPECT_TRUE(TypeAheadEmpty(s));
  EXPECT_TRUE(sc.backend.keys.empty());  // the Esc ended the message
}

TEST(KeyQueue, CtrlUShowsItsMessageOnceAndRaisesInterrupted) {
  Scenario sc;
  State& s = *sc.state;
  // The second ^U arrives while the message waits: a second message would need a second Esc,
  // and the script would run out.
  sc.Keys("^U^U<Esc>");
  EXPECT_EQ(sc.Run([&](State& st) { EXPECT_FALSE(PollKeyboard(st)); }), -1);
  EXPECT_TRUE(s.editorConsole.Interrupted);
  EXPECT_FALSE(s.editorConsole.interruptGuard);
  EXPECT_TRUE(TypeAheadEmpty(s));
}

TEST(KeyQueue, KeysClearThePromptLineUnlessAnAnswerIsTyped) {
  Scenario sc;
  State& s = *sc.state;
  ShowPrompt(s, "Question");
  QueueKey(s, 'a');
  EXPECT_EQ(s.editorConsole.PromptColumn, 1);
  ShowPrompt(s, "Question");
  s.editorConsole.PromptInputActive = true;
  QueueKey(s, 'b');
  EXPECT_EQ(s.editorConsole.PromptColumn, 9);
}

}  // namespace
