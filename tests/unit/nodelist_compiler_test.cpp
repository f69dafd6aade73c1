/*
 * Compiles small and very large nodelists and checks the data file and the two key indexes that
 * come out. The results are read in two independent ways: through the program's own index layer,
 * and by a reader that knows nothing but the byte layout, so a mistake shared by writer and
 * program layer still shows. For the big lists a plain model of the expected records and keys is
 * built line by line beside the input text, then sorted and compared. The other tests cover
 * skipped and left-out lines, the limit on record numbers, failures that must leave existing files
 * alone, and the command line. In the fixture tests, compiling comes first and opening the files
 * second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "nodelist/keyed_index.h"
#include "nodelist/lookup.h"
#include "nodelist_compiler.h"
#include "scenario/harness.h"

namespace {

namespace fs = std::filesystem;

using KeyedEntries = std::vector<std::pair<std::string, int16_t>>;  // key, data reference

// The casts to uint8_t keep a char above 0x7F from being sign-extended before the bytes are
// joined; the sign comes from the final cast, so FF FF reads as -1. The caller must make sure that
// at + 1 lies inside the string.
int16_t WordAt(const std::string& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// An index file read by its documented layout alone, not through the program's index layer:
// record 0 the header (FirstFree, NumberFree, RootPage, record count, signed 16-bit little-endian),
// then pages of an item count, a left page and 16 items of data reference, right page, length
// byte and L key bytes. Checks what the layout documents and gathers the keys in tree order.
struct IndexLayout {
  // A reference, so the string given to the constructor must outlive the layout. The initializers
  // below run in declaration order: pageSize needs keyLength, and reached needs both file and
  // pageSize, so the order of these members matters.
  const std::string& file;
  int keyLength;
  // Each item takes its key plus 5 bytes, and the page head takes 3: 16 * 15 + 3 = 243 bytes for
  // 10-character keys, 16 * 46 + 3 = 739 for 41-character keys.
  size_t pageSize = 16 * static_cast<size_t>(keyLength + 5) + 3;
  // One flag per record, with the header as record 0. The flags stop a walk through pages that
  // point back at each other and show afterwards which pages the tree never reached.
  std::vector<bool> reached = std::vector<bool>(file.size() / pageSize);
  // The set holds each depth at which a leaf was found. A balanced tree leaves a single value in
  // it.
  std::set<int> leafDepths;
  KeyedEntries keys;

  IndexLayout(const std::string& bytes, int length) : file(bytes), keyLength(length) {}

  // Walks the tree in key order: first the left subtree, then each item's key followed by the
  // subtree to its right. A failed ASSERT leaves just this call, so the callers carry on and the
  // collected keys may then be incomplete.
  void Page(int16_t page, int depth) {
    ASSERT_LE(depth, 5) << "deeper than a reader's path";
    // Page 0 is the header, which is why 0 in a page field can stand for "no page".
    ASSERT_TRUE(page >= 1 && static_cast<size_t>(page) < reached.size()) << "page " << page << " outside the file";
    ASSERT_FALSE(reached[page]) << "page " << page << " reached twice";
    reached[page] = true;
    const size_t at = static_cast<size_t>(page) * pageSize;
    const int items = static_cast<uint8_t>(file[at]);
    ASSERT_TRUE(items >= 1 && items <= 16) << "page " << page << " holds " << items << " items";
    const int16_t left = WordAt(file, at + 1);
    if (left == 0)
      leafDepths.insert(depth);
    else
      Page(left, depth + 1);
    for (int item = 0; item < items; ++item) {
      // Items follow the 3-byte page head without gaps: with 10-character keys the second one
      // starts 3 + 15 = 18 bytes into the page.
      const size_t slot = at + 3 + static_cast<size_t>(item) * (keyLength + 5);
      const int16_t right = WordAt(file, slot + 2);
      const int length = static_cast<uint8_t>(file[slot + 4]);
      ASSERT_LE(length, keyLength);
      // In a leaf all page references are 0, in an inner page none is. A mixture would mean a lost
      // subtree.
      ASSERT_EQ(left == 0, right == 0) << "page " << page << " is neither a leaf nor an inner page";
      keys.emplace_back(file.substr(slot + 5, static_cast<size_t>(length)), WordAt(file, slot));
      if (right != 0) Page(right, depth + 1);
    }
  }
};

// Returns a value, so it can't use ASSERT, which needs a void function. The checks here are
// EXPECTs, and the early return keeps WordAt from reading past the end of a file shorter than one
// record.
KeyedEntries IndexByLayout(const std::string& file, int keyLength) {
  IndexLayout layout(file, keyLength);
  EXPECT_TRUE(!file.empty() && file.size() % layout.pageSize == 0) << "not whole records";
  if (file.size() < layout.pageSize) return {};
  EXPECT_EQ(WordAt(file, 0), -1);  // no chain of deleted records
  EXPECT_EQ(WordAt(file, 2), 0);
  EXPECT_EQ(WordAt(file, 6), static_cast<int16_t>(layout.reached.size()));  // the record count
  const int16_t root = WordAt(file, 4);
  if (root != 0) layout.Page(root, 1);
  // Starts behind the header's flag, which no walk sets. A page that was written but hangs on no
  // other page counts as an error.
  EXPECT_EQ(std::count(layout.reached.begin() + 1, layout.reached.end(), false), 0) << "pages outside the tree";
  EXPECT_LE(layout.leafDepths.size(), 1u) << "leaves at different depths";
  return layout.keys;
}

// A Nodelist.k1 key: net and node right-aligned in five characters each.
std::string NumberKeyText(int net, int node) {
  // The padding makes text order equal number order, because a space sorts before the digits: "
  // 2426   17" comes before " 2426  100", and net 512 before net 2426.
  char key[16];
  std::snprintf(key, sizeof key, "%5d%5d", net, node);
  return key;
}

struct NodelistCompiler : ::testing::Test {
  Scenario s;
  State& state = *s.state;
  CompileResult result;

  // Runs before s is destroyed, so the files are closed while their state and directory still
  // exist. It also runs for tests that opened nothing or have closed the files themselves, so
  // closing twice must stay harmless.
  ~NodelistCompiler() override {
    CloseKeyedData(state, state.nodelist.NodelistData);
    CloseKeyIndex(state, state.nodelist.NumberIndex);
    CloseKeyIndex(state, state.nodelist.NameIndex);
  }

  // Writes the inputs into the scenario's directory and puts the output there as well, so a second
  // call replaces NL.TXT but meets the index files of the first. Without points no point file is
  // named. With zone 0 the zone comes from the list: kNodelist, which starts with zone 2, gives
  // zone 2.
  bool Compile(const std::string& nodelist, const std::string& points = "", int zone = 0) {
    s.WriteFile("NL.TXT", nodelist);
    CompileOptions options;
    options.nodelistFile = s.dir + "/NL.TXT";
    if (!points.empty()) {
      s.WriteFile("PT.TXT", points);
      options.pointsFile = s.dir + "/PT.TXT";
    }
    options.outputDirectory = s.dir;
    options.zone = zone;
    return CompileNodelist(options, result);
  }
  // A failed ASSERT in here ends this helper but not the test that called it.
  void OpenWithProgram() {
    state.config.settings.NodelistEnabled = true;
    ASSERT_EQ(s.Run([](State& st) { OpenNodelistFiles(st); }), -1);
    ASSERT_TRUE(state.nodelist.NameIndexOpen);
  }
  // The lookup leaves its answer in the state; a node that isn't in the index gives an empty name.
  std::string SystemName(int16_t net, int16_t node) {
    FindNodeName(state, net, node);
    return state.nodelist.LastNodeName;
  }
  // Every key of an index through the program's own index layer, in its order.
  KeyedEntries ProgramWalk(KeyIndexFile& index) {
    KeyedEntries walk;
    index.pathDepth = 0;  // from the first key, wherever a lookup left the position
    for (int16_t ref = 0;;) {
      std::string key;
      IndexNext(state, index, ref, key);
      if (!state.nodelist.IndexStatusOK) return walk;
      walk.emplace_back(key, ref);
    }
  }
  // The whole name index as "KEY (trimmed) point@net/node" in index order.
  std::vector<std::string> NameIndexWalk() {
    // Unlike ProgramWalk this doesn't reset the position, so it relies on the name index still
    // standing at its start. Call it after OpenWithProgram and before anything else moves through
    // that index.
    std::vector<std::string> walk;
    while (true) {
      int16_t ref = 0;
      std::string key;
      IndexNext(state, state.nodelist.NameIndex, ref, key);
      if (!state.nodelist.IndexStatusOK) break;
      EXPECT_EQ(key.size(), 41u);
      uint8_t record[105];
      // The data reference in the key leads to the record, and the address is taken from there:
      // five characters of net after the length byte at 0, five of node after the one at 6. For a
      // point this gives the address of its boss.
      ReadDataRecord(state, state.nodelist.NodelistData, ref, record);
      std::string name = key.substr(0, 36);
      name.erase(name.find_last_not_of(' ') + 1);
      const std::string point = key.substr(36);
      // A point field of five spaces marks the node itself and is shown as "-".
      walk.push_back(name + " " + (point == "     " ? "-" : point.substr(point.find_first_not_of(' '))) +
                     "@" + std::string(reinterpret_cast<char*>(record + 1), 5) + "/" +
                     std::string(reinterpret_cast<char*>(record + 7), 5));
    }
    return walk;
  }
};

// Ten nodes of zone 2, then three lines of zone 3. Anna_Alpha appears in several nets to give
// equal name keys, and bodo_boss is in small letters because keys are upper-case. Reading must
// stop at the \x1a: the text behind it would otherwise be reported as a bad line, and the tests
// expect none.
const char* const kNodelist =
    ";A sample\r\n"
    "Zone,2,Zone_Office,Europe,Zelda_Zonemann,49-1,9600,CM\r\n"
    "Region,24,Region_Office,South,Rolf_Region,49-2,9600,CM\r\n"
    "Host,2426,Net_Office,Town,Hugo_Host,49-3,9600,CM\r\n"
    ",1,First_Node,Town,Anna_Alpha,49-4,9600,CM\r\n"
    "Hub,100,Boss_Box,Town,bodo_boss,49-5,9600,CM\r\n"
    "Pvt,17,Private_Box,Town,Anna_Alpha,-Unpublished-,9600\r\n"
    "Hold,18,Held_Box,Town,Hanna_Hold,49-6,9600\r\n"
    "Down,19,Down_Box,Town,Dora_Down,49-7,9600\r\n"
    "Host,512,Other_Net,City,Otto_Other,49-8,9600,CM\r\n"
    ",3,Elbe_Crossing,City,Anna_Alpha,49-9,9600,CM\r\n"
    "Zone,3,Far_Zone,Pacific,Fay_Far,64-1,9600,CM\r\n"
    "Host,772,Far_Net,Bay,Finn_Far,64-2,9600,CM\r\n"
    ",1,Far_Node,Bay,Anna_Alpha,64-3,9600,CM\r\n"
    "\x1a" "garbage after the end of file\r\n";

// Point 7 exists under two bosses, which is no duplicate, because a point number counts within its
// boss. The last boss belongs to zone 3, so its point is left out when zone 2 is compiled.
const char* const kPoints =
    ";A points\r\n"
    "Boss,2:2426/100\r\n"
    ",7,Seven,Town,Petra_Pointer,-Unpublished-,9600,\r\n"
    ",12,Twelve,Town,Anna_Alpha,-Unpublished-,9600,\r\n"
    "Boss,2:512/3\r\n"
    ",7,Other_Seven,City,Anna_Alpha,-Unpublished-,9600,\r\n"
    "Boss,3:772/1\r\n"
    ",1,Far_Point,Bay,Paul_Far,-,9600,\r\n";

// The compiler's files read back through the program's own index layer.
TEST_F(NodelistCompiler, RoundTripThroughTheProgramsIndexLayer) {
  ASSERT_TRUE(Compile(kNodelist, kPoints)) << result.error;
  EXPECT_EQ(result.zone, 2);
  EXPECT_EQ(result.nodes, 10);
  EXPECT_EQ(result.points, 3);
  EXPECT_EQ(result.leftOut, 4);  // zone 3: Zone, Host, one node, one point
  EXPECT_EQ(result.skippedLines, 0);
  OpenWithProgram();

  // The two empty names are nodes that must not be found: 772/1 belongs to the zone left out, and
  // 2426/2 is not in the list at all.
  const std::pair<std::pair<int, int>, const char*> systems[] = {
      {{2, 0}, "Zone Office"}, {{24, 0}, "Region Office"}, {{2426, 0}, "Net Office"},
      {{2426, 1}, "First Node"}, {{2426, 100}, "Boss Box"},  {{2426, 17}, "Private Box"},
      {{2426, 18}, "Held Box"},  {{2426, 19}, "Down Box"},   {{512, 0}, "Other Net"},
      {{512, 3}, "Elbe Crossing"}, {{772, 1}, ""},          {{2426, 2}, ""},
  };
  for (const auto& [address, system] : systems)
    EXPECT_EQ(SystemName(address.first, address.second), system) << address.first << "/" << address.second;

  // Equal names by data reference, that is in nodelist order; a point refers to its boss.
  EXPECT_EQ(NameIndexWalk(), (std::vector<std::string>{
                                 "ANNA ALPHA -@ 2426/    1",
                                 "ANNA ALPHA -@ 2426/   17",
                                 "ANNA ALPHA -@  512/    3",
                                 "ANNA ALPHA 7@  512/    3",
                                 "ANNA ALPHA 12@ 2426/  100",
                                 "BODO BOSS -@ 2426/  100",
                                 "DORA DOWN -@ 2426/   19",
                                 "HANNA HOLD -@ 2426/   18",
                                 "HUGO HOST -@ 2426/    0",
                                 "OTTO OTHER -@  512/    0",
                                 "PETRA POINTER 7@ 2426/  100",
                                 "ROLF REGION -@   24/    0",
                                 "ZELDA ZONEMANN -@    2/    0",
                             }));

  // Read by the file layout alone, both indexes hold what the program's layer walks; the number
  // keys are every taken node in number order, each naming its record in list order.
  EXPECT_EQ(IndexByLayout(s.ReadFile("Nodelist.k1"), 10), ProgramWalk(state.nodelist.NumberIndex));
  EXPECT_EQ(IndexByLayout(s.ReadFile("Nodelist.k2"), 41), ProgramWalk(state.nodelist.NameIndex));
  // Key order and record order differ on purpose: 512/0 sorts before 2426/0 but is record 9, since
  // it stands ninth in the list. 2426/100 sorts last yet is record 5.
  EXPECT_EQ(IndexByLayout(s.ReadFile("Nodelist.k1"), 10),
            (KeyedEntries{{NumberKeyText(2, 0), 1}, {NumberKeyText(24, 0), 2}, {NumberKeyText(512, 0), 9},
                          {NumberKeyText(512, 3), 10}, {NumberKeyText(2426, 0), 3}, {NumberKeyText(2426, 1), 4},
                          {NumberKeyText(2426, 17), 6}, {NumberKeyText(2426, 18), 7}, {NumberKeyText(2426, 19), 8},
                          {NumberKeyText(2426, 100), 5}}));
}

// Names that agree in their first 16 or more characters still sort by the whole key, the name
// cut to 36 characters and the point after it.
TEST_F(NodelistCompiler, LongNamesSortByTheirWholeKey) {
  // Point 12 is listed before point 3, but right-aligned numbers put 3 first, and the node itself,
  // with its blank point field, comes before both. The name ending in Sophie_Marie is cut after 36
  // characters, to "... ANNA LENA SOPH".
  ASSERT_TRUE(Compile("Zone,2,Z,Europe,Zoe,49-1,9600\r\n"
                      "Host,10,H,Town,Maximilian_Mustermann_Zett,49-2,9600\r\n"
                      ",1,A,Town,Maximilian_Mustermann_Anna_Lena_Sophie_Marie,49-3,9600\r\n"
                      ",2,B,Town,Maximilian_Mustermann_Anna,49-4,9600\r\n",
                      "Boss,2:10/2\r\n"
                      ",12,P,Town,Maximilian_Mustermann_Anna,-,9600\r\n"
                      ",3,P,Town,Maximilian_Mustermann_Anna,-,9600\r\n"))
      << result.error;
  OpenWithProgram();
  EXPECT_EQ(NameIndexWalk(), (std::vector<std::string>{
                                 "MAXIMILIAN MUSTERMANN ANNA -@   10/    2",
                                 "MAXIMILIAN MUSTERMANN ANNA 3@   10/    2",
                                 "MAXIMILIAN MUSTERMANN ANNA 12@   10/    2",
                                 "MAXIMILIAN MUSTERMANN ANNA LENA SOPH -@   10/    1",
                                 "MAXIMILIAN MUSTERMANN ZETT -@   10/    0",
                                 "ZOE -@    2/    0",
                             }));
}

// What the compiler must write, made the plain way: the records in list order, and every key of
// both indexes, which the files must hold in key order as read by their layout.
struct ExpectedFiles {
  // Filled in list order and left unsorted until ExpectWritten, because AddNode takes the next
  // record number from the length of numbers.
  KeyedEntries numbers, names;
  // Starts with one blank record in the header's place, so that record n lies at n * 105.
  // ExpectWritten replaces it with the real header.
  std::string data = std::string(105, '\0');

  // A key is 36 characters of name, padded or cut, and 5 of point, right-aligned. Point 0 stands
  // for the node itself and leaves the field blank. A point number must have at most five digits,
  // or the padding length would wrap around.
  static std::string NameKey(std::string name, int point) {
    for (char& ch : name) ch = ch == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    name = (name + std::string(36, ' ')).substr(0, 36);
    const std::string digits = point > 0 ? std::to_string(point) : "";
    return name + std::string(5 - digits.size(), ' ') + digits;
  }
  // Must be called once for each node the compiler should take, in list order; one call too many
  // or in the wrong place shifts all later record numbers. The returned number is needed for the
  // points of that node.
  int16_t AddNode(int net, int node, const std::string& system, const std::string& sysop) {
    const auto record = static_cast<int16_t>(numbers.size() + 1);
    const std::string number = NumberKeyText(net, node);
    numbers.emplace_back(number, record);
    names.emplace_back(NameKey(sysop, 0), record);
    std::string bytes(105, '\0');
    bytes[0] = 5;
    bytes.replace(1, 5, number.substr(0, 5));
    bytes[6] = 5;
    bytes.replace(7, 5, number.substr(5));
    const std::string fields[] = {system, "Town", sysop};
    // Three texts follow the two address fields, each a length byte and up to 30 characters:
    // lengths at 12, 43 and 74, ending at 12 + 3 * 31 = 105. Here underscores become spaces but
    // the case is kept, unlike in the keys.
    for (int f = 0; f < 3; ++f) {
      std::string text = fields[f].substr(0, 30);
      for (char& ch : text) ch = ch == '_' ? ' ' : ch;
      bytes[12 + 31 * f] = static_cast<char>(text.size());
      bytes.replace(13 + 31 * f, text.size(), text);
    }
    data += bytes;
    return record;
  }
  // A point has no record of its own and no number key: it adds one name key that refers to the
  // boss's record.
  void AddPoint(const std::string& sysop, int point, int16_t bossRecord) {
    names.emplace_back(NameKey(sysop, point), bossRecord);
  }
  void ExpectWritten(Scenario& s) {
    std::string header(105, '\0');
    header[0] = header[1] = '\xff';
    // The count includes the header and is stored low byte first: 2407 nodes make 2408 records,
    // 0x0968, so 0x68 and then 0x09.
    header[6] = static_cast<char>((numbers.size() + 1) & 0xFF);
    header[7] = static_cast<char>((numbers.size() + 1) >> 8);
    EXPECT_TRUE(s.ReadFile("Nodelist.dat") == header + data.substr(105));  // not EXPECT_EQ: a megabyte
    // Pairs of std::string and number sort as the keyed files do: unsigned bytes, a prefix
    // first, equal keys by data reference.
    for (const auto& [file, keyLength, entries] :
         {std::tuple{"Nodelist.k1", 10, &numbers}, std::tuple{"Nodelist.k2", 41, &names}}) {
      // Sorts the model's own lists in place, so after this their positions no longer match the
      // record numbers.
      std::sort(entries->begin(), entries->end());
      EXPECT_TRUE(IndexByLayout(s.ReadFile(file), keyLength) == *entries) << file;
    }
  }
};

// Both index files hold every key in key order (names that share long prefixes, small letters,
// underscores, names cut at 36, equal names in several records, nets out of order, points), and
// Nodelist.dat holds the records in list order.
TEST_F(NodelistCompiler, IndexesHoldEveryKeyInKeyOrder) {
  // Frank and frank give the same key, while Fran_k becomes "FRAN K". An empty last name leaves a
  // trailing underscore that disappears in the padding. The long first name takes 31 characters,
  // so a longer last name is cut within the key.
  const char* const firsts[] = {"Frank", "frank", "Franziska", "Fran_k", "Anna", "Maximilian_Mustermann_Anna_Lena"};
  const char* const lasts[] = {"Brandt", "Brand", "Brandt_Junior", "Sophie_Marie_Theresa", "", "Brandt"};
  const int nets[] = {2426, 17, 30000, 512, 18, 2425};
  std::string nodelist = "Zone,2,Zone_Office,Town,Zoe_Zonen,1,9600\r\n", points;
  ExpectedFiles expected;
  expected.AddNode(2, 0, "Zone_Office", "Zoe_Zonen");
  // Runs on across the nets, so each net starts at a different point in the mixture of names. n %
  // 6 and n / 6 % 6 together go through all 36 pairs of first and last name.
  int n = 0;
  for (const int net : nets) {
    nodelist += "Host," + std::to_string(net) + ",Net_" + std::to_string(net) + ",Town,Hugo_Host,1,9600\r\n";
    expected.AddNode(net, 0, "Net_" + std::to_string(net), "Hugo_Host");
    for (int node = 1; node <= 400; ++node, ++n) {
      std::string sysop = std::string(firsts[n % 6]) + "_" + lasts[n / 6 % 6];
      if (n % 7 == 0) sysop += "_" + std::to_string(n % 50);
      const std::string system = "System_" + std::to_string(n);
      nodelist += "," + std::to_string(node) + "," + system + ",Town," + sysop + ",1,9600\r\n";
      const int16_t record = expected.AddNode(net, node, system, sysop);
      // Eight nodes per net get 12 points each, 576 in all. Together with the 1 + 6 * 401 = 2407
      // nodes this gives the name index 2983 keys, enough for a tree of several levels.
      if (node % 50 == 0) {
        points += "Boss,2:" + std::to_string(net) + "/" + std::to_string(node) + "\r\n";
        for (int point = 1; point <= 12; ++point) {
          const std::string name = std::string(firsts[point % 6]) + "_" + lasts[(point + n) % 6];
          points += "," + std::to_string(point) + ",P,Town," + name + ",-,9600\r\n";
          expected.AddPoint(name, point, record);
        }
      }
    }
  }
  ASSERT_TRUE(Compile(nodelist, points)) << result.error;
  // Checked before the files: one skipped line would shift the record numbers and make the
  // comparison fail without telling why.
  ASSERT_EQ(result.skippedLines, 0);
  expected.ExpectWritten(s);
}

// Zones, nets, duplicates and line numbers hold over the whole length of a long list: bad lines,
// a zone left out, a second Zone line of the zone taken and duplicates of early nodes are spread
// over it.
TEST_F(NodelistCompiler, LongListKeepsItsContextToTheEnd) {
  std::string nodelist, points;
  size_t line = 0;
  std::vector<std::string> messages;
  // All nodelist text has to go through add, since line is what the expected messages quote. After
  // the increment it is the 1-based number of the line just added.
  const auto add = [&](const std::string& text) { nodelist += text + "\r\n", ++line; };
  const auto skipped = [&](const std::string& text, const std::string& reason) {
    add(text);
    messages.push_back(s.dir + "/NL.TXT:" + std::to_string(line) + ": " + reason + "; line skipped");
  };
  ExpectedFiles expected;
  add("Zone,2,Zone_Office,Town,Zoe_Zonen,1,9600");
  expected.AddNode(2, 0, "Zone_Office", "Zoe_Zonen");
  int leftOut = 0, pointCount = 0;
  for (int net = 100; net < 160; ++net) {
    // In the middle of the list another zone opens and closes. Its net 100 must not clash with the
    // net 100 already taken. The second Zone,2 line is reported as a duplicate node, yet it still
    // switches the zone back; otherwise nets 130 to 159 would be left out.
    if (net == 130) {
      add("Zone,3,Far_Zone,Bay,Fay_Far,1,9600");
      add("Host,100,Far_Net,Bay,Finn_Far,1,9600");  // net 100 again, but of zone 3
      add(",1,Far_Node,Bay,Paul_Far,1,9600");
      leftOut += 3;
      skipped("Zone,2,Zone_Again,Town,Zoe_Zonen,1,9600", "node 2/0 is listed twice");
    }
    add("Host," + std::to_string(net) + ",Net_" + std::to_string(net) + ",Town,Hugo_Host_" + std::to_string(net) + ",1,9600");
    const int16_t host = expected.AddNode(net, 0, "Net_" + std::to_string(net), "Hugo_Host_" + std::to_string(net));
    for (int node = 1; node <= 60; ++node) {
      const std::string system = "Sys_" + std::to_string(net) + "_" + std::to_string(node);
      // 61 is prime, so the 60 nodes of a net get 60 different numbers in scattered order: node 1
      // becomes 7, node 9 becomes 63 % 61 = 2. Names therefore arrive unsorted but without
      // repeats.
      const std::string sysop = "Sysop_" + std::to_string(node * 7 % 61) + "_" + std::to_string(net);
      add("," + std::to_string(node) + "," + system + ",Town," + sysop + ",1,9600");
      expected.AddNode(net, node, system, sysop);
    }
    if (net % 7 == 3) skipped("Bogus," + std::to_string(net) + ",S,T,N,1,9600", "unknown keyword \"Bogus\"");
    // Net 104 meets this condition and the next one, so two reports follow each other there and
    // must keep their order.
    if (net % 11 == 5) skipped(",1,Again,Town,Name,1,9600", "node " + std::to_string(net) + "/1 is listed twice");
    if (net % 13 == 0) {
      skipped(",2,Again,Town,Name,1,9600", "node " + std::to_string(net) + "/2 is listed twice");
      // Boss node 0 is the Host line itself, so the point's key refers to the record saved in
      // host.
      points += "Boss,2:" + std::to_string(net) + "/0\r\n,1,P,Town,Pia_" + std::to_string(net) + ",-,9600\r\n";
      expected.AddPoint("Pia_" + std::to_string(net), 1, host);
      ++pointCount;
    }
  }
  ASSERT_TRUE(Compile(nodelist, points)) << result.error;
  // The whole list is compared, in order and with line numbers. A single miscounted line, even
  // inside the zone left out, would change the messages after it.
  EXPECT_EQ(result.messages, messages);
  EXPECT_EQ(result.skippedLines, static_cast<int>(messages.size()));
  EXPECT_EQ(result.leftOut, leftOut);
  EXPECT_EQ(result.nodes, static_cast<int>(expected.numbers.size()));
  EXPECT_EQ(result.points, pointCount);
  expected.ExpectWritten(s);
}

TEST_F(NodelistCompiler, ZoneOptionTakesAnotherZone) {
  ASSERT_TRUE(Compile(kNodelist, kPoints, 3)) << result.error;
  EXPECT_EQ(result.nodes, 3);
  EXPECT_EQ(result.points, 1);
  // The ten nodes and three points of zone 2, the mirror image of the default run.
  EXPECT_EQ(result.leftOut, 10 + 3);
  OpenWithProgram();
  EXPECT_EQ(SystemName(772, 1), "Far Node");
  EXPECT_EQ(SystemName(2426, 1), "");
  EXPECT_EQ(NameIndexWalk(), (std::vector<std::string>{"ANNA ALPHA -@  772/    1", "FAY FAR -@    3/    0",
                                                       "FINN FAR -@  772/    0", "PAUL FAR 1@  772/    1"}));
}

// A null reason marks a line for which no message is expected, either because it is good or
// because it is left out silently.
struct BadLine {
  const char* line;
  const char* reason;
};

// Bad lines must cost nothing but themselves. The good node after them still lands in net 2426,
// although the line just before it is a Host line with a bad number: a rejected Host doesn't end
// the current net.
TEST_F(NodelistCompiler, MalformedLinesAreReportedAndSkipped) {
  const BadLine nodelistLines[] = {
      {"Bogus,3,Sys,Town,Name,1,9600", "unknown keyword \"Bogus\""},
      {",x4,Sys,Town,Name,1,9600", "bad number \"x4\""},
      {",40000,Sys,Town,Name,1,9600", "bad number \"40000\""},
      {",5,Sys,Town", "too few fields"},
      {",1,Again,Town,Name,1,9600", "node 2426/1 is listed twice"},
      {"Host,0,Sys,Town,Name,1,9600", "bad number \"0\""},
  };
  std::string nodelist = "Zone,2,Z,E,Zed,1,9600\r\nHost,2426,H,T,Hal,1,9600\r\n,1,N,T,Ned,1,9600\r\n";
  for (const BadLine& bad : nodelistLines) nodelist += std::string(bad.line) + "\r\n";
  nodelist += ",2,Good,Town,Gus_Good,1,9600\r\n";

  const BadLine pointLines[] = {
      {",1,P,T,Early,-,9600", "point entry before any Boss line"},
      {"Boss,2426", "bad boss address \"2426\""},
      {",2,P,T,Lost,-,9600", nullptr},  // under the bad Boss line: left out, not reported again
      {"Boss,2:2426/1", nullptr},
      {",0,P,T,Zero,-,9600", "bad point number \"0\""},
      {",3,P,T,,-,9600", "point without a sysop name"},
      {",4,P,T,Paula_Point,-,9600", nullptr},
      {",4,P,T,Paula_Again,-,9600", "point 4 of 2:2426/1 is listed twice"},
      {"Hub,5,P,T,Pia_Point,-,9600", "unknown keyword \"Hub\""},
      {"Boss,2:2426/99", "boss 2:2426/99 is not in the nodelist; its points are left out"},
  };
  std::string points;
  for (const BadLine& bad : pointLines) points += std::string(bad.line) + "\r\n";

  ASSERT_TRUE(Compile(nodelist, points)) << result.error;
  // Each message starts with the file, the line number and the reason.
  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(nodelistLines); ++i)
    expected.push_back(s.dir + "/NL.TXT:" + std::to_string(i + 4) + ": " + nodelistLines[i].reason);
  for (size_t i = 0; i < std::size(pointLines); ++i) {
    if (pointLines[i].reason)
      expected.push_back(s.dir + "/PT.TXT:" + std::to_string(i + 1) + ": " + pointLines[i].reason);
  }
  // An ASSERT because the loop below indexes both lists with the same counter.
  ASSERT_EQ(result.messages.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(result.messages[i].starts_with(expected[i])) << result.messages[i] << "\n" << expected[i];
  // Six nodelist lines and six point lines. The seventh point message, about the unknown boss
  // 2426/99, is reported but its line isn't counted as skipped.
  EXPECT_EQ(result.skippedLines, 12);
  EXPECT_EQ(result.nodes, 4);
  EXPECT_EQ(result.points, 1);
  // The point under the unreadable Boss line. It counts as left out, not as skipped, and gets no
  // message of its own.
  EXPECT_EQ(result.leftOut, 1);

  OpenWithProgram();
  EXPECT_EQ(NameIndexWalk(), (std::vector<std::string>{"GUS GOOD -@ 2426/    2", "HAL -@ 2426/    0",
                                                       "NED -@ 2426/    1", "PAULA POINT 4@ 2426/    1",
                                                       "ZED -@    2/    0"}));
}

// Without a single sysop name the name index is its header alone, and the program opens it.
TEST_F(NodelistCompiler, NoNamesWriteAnEmptyNameIndex) {
  // Three ways to have no name: an empty field, underscores alone and a single space. The nodes
  // are still taken and found by number; they just get no name key.
  ASSERT_TRUE(Compile("Zone,2,Z,E,,1,9600\r\nHost,5,H,T,___,1,9600\r\n,1,N,T, ,1,9600\r\n")) << result.error;
  EXPECT_EQ(result.nodes, 3);
  const std::string names = s.ReadFile("Nodelist.k2");
  // Exactly one record of 739 bytes, the header.
  EXPECT_EQ(names.size(), 16u * 46 + 3);
  EXPECT_EQ(WordAt(names, 4), 0);  // no root page
  EXPECT_TRUE(IndexByLayout(names, 41).empty());
  EXPECT_EQ(IndexByLayout(s.ReadFile("Nodelist.k1"), 10).size(), 3u);
  OpenWithProgram();
  EXPECT_TRUE(ProgramWalk(state.nodelist.NameIndex).empty());
}

// Without a net there is no address to give the first node. The Host line that follows supplies
// one, even though no zone was ever named.
TEST_F(NodelistCompiler, NodeBeforeAnyNetIsSkipped) {
  ASSERT_TRUE(Compile(",1,Orphan,Town,Olga,1,9600\r\nHost,5,H,T,Hal,1,9600\r\n"));
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_NE(result.messages[0].find("NL.TXT:1: node entry before any Zone, Region or Host line"), std::string::npos);
  EXPECT_EQ(result.nodes, 1);  // a net segment without a Zone line is taken as it is
}

// count is the number of lines below the Zone line, so the list holds count + 1 nodes. A net takes
// its Host line and up to 30000 nodes, then the next one begins, which keeps the node numbers
// within 16 bits.
std::string NodesInOneNet(int count) {
  std::string text = "Zone,1,Z,E,Zed,1,9600\n";
  for (int net = 0; count > 0; ++net) {
    text += "Host," + std::to_string(100 + net) + ",H,T,Host_" + std::to_string(net) + ",1,9600\n";
    --count;
    for (int node = 1; node <= 30000 && count > 0; ++node, --count)
      text += "," + std::to_string(node) + ",S" + std::to_string(node) + ",T,Sysop_" + std::to_string(node) + ",1,9600\n";
  }
  return text;
}

// Record numbers are signed 16-bit: 32767 nodes (records 1..32767) fit, one more does not.
TEST_F(NodelistCompiler, RecordNumbersEndAt32767) {
  ASSERT_TRUE(Compile(NodesInOneNet(32766))) << result.error;  // plus the Zone line
  EXPECT_EQ(result.nodes, 32767);
  OpenWithProgram();
  // Of the 32766 lines net 100 takes 30001, leaving 2765 for net 101: its Host line and nodes 1 to
  // 2764.
  EXPECT_EQ(SystemName(101, 2764), "S2764");  // the last record
  // The header counts as a record too. That makes 32768, more than a signed 16-bit value holds, so
  // this field has to be wider than the count stored in the file.
  EXPECT_EQ(state.nodelist.NodelistData.recordCount, 32768);
  CloseKeyedData(state, state.nodelist.NodelistData);
  CloseKeyIndex(state, state.nodelist.NumberIndex);
  CloseKeyIndex(state, state.nodelist.NameIndex);

  const std::string before = s.ReadFile("Nodelist.dat");
  // One line more would need record 32768, which no 16-bit data reference can name, so the whole
  // compile is refused instead of dropping the last node.
  EXPECT_FALSE(Compile(NodesInOneNet(32767)));
  EXPECT_NE(result.error.find("32768 nodes need data records up to 32768"), std::string::npos) << result.error;
  EXPECT_EQ(s.ReadFile("Nodelist.dat"), before);  // the files in place are kept
}

// Takes in subdirectories as well as files. A set makes the comparison independent of the order in
// which the directory is read.
std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

TEST_F(NodelistCompiler, WritesOnlyTheThreeFilesAndFailuresChangeNothing) {
  ASSERT_TRUE(Compile(kNodelist));
  const std::set<std::string> written{"NL.TXT", "Nodelist.dat", "Nodelist.k1", "Nodelist.k2"};
  EXPECT_EQ(FilesIn(s.dir), written);  // no temporaries left behind
  // The header and ten node records.
  EXPECT_EQ(s.ReadFile("Nodelist.dat").size(), 105u * 11);
  const std::string before = s.ReadFile("Nodelist.k2");
  s.MakeDir("adir");
  s.WriteFile("empty.txt", ";A only a comment\r\n");

  struct Failure {
    const char* nodelist;
    const char* output;
    int zone;
    const char* error;
  };
  // The errors cover each stage: an output directory that doesn't exist, a nodelist that is
  // missing or is a directory, and lists from which no node is taken. An empty output string means
  // the scenario's directory, where the good files lie, so these cases would show any damage to
  // them.
  const Failure failures[] = {
      {"NL.TXT", "missing", 0, "missing/Nodelist.dat: cannot be created"},
      {"none.txt", "", 0, "none.txt: cannot be read"},
      {"adir", "", 0, "adir: cannot be read"},
      {"empty.txt", "", 0, "empty.txt: no node entries; nothing written"},
      {"NL.TXT", "", 7, "NL.TXT: no node entries of zone 7; nothing written"},
  };
  for (const Failure& failure : failures) {
    CompileOptions options;
    options.nodelistFile = s.dir + "/" + failure.nodelist;
    options.outputDirectory = s.dir + "/" + failure.output;
    options.zone = failure.zone;
    EXPECT_FALSE(CompileNodelist(options, result)) << failure.error;
    EXPECT_NE(result.error.find(failure.error), std::string::npos) << result.error;
  }
  // Beyond the first compile's files, just the two entries made by this test may exist. A
  // temporary left by a failed run would be one too many.
  std::set<std::string> after = written;
  after.insert({"adir", "empty.txt"});
  EXPECT_EQ(FilesIn(s.dir), after);
  EXPECT_EQ(s.ReadFile("Nodelist.k2"), before);
}

TEST(NodelistCompilerArguments, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    const char* error;
  };
  const Case cases[] = {
      {{"NL.TXT", "--points", "P.TXT", "--zone", "2", "--output", "out"}, true, ""},
      {{}, false, "no nodelist given"},
      {{"NL.TXT", "--zone"}, false, "--zone needs a value"},
      {{"NL.TXT", "--zone", "two"}, false, "--zone needs a zone number from 1 to 32767, not \"two\""},
      {{"NL.TXT", "--zone", "0"}, false, "--zone needs a zone number from 1 to 32767, not \"0\""},
      {{"NL.TXT", "--fast"}, false, "unknown option --fast"},
      {{"A.TXT", "B.TXT"}, false, "more than one nodelist given (A.TXT, B.TXT)"},
  };
  for (const Case& c : cases) {
    CompileOptions options;
    // Starts as true to show that the parser clears it, also when it returns an error.
    bool help = true;
    std::string error;
    EXPECT_EQ(ParseCompilerArguments(c.args, options, help, error), c.ok) << c.error;
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(help);
    // The options are compared only after success; what a failed parse leaves in them is not laid
    // down here.
    if (c.ok) {
      EXPECT_EQ(options.nodelistFile, "NL.TXT");
      EXPECT_EQ(options.pointsFile, "P.TXT");
      EXPECT_EQ(options.zone, 2);
      EXPECT_EQ(options.outputDirectory, "out");
    }
  }
  CompileOptions options;
  bool help = false;
  std::string error;
  // Asking for help succeeds without a nodelist, though an empty command line is an error.
  EXPECT_TRUE(ParseCompilerArguments({"--help"}, options, help, error));
  EXPECT_TRUE(help);
}

}  // namespace
