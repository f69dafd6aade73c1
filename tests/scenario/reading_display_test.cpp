// The reading screen: header rows, attribute labels, the separator and the text pager.
#include <gtest/gtest.h>

#include <cstring>

#include "msgbase/message_area.h"
#include "reader/display.h"
#include "scenario/harness.h"
#include "scenario/message_buffers.h"
#include "scenario/msg_fixture.h"

namespace {

// In the header tests area 0 displays as netmail, with addresses, and area 1 as echomail, with
// names only. The header takes rows 1 to 6 and the text rows 7 to 22, so a page is 16 rows.
struct ReadingDisplay : ::testing::Test {
  Scenario s;
  State& state = *s.state;

  ReadingDisplay() {
    state.config.AreaTable[0] = AreaEntry{"Mailarea", ""};
    state.config.AreaTable[1] = AreaEntry{"Technical talk", "ECHO/"};
    SelectArea(state, 0);
  }
  // Puts a message into the buffers as reading would.
  void Load(const FixtureMessage& m) { PutInMessageBuffers(state, m); }
  void LoadText(const std::string& text) {
    FixtureMessage m;
    m.text = text;
    Load(m);
  }
  // Stays void because ASSERT_EQ returns without a value; Page returns a number and uses EXPECT_EQ
  // instead.
  void Header() {
    ASSERT_EQ(s.Run([](State& st) {
      DecodeShownMessage(st);
      ShowHeader(st);
    }), -1);
  }
  // Shows page `page` and returns the page that is on the screen afterwards.
  int Page(int page) {
    state.reader.TextPage = page;
    EXPECT_EQ(s.Run([](State& st) { ShowTextPage(st, st.reader.TextPage); }), -1);
    // ShowTextPage corrects TextPage when the page asked for does not exist, so asking for page 3
    // of a two-page text gives 2 here.
    return state.reader.TextPage;
  }
  // Blank rows inside the text are kept and those after its last row dropped, so "a", a blank line
  // and "b" give three rows, while an empty page gives an empty list.
  std::vector<std::string> TextRows() const {
    std::vector<std::string> rows;
    for (int row = 7; row <= 22; ++row) rows.push_back(s.RowTrimmed(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
};

// Every line gets its end, the last one too: Lines(1, 16) therefore still breaks after its 16th
// row, and TextEndingOnTheLastRowGetsAnEmptyPage depends on that.
std::string Lines(int from, int to, const char* end = "\r\n") {
  std::string text;
  for (int i = from; i <= to; ++i) text += "Line " + std::to_string(i) + end;
  return text;
}

std::vector<std::string> LineRows(int from, int to) {
  std::vector<std::string> rows;
  for (int i = from; i <= to; ++i) rows.push_back("Line " + std::to_string(i));
  return rows;
}

// The TOPT control line in the text supplies point 5 for the addressee; no such line names a point
// for the sender, so FromPoint is 0. Attributes 0x0101 set bits 0 and 8, shown as Private and
// Local.
TEST_F(ReadingDisplay, NetmailHeaderShowsAddressesPointsAndLabels) {
  FixtureMessage m;
  m.from = "Jim Sender";
  m.to = "Tom Gardner";
  m.origNet = 512;
  m.origNode = 1;
  m.destNet = 2426;
  m.destNode = 100;
  m.cost = 0;
  m.timesRead = 3;
  m.attributes = 0x0101;
  m.date = "05 May 87  09:05:03";
  m.text = "\x01TOPT 5\r\nHello";
  Load(m);
  state.msgbase.area.CurrentMessage = 12;
  Header();
  EXPECT_EQ(s.RowTrimmed(1), "Message #12, 0 Ct; 3x (Private) (Local)");
  EXPECT_EQ(s.RowTrimmed(2), "Date: 05 May 87  09:05:03");
  EXPECT_EQ(s.RowTrimmed(3), "From: Jim Sender On 512/1.0,");
  EXPECT_EQ(s.RowTrimmed(4), "To  : Tom Gardner On 2426/100.5, Point under");
  EXPECT_EQ(s.RowTrimmed(5), "Subj: Test message");
  // 71 line characters and the 9 of "Mailarea " fill the 80 columns; the longer echo area name, 15
  // with its blank, leaves 65.
  EXPECT_EQ(s.Row(6), std::string(71, '\xC4') + "Mailarea ");
  EXPECT_EQ(s.Attr(7, 3), 0x0E);   // names and subject bright, labels dim
  EXPECT_EQ(s.Attr(18, 3), 0x07);
  EXPECT_EQ(s.Attr(7, 5), 0x0E);
  EXPECT_EQ(s.Attr(1, 5), 0x07);
  const MessageFields& f = state.msgbase.fields;
  EXPECT_EQ(f.FromName, "Jim Sender");
  EXPECT_EQ(f.ToName, "Tom Gardner");
  EXPECT_EQ(std::vector<int>({f.OrigNet, f.OrigNode, f.FromPoint, f.DestNet, f.DestNode, f.ToPoint, f.TimesRead}),
            std::vector<int>({512, 1, 0, 2426, 100, 5, 3}));
}

TEST_F(ReadingDisplay, EchomailHeaderShowsOnlyNamesAndItsAreaName) {
  Load({});
  SelectArea(state, 1);
  Header();
  EXPECT_EQ(s.RowTrimmed(3), "From: Jim Sender");
  EXPECT_EQ(s.RowTrimmed(4), "To  : Tom Gardner");
  EXPECT_EQ(s.Row(6), std::string(65, '\xC4') + "Technical talk ");
}

// Labels come out in rising bit order: 0x0810 is 0x0010 (WithFile) plus 0x0800 (Request). The
// whole row is compared, so a label too many fails as well as a missing one.
TEST_F(ReadingDisplay, FileBitsLabelTheSubjectAsFiles) {
  struct Case {
    uint16_t attributes;
    const char* labels;
    const char* label5;
  } cases[] = {
      {0x0810, "(WithFile) (Request)", "File:"},
      {0x8000, "(Updaterq)", "File:"},
      {0x002C, "(Rcvd) (Sent) (Intransit)", "Subj:"},
      {0x7000, "(ReceipRq) (ReturnReceipt) (Auditrq)", "Subj:"},
  };
  for (const Case& c : cases) {
    FixtureMessage m;
    m.attributes = c.attributes;
    Load(m);
    Header();
    EXPECT_EQ(s.RowTrimmed(1), std::string("Message #0, 0 Ct; 0x ") + c.labels);
    EXPECT_EQ(s.Row(5).substr(0, 5), c.label5);
  }
}

TEST_F(ReadingDisplay, HeaderFieldsOfEveryByteStayGlyphsInTheirRows) {
  FixtureMessage m;
  m.subject.clear();
  // Gives the bytes 13, 2, 3 and so on up to 72: all 72 places are filled, with no NUL to end the
  // field, and CR stands first, where 1 would have been.
  for (int i = 0; i < 72; ++i) m.subject.push_back(static_cast<char>(i == 0 ? 13 : i + 1));  // CR LF BS BEL ...
  m.from = std::string("\x07\x08\x0d\x0a", 4) + std::string(32, 'x');  // full width, no NUL
  Load(m);
  Header();
  EXPECT_EQ(s.backend.bells, 0);
  EXPECT_EQ(s.Row(5).substr(6, 72), m.subject);
  EXPECT_EQ(s.Row(3).substr(6, 36), m.from);
  EXPECT_EQ(s.RowTrimmed(4).substr(0, 6), "To  : ");
  EXPECT_EQ(s.Row(6)[0], '\xC4');
}

TEST_F(ReadingDisplay, KludgeLinesHiddenOrShown) {
  LoadText("\x01TOPT 5\r\nHello there\r\n\x01MSGID: 1\r\nBye\r\n\x01PID: x");
  Page(1);
  EXPECT_EQ(TextRows(), (std::vector<std::string>{"Hello there", "Bye"}));
  state.reader.ShowKludges = true;
  Page(1);
  EXPECT_EQ(TextRows(), (std::vector<std::string>{"\x01TOPT 5", "Hello there", "\x01MSGID: 1", "Bye", "\x01PID: x"}));
}

// The 85-character word moves to a fresh row and is cut there to 79, the other 6 being dropped.
// Three words of 30 need 92 columns with their blanks, so the third wraps and leaves 61 on the
// first row.
TEST_F(ReadingDisplay, LineEndsSoftReturnsAndDroppedBytes) {
  struct Case {
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {"one\ntwo\nthree", {"onetwothree"}},                 // LF alone is no line end
      {"soft\x8d\njoined", {"softjoined"}},
      {"soft \x8d\nspaced", {"soft spaced"}},
      {"caf\x82 au lait", {"caf au lait"}},                 // high bytes are not shown
      {"tab\there", {"tabhere"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"ab " + std::string(85, 'w'), {"ab", std::string(79, 'w')}},
      {std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c'),
       {std::string(30, 'a') + " " + std::string(30, 'b'), std::string(30, 'c')}},
  };
  for (const Case& c : cases) {
    LoadText(c.text);
    Page(1);
    EXPECT_EQ(TextRows(), c.rows) << c.text;
  }
}

// At margin 20 the first four words take 19 columns and a fifth would make 24. At 200 nothing
// wraps: 60 + 1 + 19 fill the 80 columns and the other 41 letters b are not shown.
TEST_F(ReadingDisplay, RightMarginDecidesWhereWordsWrap) {
  state.config.settings.RightMargin = 20;
  LoadText("aaaa bbbb cccc dddd eeee ffff");
  Page(1);
  EXPECT_EQ(TextRows(), (std::vector<std::string>{"aaaa bbbb cccc dddd", "eeee ffff"}));
  state.config.settings.RightMargin = 200;  // wider than the screen: rows are cut, never wrapped
  LoadText(std::string(60, 'a') + " " + std::string(60, 'b') + "\r\nnext");
  Page(1);
  EXPECT_EQ(TextRows(), (std::vector<std::string>{std::string(60, 'a') + " " + std::string(19, 'b'), "next"}));
}

TEST_F(ReadingDisplay, PagesFollowEachOtherAndStopAtTheEnd) {
  LoadText(Lines(1, 20));
  EXPECT_EQ(Page(1), 1);
  EXPECT_EQ(TextRows(), LineRows(1, 16));
  EXPECT_EQ(Page(2), 2);
  EXPECT_EQ(TextRows(), LineRows(17, 20));
  EXPECT_EQ(Page(3), 2);  // beyond the text: the screen keeps page 2
  EXPECT_EQ(TextRows(), LineRows(17, 20));
  EXPECT_EQ(Page(1), 1);
  EXPECT_EQ(Page(0), 1);
  EXPECT_EQ(TextRows(), LineRows(1, 16));
}

TEST_F(ReadingDisplay, TextEndingOnTheLastRowGetsAnEmptyPage) {
  LoadText(Lines(1, 16));
  Page(1);
  EXPECT_EQ(Page(2), 2);
  EXPECT_EQ(TextRows(), std::vector<std::string>{});
  EXPECT_EQ(Page(3), 2);
}

// Fifteen lines fill rows 7 to 21, which leaves row 22 for the words; they need 129 columns and so
// run on to page 2. Joined with one blank, the two rows must give each word once, none lost or
// repeated at the page turn.
TEST_F(ReadingDisplay, WordThatDoesNotFitOnRow22StartsTheNextPage) {
  std::string text = Lines(1, 15);
  for (int i = 0; i < 20; ++i) text += "word" + std::to_string(i) + " ";  // row 22 overflows
  LoadText(text);
  Page(1);
  const std::vector<std::string> first = TextRows();
  ASSERT_EQ(first.size(), 16u);
  Page(2);
  const std::vector<std::string> second = TextRows();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[15] + " " + second[0], "word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11 word12 word13 word14 word15 word16 word17 word18 word19");
}

// A long text pages to its end: no page limit cuts it (once 24 pages, about 8 KB).
TEST_F(ReadingDisplay, PagesGoOnToTheEndOfALongText) {
  LoadText(Lines(1, 16 * 30 + 3));
  for (int page = 1; page <= 31; ++page) ASSERT_EQ(Page(page), page);
  EXPECT_EQ(TextRows(), LineRows(16 * 30 + 1, 16 * 30 + 3));
  EXPECT_EQ(Page(32), 31);
  EXPECT_EQ(TextRows(), LineRows(16 * 30 + 1, 16 * 30 + 3));
}

// 40 rounds of 255 values give 10200 bytes; 0 is left out because it marks the end of the text.
// Only 0x01, which starts a control line, and 32 to 127 may reach the cells, and rows 23 to 25
// below the text must stay blank.
TEST_F(ReadingDisplay, EveryByteOfATextIsSafeToShow) {
  std::string text;
  for (int round = 0; round < 40; ++round)
    for (int b = 1; b < 256; ++b) text.push_back(static_cast<char>(b));
  LoadText(text);
  for (bool kludges : {false, true}) {
    state.reader.ShowKludges = kludges;
    for (int page = 1; page <= 24; ++page) Page(page);
    for (int row = 7; row <= 25; ++row)
      for (unsigned char ch : s.Row(row)) EXPECT_TRUE(ch == 1 || (ch >= 32 && ch <= 127)) << int(ch) << " row " << row;
    EXPECT_EQ(s.backend.bells, 0);
  }
  for (int row = 23; row <= 25; ++row) EXPECT_EQ(s.RowTrimmed(row), "") << row;
}

}  // namespace
