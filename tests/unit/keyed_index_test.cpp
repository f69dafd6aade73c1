/*
 * Checks searching, stepping, page buffering and fault reporting for keyed index files, and the
 * reading of fixed-size data records. A typical test makes entries, has them sorted and turned
 * into file bytes, writes those through the scenario, resets the page pool and opens the index.
 * Lookups go through small wrappers that fold the shared IndexStatusOK flag into their result. An
 * open index keeps a position between calls, so a walk goes on from where the last search left it
 * and the order of calls within a test matters. The damage tests spoil a sound image, read it, and
 * expect a fault kept in the state until ReportKeyedFileFault puts it on the screen and ends with
 * code 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "case_name.h"
#include "index_writer.h"
#include "console/console.h"
#include "nodelist/index_format.h"
#include "nodelist/keyed_index.h"
#include "scenario/harness.h"

namespace {

// Zero padding to five digits makes text order agree with numeric order: K00098 sorts before
// K00100, which unpadded numbers would not do.
std::string NumberedKey(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "K%05d", number);
  return text;
}
// The keys of the test indexes are even, so an odd key falls just after key i.
std::string EvenKey(int i) { return NumberedKey(2 * i); }
std::string OddKey(int i) { return NumberedKey(2 * i + 1); }

// Entry i carries reference i + 1, so references start at 1: K00032 is entry 16 and has reference
// 17. The expected references in the tests below follow from this.
std::vector<IndexEntry> EvenEntries(int count) {
  std::vector<IndexEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({EvenKey(i), static_cast<int16_t>(i + 1)});
  return entries;
}

struct Step {
  std::string key;
  int16_t ref;
  bool operator==(const Step&) const = default;
};
// Lets a failed expectation print a step readably, as K00032#17.
std::ostream& operator<<(std::ostream& out, const Step& step) {
  return out << step.key << "#" << step.ref;
}

struct KeyedIndexTest : ::testing::Test {
  Scenario s;
  State& state = *s.state;
  std::deque<KeyIndexFile> indexes;  // closed when the test ends

  // Runs while the scenario and its state still exist. It also closes indexes that a test has
  // closed already or that never opened, so CloseKeyIndex has to accept those.
  ~KeyedIndexTest() override {
    for (KeyIndexFile& index : indexes) CloseKeyIndex(state, index);
  }
  // A deque keeps references to its elements valid when another is added at the end, so a test can
  // hold several indexes at once; a vector could move them.
  KeyIndexFile& NewIndex() { return indexes.emplace_back(); }

  // Takes the entries by value: sorting changes only this copy, and the caller may pass them in
  // any order.
  std::vector<uint8_t> Image(int keyLength, std::vector<IndexEntry> entries) {
    SortIndexEntries(entries);
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(BuildIndexImage(keyLength, entries, image, error)) << error;
    return image;
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    s.WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }
  // The ASSERT leaves only this helper when opening fails; the calling test is marked failed but
  // runs on.
  void Open(KeyIndexFile& index, const std::string& name, int keyLength, bool duplicates) {
    OpenKeyIndex(state, index, name, keyLength, duplicates ? 1 : 0);
    ASSERT_TRUE(state.nodelist.IndexStatusOK) << name;
  }
  void OpenBuilt(KeyIndexFile& index, const std::string& name, int keyLength, bool duplicates,
                 const std::vector<IndexEntry>& entries) {
    Write(name, Image(keyLength, entries));
    Open(index, name, keyLength, duplicates);
  }

  // Collects steps from the index's current position, not from its start: after a successful
  // search the first step is the neighbour of the entry found. With no position, a forward walk
  // begins at the first key and a backward walk at the last. Running off the end clears the
  // position, so two walks in a row each cover the whole index. The guard bounds the loop should a
  // damaged index never report an end.
  std::vector<Step> Walk(KeyIndexFile& index, bool forward) {
    std::vector<Step> steps;
    for (size_t guard = 0; guard < 100000; ++guard) {
      int16_t ref = 0;
      std::string key;
      if (forward) IndexNext(state, index, ref, key);
      else IndexPrevious(state, index, ref, key);
      if (!state.nodelist.IndexStatusOK) break;
      steps.push_back({key, ref});
    }
    return steps;
  }
  // The search overwrites its key argument with the key found, so the by-value parameter doubles
  // as the result and the caller's string stays as it was.
  Step FindAtLeast(KeyIndexFile& index, std::string key) {
    int16_t ref = 0;
    IndexFindAtLeast(state, index, ref, key);
    return state.nodelist.IndexStatusOK ? Step{key, ref} : Step{"<none>", 0};
  }
  // Returns -1 for a key that is not found, which cannot be mistaken for a hit because the
  // references stored by these tests are positive.
  int16_t FindExact(KeyIndexFile& index, std::string key) {
    int16_t ref = 0;
    IndexFindExact(state, index, ref, key);
    return state.nodelist.IndexStatusOK ? ref : int16_t{-1};
  }
};

class RoundTrip : public KeyedIndexTest, public ::testing::WithParamInterface<int> {};

// 16 and 17 keys: one leaf and the first split; 288: a full two-level tree; 5000: four levels and
// far more pages than the pool holds.
TEST_P(RoundTrip, EveryKeyFoundAndWalkedInOrderBothWays) {
  const int count = GetParam();
  const std::vector<IndexEntry> entries = EvenEntries(count);
  KeyIndexFile& index = NewIndex();
  ResetPagePool(state);
  OpenBuilt(index, "round.k1", 10, false, entries);

  for (const IndexEntry& entry : entries) EXPECT_EQ(FindExact(index, entry.key), entry.dataRef) << entry.key;
  // Each odd key lies between two stored keys: with 16 entries, K00001 must lead to K00002 with
  // reference 2, while K00031 lies above the last key, K00030, and finds nothing. That last
  // failure matters for the walk below.
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(FindExact(index, OddKey(i)), -1) << OddKey(i);
    const Step next = i + 1 < count ? Step{EvenKey(i + 1), int16_t(i + 2)} : Step{"<none>", 0};
    EXPECT_EQ(FindAtLeast(index, OddKey(i)), next);
  }

  std::vector<Step> expected;
  for (const IndexEntry& entry : entries) expected.push_back({entry.key, entry.dataRef});
  EXPECT_EQ(Walk(index, true), expected);  // the failed search above the last key left no position
  // The forward walk ended past the last key and so left no position; the backward walk therefore
  // starts at the last key and must give the exact reverse.
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(Walk(index, false), expected);
}
INSTANTIATE_TEST_SUITE_P(KeyedIndex, RoundTrip, ::testing::Values(1, 16, 17, 288, 5000),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Keys"; });

// An index without entries has root page 0. Searches and walks must then fail through the status
// alone, even for the empty key, which is below every possible key.
TEST_F(KeyedIndexTest, EmptyIndexFindsNothing) {
  KeyIndexFile& index = NewIndex();
  ResetPagePool(state);
  OpenBuilt(index, "empty.k1", 10, false, {});
  EXPECT_EQ(index.RootPage, 0);
  EXPECT_EQ(FindExact(index, "K00000"), -1);
  EXPECT_EQ(FindAtLeast(index, ""), (Step{"<none>", 0}));
  EXPECT_TRUE(Walk(index, true).empty());
  EXPECT_TRUE(Walk(index, false).empty());
}

TEST_F(KeyedIndexTest, SearchesBetweenAndBeyondTheKeysAndStepsFromThere) {
  KeyIndexFile& index = NewIndex();
  ResetPagePool(state);
  OpenBuilt(index, "small.k1", 10, false, EvenEntries(40));
  int16_t ref = 0;

  // K00031 is not stored; the next key up is K00032, entry 16, hence reference 17.
  std::string between = "K00031";
  IndexFindAtLeast(state, index, ref, between);
  EXPECT_TRUE(state.nodelist.IndexStatusOK);
  EXPECT_EQ(between, "K00032");  // the caller's key becomes the one found
  EXPECT_EQ(ref, 17);

  std::string exact = "K00032";
  ref = 0;
  IndexFindAtLeast(state, index, ref, exact);
  EXPECT_EQ(exact, "K00032");
  EXPECT_EQ(ref, 17);

  // "L" sorts above every key starting with K. The failed search leaves no position, so the next
  // step starts at the first key, and after a second failed search a step back starts at the last:
  // entry 39, K00078, reference 40.
  std::string above = "L";
  IndexFindAtLeast(state, index, ref, above);
  EXPECT_FALSE(state.nodelist.IndexStatusOK);
  std::string key;
  IndexNext(state, index, ref, key);
  EXPECT_EQ((Step{key, ref}), (Step{"K00000", 1}));
  IndexFindAtLeast(state, index, ref, above);
  IndexPrevious(state, index, ref, key);
  EXPECT_EQ((Step{key, ref}), (Step{"K00078", 40}));

  EXPECT_EQ(FindAtLeast(index, ""), (Step{"K00000", 1}));  // below every key

  // Past the last key the position is cleared: the next step starts again at the first.
  FindAtLeast(index, "K00078");
  // The position is on the last key, so the first step fails at once and the walk is empty.
  EXPECT_TRUE(Walk(index, true).empty());
  IndexNext(state, index, ref, key);
  EXPECT_EQ(key, "K00000");
}

TEST_F(KeyedIndexTest, LongSearchKeyIsCutToTheKeyLengthInTheCallersVariable) {
  KeyIndexFile& index = NewIndex();
  ResetPagePool(state);
  // With a key length of 6 the search text is cut to "K00010", entry 5, so the exact search
  // succeeds with reference 6 and the caller's string is left shortened.
  OpenBuilt(index, "cut.k1", 6, false, EvenEntries(20));
  std::string key = "K00010 and more";
  int16_t ref = 0;
  IndexFindExact(state, index, ref, key);
  EXPECT_TRUE(state.nodelist.IndexStatusOK);
  EXPECT_EQ(key, "K00010");
  EXPECT_EQ(ref, 6);
}

TEST_F(KeyedIndexTest, EqualKeysComeByAscendingDataReference) {
  KeyIndexFile& index = NewIndex();
  ResetPagePool(state);
  OpenBuilt(index, "dups.k2", 41, true, {{"ALPHA", 1}, {"DUP", 7}, {"DUP", 3}, {"DUP", 9}, {"OMEGA", 2}});
  // The three DUP entries are given as 7, 3, 9, but an exact search must land on the lowest
  // reference, 3. The walk then goes on with 7 and 9 before OMEGA, which shows that the position
  // is on the first of the equal entries.
  EXPECT_EQ(FindExact(index, "DUP"), 3);
  EXPECT_EQ(Walk(index, true), (std::vector<Step>{{"DUP", 7}, {"DUP", 9}, {"OMEGA", 2}}));
  EXPECT_EQ(FindAtLeast(index, "DUP"), (Step{"DUP", 3}));
  EXPECT_EQ(FindExact(index, "DUO"), -1);
  EXPECT_EQ(FindExact(index, "ZULU"), -1);
}

// A run of equal keys longer than a page spreads over several pages and levels.
TEST_F(KeyedIndexTest, LongRunOfEqualKeysAcrossPages) {
  std::vector<IndexEntry> entries = EvenEntries(100);
  std::vector<int16_t> refs;
  for (int16_t ref = 200; ref < 260; ++ref) refs.push_back(ref);
  // The fixed seed gives the same shuffled order on every run, so the order of the result cannot
  // come from the order of the input.
  std::shuffle(refs.begin(), refs.end(), std::mt19937(5));
  for (int16_t ref : refs) entries.push_back({"K00100", ref});  // equal to EvenKey(50)
  KeyIndexFile& index = NewIndex();
  ResetPagePool(state);
  OpenBuilt(index, "run.k2", 10, true, entries);

  EXPECT_EQ(FindExact(index, "K00100"), 51);  // the key's own entry has the lowest reference
  // The search stands on reference 51, so the walk starts with the 60 added entries, 200 to 259 in
  // ascending order, and only then reaches K00102.
  std::vector<Step> rest = Walk(index, true);
  ASSERT_GE(rest.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(rest[i], (Step{"K00100", int16_t(200 + i)})) << i;
  EXPECT_EQ(rest[60].key, "K00102");
}

// 288 keys: a root over 17 leaves of 16 keys. The root is used by every search, so least recently
// used keeps it while the leaves come and go.
TEST_F(KeyedIndexTest, PagePoolReusesTheLeastRecentlyUsedBuffer) {
  KeyIndexFile& index = NewIndex();
  ResetPagePool(state);
  OpenBuilt(index, "pool.k1", 10, false, EvenEntries(288));
  // A reference, so each check below sees the counter's current value.
  const long long& reads = state.nodelist.pool.pagesRead;
  // A leaf's 16 keys are followed by one key held in the root, hence the step of 17: leaf 0 has
  // entries 0 to 15, the root entry 16, and leaf 1 starts at entry 17.
  auto leafKey = [](int leaf) { return EvenKey(leaf * 17); };  // first key of each leaf

  // Leaves 0 to 10 and the root make twelve reads. The root and leaves 2 to 10 are then the ones
  // still buffered, so leaves 10 and 2 cost no read, while leaves 0 and 1 must each be read again.
  for (int leaf = 0; leaf < 11; ++leaf) FindExact(index, leafKey(leaf));
  EXPECT_EQ(reads, 12);  // the root and eleven leaves
  FindExact(index, leafKey(10));
  FindExact(index, leafKey(2));
  EXPECT_EQ(reads, 12);  // the root and the nine latest leaves stay
  FindExact(index, leafKey(0));
  EXPECT_EQ(reads, 13);  // the first leaf was the least recently used
  FindExact(index, leafKey(1));
  EXPECT_EQ(reads, 14);
}

// Both files hold 288 keys of the same length and so have the same page layout. A buffer must be
// matched by file as well as by page number: the third lookup asks the first index for a key that
// only the second one holds, just after the second was read.
TEST_F(KeyedIndexTest, TwoIndexesWithTheSamePageNumbersAlternate) {
  std::vector<IndexEntry> other;
  for (int i = 0; i < 288; ++i) other.push_back({OddKey(i), static_cast<int16_t>(1000 + i)});
  KeyIndexFile& first = NewIndex();
  KeyIndexFile& second = NewIndex();
  ResetPagePool(state);
  OpenBuilt(first, "first.k1", 10, false, EvenEntries(288));
  OpenBuilt(second, "second.k1", 10, false, other);
  for (int i = 0; i < 288; i += 7) {
    EXPECT_EQ(FindExact(first, EvenKey(i)), i + 1);
    EXPECT_EQ(FindExact(second, OddKey(i)), 1000 + i);
    EXPECT_EQ(FindExact(first, OddKey(i)), -1);
  }
}

TEST_F(KeyedIndexTest, MissingFilesOnlyClearTheStatus) {
  KeyIndexFile& index = NewIndex();
  KeyedDataFile data;
  OpenKeyIndex(state, index, "absent.k1", 10, 0);
  EXPECT_FALSE(state.nodelist.IndexStatusOK);
  // Set back to true so that the next check sees the result of OpenKeyedData and not the failure
  // left by the index.
  state.nodelist.IndexStatusOK = true;
  OpenKeyedData(state, data, "absent.dat", 105);
  EXPECT_FALSE(state.nodelist.IndexStatusOK);
  EXPECT_EQ(s.ScreenText().find_first_not_of('\n'), std::string::npos);  // nothing written
}

TEST_F(KeyedIndexTest, ReadsDataRecords) {
  std::string bytes(3 * 20, '\0');
  // Records are counted from 0, so with 20 bytes each, record 2 covers bytes 40 to 59. The marks
  // at both ends show that the read starts and stops in the right place.
  bytes[40] = 'x';
  bytes[59] = 'y';
  s.WriteFile("three.dat", bytes);
  KeyedDataFile data;
  OpenKeyedData(state, data, "three.dat", 20);
  ASSERT_TRUE(state.nodelist.IndexStatusOK);
  EXPECT_EQ(data.recordCount, 3);
  uint8_t record[20] = {};
  ReadDataRecord(state, data, 2, record);
  EXPECT_EQ(record[0], 'x');
  EXPECT_EQ(record[19], 'y');
  CloseKeyedData(state, data);
}

// --- damaged files -------------------------------------------------------------------------

// 40 keys: leaves on pages 1, 2 and 3 and the root (two items) on page 4.
constexpr int kSmallRoot = 4;

// Each page holds a single key and only a left link, so the tree is as deep as it has pages, with
// the root on page 1. Keys fall with depth: in a chain of 5, page 1 has EvenKey(4) and page 5 has
// EvenKey(0), each with its page number as reference.
std::vector<uint8_t> Chain(int levels) {  // page i's left page is page i + 1
  std::vector<uint8_t> image = HeaderRecord(IndexPageSize(10), 1, static_cast<int16_t>(levels + 1));
  for (int page = 1; page <= levels; ++page)
    AppendPage(image, 10, PageImage{static_cast<int16_t>(page < levels ? page + 1 : 0),
                                    {{static_cast<int16_t>(page), 0, EvenKey(levels - page)}}});
  return image;
}

// One way to spoil an image, with the error code and record number the report must then show.
struct Damage {
  const char* what;
  void (*apply)(std::vector<uint8_t>& image);
  int code;
  int record;
};

// The header fills page 0, so page n starts at n times the page size. Within a page, byte 0 is the
// item count and the word at 1 the left page link; within an item, the word at 2 is its page link
// and byte 4 the key length.
uint8_t* PageAt(std::vector<uint8_t>& image, int page) { return &image[page * IndexPageSize(10)]; }

// With code 0x99 the record is the page that could not be read: 99, -5, or 0 for the header. With
// 0x0D it is the page whose contents are wrong, so a bad link is charged to the page that holds
// it: the sixth level is reported as record 5, the page pointing to page 6.
const Damage kDamages[] = {
    {"root page past the end", [](std::vector<uint8_t>& image) { PutWord(&image[kHeaderRootPage], 99); }, 0x99, 99},
    {"negative page number", [](std::vector<uint8_t>& image) { PutWord(PageAt(image, kSmallRoot) + 1, -5); }, 0x99, -5},
    {"item count above 16", [](std::vector<uint8_t>& image) { PageAt(image, kSmallRoot)[0] = 17; }, 0x0D, kSmallRoot},
    {"key longer than L", [](std::vector<uint8_t>& image) { PageAt(image, 1)[IndexItemOffset(10, 1) + 4] = 11; }, 0x0D, 1},
    {"page refers back to the root", [](std::vector<uint8_t>& image) { PutWord(PageAt(image, 1) + 1, kSmallRoot); }, 0x0D, 1},
    {"page refers to itself", [](std::vector<uint8_t>& image) { PutWord(PageAt(image, 3) + IndexItemOffset(10, 12) + 2, 3); }, 0x0D, 3},
    {"a sixth level", [](std::vector<uint8_t>& image) { image = Chain(6); }, 0x0D, 5},
    {"header shorter than a page", [](std::vector<uint8_t>& image) { image.resize(100); }, 0x99, 0},
};

class DamagedIndex : public KeyedIndexTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedIndex, StopsWithTheFaultForItsReport) {
  const Damage& damage = GetParam();
  std::vector<uint8_t> image = Image(10, EvenEntries(40));
  // The damages write at fixed pages, so a different layout from the index writer would spoil the
  // wrong place; this stops the test before that.
  ASSERT_EQ(GetWord(&image[kHeaderRootPage]), kSmallRoot);
  damage.apply(image);
  Write("bad.k1", image);
  KeyIndexFile& index = NewIndex();
  ResetPagePool(state);
  // A short header can fail at opening, other damage only once a walk reaches the page. Nothing is
  // checked between the calls, so after both walks the fault must still be the one listed.
  OpenKeyIndex(state, index, "bad.k1", 10, 0);
  Walk(index, true);
  Walk(index, false);
  ASSERT_TRUE(KeyedFileFailed(state)) << damage.what;
  EXPECT_EQ(s.Run(ReportKeyedFileFault), 1) << damage.what;
  EXPECT_EQ(s.RowTrimmed(1), "");
  // The code is shown in decimal: 0x99 appears as 153 and 0x0D as 13.
  EXPECT_EQ(s.RowTrimmed(2), "Keyed file I/O error " + std::to_string(damage.code)) << damage.what;
  EXPECT_EQ(s.RowTrimmed(3), "File bad.k1 Record " + std::to_string(damage.record)) << damage.what;
  EXPECT_EQ(s.RowTrimmed(4), "Program aborted");
}
INSTANTIATE_TEST_SUITE_P(KeyedIndex, DamagedIndex, ::testing::ValuesIn(kDamages), NameFromWhat());

// The deepest chain accepted, one level short of the "a sixth level" damage. EvenKey(0) sits on
// the lowest page, so finding its reference 5 means that all five levels were passed.
TEST_F(KeyedIndexTest, ChainOfFiveLevelsIsStillRead) {
  Write("deep.k1", Chain(5));
  KeyIndexFile& index = NewIndex();
  ResetPagePool(state);
  Open(index, "deep.k1", 10, false);
  EXPECT_EQ(Walk(index, true).size(), 5u);
  EXPECT_EQ(FindExact(index, EvenKey(0)), 5);
}

// Three records are numbered 0 to 2, so record 3 is the first one past the end. The file is closed
// before the report, which must still be able to name it.
TEST_F(KeyedIndexTest, DataRecordPastTheEndIsAFault) {
  s.WriteFile("short.dat", std::string(3 * 20, '\0'));
  KeyedDataFile data;
  OpenKeyedData(state, data, "short.dat", 20);
  uint8_t record[20];
  EXPECT_FALSE(ReadDataRecord(state, data, 3, record));
  CloseKeyedData(state, data);
  EXPECT_EQ(s.Run(ReportKeyedFileFault), 1);
  EXPECT_EQ(s.RowTrimmed(2), "Keyed file I/O error 153");
  EXPECT_EQ(s.RowTrimmed(3), "File short.dat Record 3");
}

// Random bytes anywhere in a sound file: every walk either finishes or stops at a fault with its
// report (run under the sanitizers, this is where out-of-bounds reads would show).
TEST_F(KeyedIndexTest, RandomDamageNeverCrashes) {
  const std::vector<uint8_t> sound = Image(10, EvenEntries(300));
  // A fixed seed makes a failing trial repeatable under the number shown in its message.
  std::mt19937 random(11);
  for (int trial = 0; trial < 300; ++trial) {
    // Clears the report of an earlier trial, which would otherwise satisfy the search for "Program
    // aborted" below.
    ConsoleClearScreen(state);
    std::vector<uint8_t> image = sound;
    // Up to four bytes change per trial. A hit may land in unused space or write the value already
    // there, so a trial without a fault is also a valid outcome.
    for (int hit = 0; hit < 4; ++hit)
      image[random() % image.size()] = static_cast<uint8_t>(random());
    Write("noise.k1", image);
    KeyIndexFile& index = NewIndex();
    const int code = s.Run([&](State&) {
      ResetPagePool(state);
      OpenKeyIndex(state, index, "noise.k1", 10, 0);
      Walk(index, true);
      Walk(index, false);
      FindAtLeast(index, EvenKey(static_cast<int>(random() % 300)));
    });
    // Closed before the checks and before the next trial writes a file of the same name.
    CloseKeyIndex(state, index);
    // -1 means the calls returned normally. Damage must only be recorded while reading; ending the
    // program with code 1 is left to ReportKeyedFileFault.
    ASSERT_EQ(code, -1) << "trial " << trial;
    if (KeyedFileFailed(state)) {
      ASSERT_EQ(s.Run(ReportKeyedFileFault), 1) << "trial " << trial;
      ASSERT_NE(s.ScreenText().find("Program aborted"), std::string::npos) << "trial " << trial;
      // Without this reset the fault would carry over and the next trial would be judged by it.
      state.nodelist.fault = KeyedFileFault{};
    }
  }
}

}  // namespace
