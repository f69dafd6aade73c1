// Inputs the fuzz targets (tests/fuzz) found faults with, kept as fixtures.
#include <gtest/gtest.h>

#include <cstring>

#include "msgbase/message_area.h"
#include "nodelist/keyed_index.h"
#include "nodelist/lookup.h"
#include "nodelist_compiler.h"
#include "reader/display.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"

namespace {

// A sender of the full 36 characters on a node whose system name is long: with the address and
// the name after it, the sender row is longer than the screen.
const char* const kNodelist =
    "Zone,2,Zone_Office,Europe,Zelda_Zonemann,49-1,9600,CM\r\n"
    "Host,2426,Havel_Host,Potsdam,Hugo_Hostmann,49-2,9600,CM\r\n"
    ",1,Havelland_Gateway_And_Archive,Teltow,Jutta_Kolberg,49-3,9600,CM\r\n"
    ",100,Night_Owl_Point_Base,Potsdam,Klaus_Fiebiger,49-4,9600,CM\r\n";

struct HeaderRows : ::testing::Test {
  Scenario s;
  State& state = *s.state;

  void SetUp() override {
    state.config.AreaTable[0] = AreaEntry{"Mailarea", ""};
    state.config.settings.UserName = "Tom Gardner";
  }
  void TearDown() override {
    CloseKeyedData(state, state.nodelist.NodelistData);
    CloseKeyIndex(state, state.nodelist.NumberIndex);
    CloseKeyIndex(state, state.nodelist.NameIndex);
  }
  void WithNodelist(const std::string& nodelist) {
    s.WriteFile("NODELIST.TXT", nodelist);
    CompileOptions options;
    options.nodelistFile = s.dir + "/NODELIST.TXT";
    options.outputDirectory = s.dir;
    CompileResult result;
    ASSERT_TRUE(CompileNodelist(options, result)) << result.error;
    state.config.settings.NodelistEnabled = true;
    ASSERT_EQ(s.Run(OpenNodelistFiles), -1);
  }
  void Show(const FixtureMessage& m) {
    s.WriteFile("1.MSG", MessageBytes(m));
    ASSERT_EQ(s.Run([](State& st) {
                EnterArea(st);
                ShowCurrent(st);
              }),
              -1);
  }
  std::string Row(int row) const { return s.Row(row); }
};

std::string Padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// Each row of the header is cut at column 80; before, a long row wrapped and pushed the
// addressee onto the subject row and the labels into the date row.
TEST_F(HeaderRows, LongRowsAreCutAtTheScreenEdgeAndKeepTheRowsBelow) {
  WithNodelist(kNodelist);
  FixtureMessage m;
  m.from = "Wilhelmina Annegret Jutta Kolberg-Ha";  // 36 characters, no NUL
  m.origNet = 2426, m.origNode = 1;
  m.destNet = 2426, m.destNode = 100;
  m.subject = "Greeting";
  m.date = "05 May 87  09:05:03";
  m.attributes = 0x01CF;  // Private Crash Rcvd Sent Orphan Kill/sent Local: 82 columns
  m.text = "\x01" "FMPT 12\r\n\x01TOPT 7\r\nHello Tom\r\n";
  Show(m);
  EXPECT_EQ(Row(1), "Message #1, 0 Ct; 0x (Private) (Crash) (Rcvd) (Sent) (Orphan) (Kill/sent) (Local");
  EXPECT_EQ(Row(2), Padded("Date: 05 May 87  09:05:03"));
  EXPECT_EQ(Row(3), "From: Wilhelmina Annegret Jutta Kolberg-Ha On 2426/1.12, Point under Havelland G");
  EXPECT_EQ(Row(4), Padded("To  : Tom Gardner On 2426/100.7, Point under Night Owl Point Base"));
  EXPECT_EQ(Row(5), Padded("Subj: Greeting"));
  EXPECT_EQ(s.RowTrimmed(7), "Hello Tom");
}

// Without a nodelist the longest sender row is exactly 80 columns; it used to wrap the cursor
// to row 4, so that the line end put the addressee on row 5.
TEST_F(HeaderRows, ASenderRowOfExactly80ColumnsLeavesTheAddresseeOnRow4) {
  FixtureMessage m;
  m.from = std::string(36, 'F');
  m.to = "Tom Gardner";
  m.origNet = m.origNode = -32768;
  m.text = "\x01" "FMPT -32768\r\n";
  Show(m);
  EXPECT_EQ(Row(3), "From: " + std::string(36, 'F') + " On -32768/-32768.-32768, Point under ");
  EXPECT_EQ(s.RowTrimmed(4), "To  : Tom Gardner On 2426/100.0,");
  EXPECT_EQ(Row(5), Padded("Subj: Test message"));
}

// A system name from the nodelist is shown byte for byte: a BEL or a backspace in it neither
// rings nor moves the cursor.
TEST_F(HeaderRows, SystemNamesFromTheNodelistAreGlyphs) {
  WithNodelist("Zone,2,Z,E,Zed,1,9600\r\nHost,512,Bell\x07\x08_Box,L,Op,1,9600\r\n");
  FixtureMessage m;
  m.origNet = 512, m.origNode = 0;
  Show(m);
  EXPECT_EQ(s.RowTrimmed(3), "From: Jim Sender On 512/0.0, Bell\x07\x08 Box");
  EXPECT_EQ(s.backend.bells, 0);
}

}  // namespace
