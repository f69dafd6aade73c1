// The full display (a CHARSET line): each message through its own charset, tabs, LF-only texts
// and long words shown whole.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/cp437.h"
#include "console/console.h"
#include "msgbase/message_area.h"
#include "reader/display.h"
#include "scenario/harness.h"
#include "scenario/message_buffers.h"
#include "scenario/msg_fixture.h"
#include "util/charset.h"

namespace {

struct FullDisplay : ::testing::Test {
  Scenario s;
  State& state = *s.state;

  FullDisplay() {
    state.config.AreaTable[0] = AreaEntry{"Mailarea", ""};
    SelectArea(state, 0);
    Local(CharsetId::Cp437);
  }
  // The setting and the tables have to name the same charset, so tests change both through this
  // one call; the constructor starts with CP437.
  void Local(CharsetId local) {
    state.config.settings.fullDisplay = true;
    state.config.settings.localCharset = local;
    BuildCharsetTables(state.charsets, local);
  }
  void Load(const FixtureMessage& m) { PutInMessageBuffers(state, m); }
  void LoadText(const std::string& text) {
    FixtureMessage m;
    m.text = text;
    Load(m);
  }
  int Page(int page) {
    state.reader.TextPage = page;
    EXPECT_EQ(s.Run([](State& st) { ShowTextPage(st, st.reader.TextPage); }), -1);
    return state.reader.TextPage;
  }
  // A row as UTF-8, trimmed.
  std::string Row(int row) const {
    std::string text;
    // Cells hold code points rather than bytes, and a cell of 0 counts as a blank.
    for (const Cell& cell : s.host.screen.cell[row - 1]) AppendUtf8(text, cell.ch == 0 ? U' ' : cell.ch);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  std::vector<std::string> TextRows() const {
    std::vector<std::string> rows;
    for (int row = 7; row <= 22; ++row) rows.push_back(Row(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
};

TEST_F(FullDisplay, EachTextThroughItsOwnCharset) {
  // Some literals are split because the C after \x01 or the e after \xDF would be read as another
  // hex digit. A label in the text outranks the local charset: byte 0x8D is a letter in the CP866
  // case, though in a CP437 text it is the soft return.
  struct Case {
    CharsetId local;
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {CharsetId::Cp437, "caf\x82 au lait \xC4\xC4", {"café au lait ──"}},  // unlabelled: the local charset
      {CharsetId::Cp866, "\x8F\xE0\xA8\xA2\xA5\xE2", {"Привет"}},
      {CharsetId::Cp437, "\x01" "CHRS: CP866 2\r\n\x8F\xE0\xA8\xA2\xA5\xE2 \x8D", {"Привет Н"}},
      {CharsetId::Cp437, "\x01" "CHRS: LATIN-1 2\r\nGr\xFC\xDF" "e", {"Grüße"}},
      {CharsetId::Cp866, "\x01" "CHRS: UTF-8 4\r\nGr\xC3\xBC\xC3\x9F" "e aus Potsdam!", {"Grüße aus Potsdam!"}},
      {CharsetId::Cp437, "\x01" "CODEPAGE: 1251\r\n\xC4\xE0", {"Да"}},
      // A byte that is no UTF-8 and a wide character: one replacement cell each.
      {CharsetId::Cp437, "\x01" "CHRS: UTF-8 4\r\na\xFF" "b \xE4\xB8\xAD" "x", {"a\uFFFDb \uFFFDx"}},
      {CharsetId::Cp437, "a\x1B[2Jb\x07" "c", {"a[2Jbc"}},  // control bytes never reach the screen
  };
  for (const Case& c : cases) {
    Local(c.local);
    LoadText(c.text);
    Page(1);
    EXPECT_EQ(TextRows(), c.rows) << c.text;
  }
}

TEST_F(FullDisplay, TabsLineFeedsSoftReturnsAndLongWords) {
  // Tab stops lie 8 columns apart: after "a" a tab gives 7 blanks, after 8 characters a full 8.
  // Long words are broken at 78 instead of cut, so 85 gives 78 + 7 and 160 gives 78 + 78 + 4.
  struct Case {
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {"a\tb\tc", {"a       b       c"}},
      {"12345678\tx", {"12345678        x"}},
      {"one\ntwo\n\nthree", {"one", "two", "", "three"}},  // LF alone ends lines in a text without CR
      {"one\ntwo\r\nthree", {"onetwo", "three"}},        // with CRs the LF is no line end
      {"\x01MSGID: 1\nHello\n", {"Hello"}},               // a hidden control line ends at its LF
      {"soft \x8d\nspaced", {"soft spaced"}},             // CP437: the soft return
      {"soft \x8d\nspaced\nnext", {"soft spaced", "next"}},
      {"ab " + std::string(85, 'w'), {"ab", std::string(78, 'w'), std::string(7, 'w')}},
      {std::string(160, 'x'), {std::string(78, 'x'), std::string(78, 'x'), "xxxx"}},
  };
  for (const Case& c : cases) {
    LoadText(c.text);
    Page(1);
    EXPECT_EQ(TextRows(), c.rows) << c.text;
  }
}

TEST_F(FullDisplay, AWordBrokenAtThePageEndGoesOnOnTheNextPage) {
  std::string text;
  for (int i = 1; i <= 15; ++i) text += "Line " + std::to_string(i) + "\r\n";
  // The word has 200 characters: row 22 takes 78 of them (7 + 71) and page 2 the other 122 as 78 +
  // 44. Page 2 therefore has to start inside the word.
  LoadText(text + "http://" + std::string(193, 'x'));
  EXPECT_EQ(Page(1), 1);
  ASSERT_EQ(TextRows().size(), 16u);
  EXPECT_EQ(TextRows()[15], "http://" + std::string(71, 'x'));
  EXPECT_EQ(Page(2), 2);
  EXPECT_EQ(TextRows(), (std::vector<std::string>{std::string(78, 'x'), std::string(44, 'x')}));
  EXPECT_EQ(Page(3), 2);
}

// The CHRS line in the text governs the header names too. The screen shows each name in full,
// while the fields hold CP1251 bytes, where a character outside that charset becomes a question
// mark.
TEST_F(FullDisplay, HeaderNamesThroughTheMessageCharsetKeptInTheLocalOne) {
  Local(CharsetId::Cp1251);
  FixtureMessage m;
  m.from = "J\xC3\xBCrgen M\xC3\xBCller";
  m.to = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";
  m.subject = "Gr\xC3\xBC\xC3\x9F" "e";
  m.text = "\x01" "CHRS: UTF-8 4\r\nHallo";
  Load(m);
  ASSERT_EQ(s.Run([](State& st) {
    DecodeShownMessage(st);
    ShowHeader(st);
  }), -1);
  EXPECT_EQ(Row(3), "From: Jürgen Müller On 2426/1.0,");
  EXPECT_EQ(Row(4), "To  : Иван On 2426/100.0,");
  EXPECT_EQ(Row(5), "Subj: Grüße");
  EXPECT_EQ(Row(6), std::string() + [] {
    std::string line;
    // The line character takes several bytes in UTF-8, so the count-and-char string constructor
    // cannot repeat it.
    for (int i = 0; i < 71; ++i) line += "─";
    return line;
  }() + "Mailarea");
  EXPECT_EQ(state.msgbase.fields.FromName, "J?rgen M?ller");  // CP1251 has no ü
  EXPECT_EQ(state.msgbase.fields.ToName, "\xC8\xE2\xE0\xED");
  EXPECT_EQ(state.console.charset, CharsetId::Cp1251) << "prompts go on in the local charset";
}

// Each label is followed by 30 rounds of 255 values, 7650 bytes, shown with control lines hidden
// and then visible. 0x263A is the glyph drawn for byte 0x01; other codes below 32 and the range
// 0x7F to 0x9F are control codes that a terminal might act on, so no cell may hold them.
TEST_F(FullDisplay, EveryByteInEveryCharsetIsSafeToShow) {
  std::string bytes;
  for (int round = 0; round < 30; ++round)
    for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  for (const char* label : {"UTF-8 4", "CP866 2", "LATIN-1 2"}) {
    LoadText("\x01" "CHRS: " + std::string(label) + "\r" + bytes);
    for (bool kludges : {false, true}) {
      state.reader.ShowKludges = kludges;
      for (int page = 1; page <= 24; ++page) Page(page);
      for (int row = 7; row <= 25; ++row)
        for (const Cell& cell : s.host.screen.cell[row - 1])
          EXPECT_TRUE(cell.ch == 0 || cell.ch == 0x263A || (cell.ch >= 32 && (cell.ch < 0x7F || cell.ch > 0x9F)))
              << label << " " << static_cast<unsigned>(cell.ch) << " row " << row;
    }
  }
  EXPECT_EQ(s.backend.bells, 0);
}

}  // namespace
