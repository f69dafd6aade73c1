/*
 * Runs the nodelist lookup end to end: a small nodelist and points list are compiled into keyed
 * files in the scenario's directory, start-up opens them, and the tests then search for an
 * addressee with scripted keys or take files away first. NodelistScenario holds the compile and
 * open steps and closes the files afterwards; NodelistLookup adds an opened nodelist and a known
 * address. Compile has to come before Open, as start-up reads what the compiler wrote. Results are
 * read from screen rows, attributes, the bell count and the fields in State.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "case_name.h"
#include "console/console.h"
#include "nodelist/keyed_index.h"
#include "nodelist/lookup.h"
#include "reader/node_lookup.h"
#include "nodelist_compiler.h"
#include "scenario/harness.h"

namespace {

// Name index order: ANNA ALPHA, BODO BOSS, CARL GAMMA, HUGO HOSTMANN, JOHN QUINCY ADAMS,
// PETRA POINTER (point 7 of 2426/100), ZELDA ZONEMANN, ZORA ZULU.
const char* const kNodelist =
    ";A test nodelist\r\n"
    "Zone,2,Zone_Two_Office,Europe,Zelda_Zonemann,49-1,9600,CM\r\n"
    "Host,2426,Havel_Host,Potsdam,Hugo_Hostmann,49-2,9600,CM\r\n"
    ",5,Quincy_BBS,Potsdam,John_Quincy_Adams,49-3,9600,CM\r\n"
    ",7,Alpha_Box,Potsdam,Anna_Alpha,49-4,9600,CM\r\n"
    ",9,Gamma_Box,Potsdam,Carl_Gamma,49-5,9600,CM\r\n"
    "Hub,100,Boss_System,Potsdam,Bodo_Boss,49-6,9600,CM\r\n"
    ",120,Zulu_Board,Potsdam,Zora_Zulu,49-7,9600,CM\r\n";
// The Boss line names the node that the lines below it belong to, so Petra's 7 becomes point 7 of
// 2426/100 and not node 7, which is Anna Alpha's.
const char* const kPoints =
    "Boss,2:2426/100\r\n"
    ",7,Point_Seven,Potsdam,Petra_Pointer,-Unpublished-,9600,\r\n";

// HelpLineAndPrompt checks colours at fixed columns of this text: the first key label takes
// columns 1 to 21, so "Search, " starts at 22. Changing a word here moves those columns.
const char* const kHelpLine = "Left & Right Arrow = Search, ESC = Retain Original Name, ENTER = Accept";

struct NodelistScenario : ::testing::Test {
  Scenario s;
  State& state = *s.state;

  // Both lists and the compiled files share the scenario's own directory. ASSERT_TRUE returns from
  // this helper alone; the calling function goes on with its next statement.
  void Compile() {
    s.WriteFile("NODELIST.TXT", kNodelist);
    s.WriteFile("POINTS.TXT", kPoints);
    CompileOptions options;
    options.nodelistFile = s.dir + "/NODELIST.TXT";
    options.pointsFile = s.dir + "/POINTS.TXT";
    options.outputDirectory = s.dir;
    CompileResult result;
    ASSERT_TRUE(CompileNodelist(options, result)) << result.error;
  }
  // Returns -1 when start-up goes on and an exit code when it ends the program. The setting is
  // switched on first because nothing is opened without it, as LookupsOffOpensNothing shows.
  int Open() {
    state.config.settings.NodelistEnabled = true;
    return s.Run(StartNodelist);
  }
  void TearDown() override {
    CloseKeyedData(state, state.nodelist.NodelistData);
    CloseKeyIndex(state, state.nodelist.NumberIndex);
    CloseKeyIndex(state, state.nodelist.NameIndex);
  }
};

struct NodelistLookup : NodelistScenario {
  bool accepted = false;
  void SetUp() override {
    Compile();
    ASSERT_EQ(Open(), -1);
    ASSERT_TRUE(state.nodelist.NameIndexOpen);
    state.app.FirstName = "Demo ";
    MessageFields& fields = state.msgbase.fields;
    // An address found nowhere in the nodelist, so 1/2.3 in a result proves that the lookup left
    // the fields alone.
    fields.DestNet = 1, fields.DestNode = 2, fields.ToPoint = 3;
  }
  // typed: the name as header entry leaves it (already name-cased).
  int Lookup(const std::string& typed, const std::string& keys) {
    state.msgbase.fields.ToName = typed;
    s.Keys(keys);
    // accepted is set inside the run and keeps its old value if the run ends early, so tests check
    // for -1 before they look at it.
    return s.Run([&](State& st) { accepted = ::LookupAddressee(st) == LookupResult::Accepted; });
  }
  std::string Address() const {
    const MessageFields& f = state.msgbase.fields;
    return f.ToName + " " + std::to_string(f.DestNet) + "/" + std::to_string(f.DestNode) + "." +
           std::to_string(f.ToPoint);
  }
};

// The index entry has three words, but only the first two reach the screen and ToName. The 11
// characters of "John Quincy" fill columns 7 to 17, so 17 is the last bright one.
TEST_F(NodelistLookup, ThreeWordNameIsFoundAndAcceptedAsTwoWords) {
  ASSERT_EQ(Lookup("John Quincy adams", "<Enter>"), -1);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(s.RowTrimmed(4), "To  : John Quincy on 2426/5.0, Quincy BBS");
  EXPECT_EQ(s.Attr(1, 4), kLowIntensity);
  EXPECT_EQ(s.Attr(7, 4), kHighIntensity);   // the name
  EXPECT_EQ(s.Attr(17, 4), kHighIntensity);
  EXPECT_EQ(s.Attr(19, 4), kLowIntensity);   // " on "
  EXPECT_EQ(Address(), "John Quincy 2426/5.0");
  EXPECT_EQ(state.nodelist.LastNodeName, "Quincy BBS");
}

TEST_F(NodelistLookup, HelpLineAndPrompt) {
  ASSERT_EQ(Lookup("Anna Alpha", "<Enter>"), -1);
  EXPECT_EQ(s.RowTrimmed(24), kHelpLine);
  EXPECT_EQ(s.Attr(1, 24), kHighIntensity);   // "Left & Right Arrow = "
  EXPECT_EQ(s.Attr(22, 24), kLowIntensity);   // "Search, "
  EXPECT_EQ(s.Attr(30, 24), kHighIntensity);  // "ESC = "
  EXPECT_EQ(s.Attr(58, 24), kHighIntensity);  // "ENTER = "
  EXPECT_EQ(s.Attr(66, 24), kLowIntensity);   // "Accept"
  EXPECT_EQ(s.RowTrimmed(25), "Yes Demo  ? :");
  EXPECT_EQ(s.Attr(1, 25), kHighIntensity);
  EXPECT_EQ(ConsoleAttribute(state), kLowIntensity);
}

TEST_F(NodelistLookup, PointEntryShowsItsBossAndSetsThePoint) {
  ASSERT_EQ(Lookup("Petra Pointer", "<Enter>"), -1);
  EXPECT_EQ(s.RowTrimmed(4), "To  : Petra Pointer Point under 2426/100.7, Boss System");
  EXPECT_EQ(Address(), "Petra Pointer 2426/100.7");
  EXPECT_EQ(state.nodelist.LastNodeName, "Boss System");
}

TEST_F(NodelistLookup, NameBetweenTwoEntriesShowsTheNextOne) {
  ASSERT_EQ(Lookup("Bert", "<Enter>"), -1);
  EXPECT_EQ(Address(), "Bodo Boss 2426/100.0");
}

TEST_F(NodelistLookup, ArrowsStepAndTheBellRingsAtTheEndsThenWraps) {
  // Right at the last entry: bell, the entry stays; Right again starts at the first entry.
  ASSERT_EQ(Lookup("Zora Zulu", "<Right><Right><Enter>"), -1);
  EXPECT_EQ(s.backend.bells, 1);
  EXPECT_EQ(s.RowTrimmed(4), "To  : Anna Alpha on 2426/7.0, Alpha Box");

  s.backend.bells = 0;
  ASSERT_EQ(Lookup("Anna Alpha", "<Left><Enter>"), -1);
  EXPECT_EQ(s.backend.bells, 1);
  EXPECT_EQ(Address(), "Anna Alpha 2426/7.0");  // Enter still takes the entry shown

  s.backend.bells = 0;
  ASSERT_EQ(Lookup("Anna Alpha", "<Left><Left><Left><Enter>"), -1);
  EXPECT_EQ(s.backend.bells, 1);
  EXPECT_EQ(Address(), "Zelda Zonemann 2/0.0");  // before the first, then the last, then back one
}

TEST_F(NodelistLookup, OtherKeysRingTheBell) {
  ASSERT_EQ(Lookup("Carl Gamma", "npx<Up><Right><Enter>"), -1);
  EXPECT_EQ(s.backend.bells, 4);
  EXPECT_EQ(Address(), "Hugo Hostmann 2426/0.0");
}

// Right has already moved on to Hugo Hostmann when Esc comes, so row 4 has to show the typed name
// again and the fields must not follow the browsing.
TEST_F(NodelistLookup, EscKeepsTheTypedNameAndAddress) {
  ASSERT_EQ(Lookup("Carl Gamma", "<Right><Esc>"), -1);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(Address(), "Carl Gamma 1/2.3");
  EXPECT_EQ(s.Row(4).substr(0, 16), "To  : Carl Gamma");
  EXPECT_EQ(s.Attr(7, 4), kHighIntensity);
  EXPECT_EQ(ConsoleAttribute(state), kLowIntensity);
}

// No keys are queued, since neither call may wait for one: ZZZ sorts after the last key, ZORA
// ZULU, and the second call finds the index marked as not open.
TEST_F(NodelistLookup, NameAfterTheLastOrNoNameIndexReturnsAtOnce) {
  const std::string before = s.ScreenText();
  ASSERT_EQ(Lookup("Zzz", ""), -1);
  EXPECT_FALSE(accepted);
  state.nodelist.NameIndexOpen = false;
  ASSERT_EQ(Lookup("Anna Alpha", ""), -1);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(s.ScreenText(), before);
  EXPECT_EQ(Address(), "Anna Alpha 1/2.3");
}

TEST_F(NodelistScenario, ShowNodeNameWritesTheSystemNameAtTheCursor) {
  Compile();
  ASSERT_EQ(Open(), -1);
  ConsoleGotoXY(state, 10, 3);
  ConsoleHighIntensity(state);
  ShowNodeName(state, 2426, 100);
  EXPECT_EQ(s.RowTrimmed(3), "         Boss System");
  EXPECT_EQ(s.Attr(10, 3), kHighIntensity);
  EXPECT_EQ(state.nodelist.LastNodeName, "Boss System");

  // Node 101 is not listed: nothing is written and the old name is cleared. The cursor stays
  // behind "Boss System", so the next name joins it without a gap.
  ShowNodeName(state, 2426, 101);
  EXPECT_EQ(state.nodelist.LastNodeName, "");
  ShowNodeName(state, 2, 0);  // the Zone line is node 0 of net 2
  EXPECT_EQ(state.nodelist.LastNodeName, "Zone Two Office");
  EXPECT_EQ(s.RowTrimmed(3), "         Boss SystemZone Two Office");

  state.config.settings.NodelistEnabled = false;
  ShowNodeName(state, 2426, 100);
  EXPECT_EQ(state.nodelist.LastNodeName, "");
  EXPECT_EQ(s.RowTrimmed(3), "         Boss SystemZone Two Office");
}

struct StartupCase {
  const char* what;
  const char* removed;  // the file taken away before start-up, "" for none
  bool truncated;       // emptied instead of removed
  int code;             // -1: start-up goes on
  const char* message;  // row 1 afterwards
  bool nodelistEnabled;
  bool nameIndexOpen;
};

// A missing data file ends the program with code 0, a missing number index only switches lookups
// off, and a missing name index passes without a message. An empty number index ends it with code
// 1 and leaves row 1 blank, with the error on rows 2 and 3.
const StartupCase kStartupCases[] = {
    {"all three files", "", false, -1, "", true, true},
    {"no data file", "Nodelist.dat", false, 0, "Trouble opening nodelist ...", true, false},
    {"no number index", "Nodelist.k1", false, -1, "Trouble opening nodelist index ...", false, false},
    {"no name index", "Nodelist.k2", false, -1, "", true, false},
    {"empty number index", "Nodelist.k1", true, 1, "", true, false},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one from NodelistScenario.
class NodelistStartup : public NodelistScenario, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(NodelistStartup, OpensTheFilesOrSaysWhy) {
  const StartupCase& c = GetParam();
  Compile();
  if (*c.removed) {
    if (c.truncated) s.WriteFile(c.removed, "");
    else std::remove((s.dir + "/" + c.removed).c_str());
  }
  EXPECT_EQ(Open(), c.code) << c.what;
  EXPECT_EQ(s.RowTrimmed(1), c.message) << c.what;
  EXPECT_EQ(state.config.settings.NodelistEnabled, c.nodelistEnabled) << c.what;
  EXPECT_EQ(state.nodelist.NameIndexOpen, c.nameIndexOpen) << c.what;
  if (c.truncated) {
    EXPECT_EQ(s.RowTrimmed(2), "Keyed file I/O error 153");
    EXPECT_EQ(s.RowTrimmed(3), std::string("File ") + c.removed + " Record 0");
  }
}
INSTANTIATE_TEST_SUITE_P(Nodelist, NodelistStartup, ::testing::ValuesIn(kStartupCases), NameFromWhat());

// Calls OpenNodelistFiles directly because Open would switch the setting on. Nothing was compiled,
// so an attempt to open the data file would put its trouble message on row 1.
TEST_F(NodelistScenario, LookupsOffOpensNothing) {
  state.config.settings.NodelistEnabled = false;
  EXPECT_EQ(s.Run([](State& st) { OpenNodelistFiles(st); }), -1);  // no files at all
  EXPECT_FALSE(state.nodelist.NameIndexOpen);
  EXPECT_EQ(s.RowTrimmed(1), "");
}

}  // namespace
