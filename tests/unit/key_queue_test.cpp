#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "scenario/editor_session.h"

namespace {

std::vector<uint8_t> Translate(uint8_t ch, uint8_t scan) {
  uint8_t codes[2];
  int n = TranslateKeystroke(KeyStroke{ch, scan}, codes);
  return std::vector<uint8_t>(codes, codes + n);
}

TEST(KeyQueue, TranslatesExtendedKeysIntoEditorCodes) {
  struct Case {
    uint8_t ch, scan;
    std::vector<uint8_t> codes;
  } cases[] = {
      {0, 0x48, {0x05}},       {0, 0x50, {0x18}},       {0, 0x4B, {0x13}},       {0, 0x4D, {0x04}},
      {0, 0x49, {0x12}},       {0, 0x51, {0x03}},       {0, 0x47, {0x11, 0x13}}, {0, 0x4F, {0x11, 0x04}},
      {0, 0x52, {0x16}},       {0, 0x53, {0x07}},       {0, 0x73, {0x01}},       {0, 0x74, {0x06}},
      {0, 0xA0, {0x17}},       {0, 0xA4, {0x1A}},       {0, 0x3B, {0x0B, 0x11}}, {0, 0x3C, {0x0B, 0x04}},
      {0, 0x3D, {0x0E}},       {0, 0x3E, {0x19}},       {0, 0x3F, {0x0B, 0x12}}, {0, 0x40, {0x0B, 0x17}},
      {0, 0x41, {0x11, 0x09}}, {0, 0x42, {0x0F, 0x17}}, {0, 0x43, {0x16}},       {0, 0x44, {0x0B, 0x01}},
      {0, 0x2D, {0x00, 0x2D}},  // Alt-X: untranslated
      {13, 0x1C, {13}},         {8, 0x0E, {8}},          {27, 0x01, {27}},        {130, 0, {130}},
      {0x0B, 0x25, {0x0B}},     {0, 0x77, {0x11, 0x12}}, {0, 0x75, {0x11, 0x03}},  // Ctrl-Home, Ctrl-End
  };
  for (const Case& c : cases)
    EXPECT_EQ(Translate(c.ch, c.scan), c.codes) << "ch " << int(c.ch) << " scan " << int(c.scan);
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
  EXPECT_EQ((s.editorConsole.QueueWrite - s.editorConsole.QueueRead + kTypeAheadSize) % kTypeAheadSize, 499);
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
  EXPECT_FALSE(s.editorConsole.InterruptGuard);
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
