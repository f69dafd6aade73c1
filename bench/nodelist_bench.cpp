// Nodelist: compiling a 20,000-node list with 5,000 points, and lookups on it by number and by
// name, with the page pool warm (kept between lookups) and cold (emptied before each lookup).
// The baseline does the same number of plain record reads as a cold lookup, without the index.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "nodelist/index_format.h"
#include "nodelist/keyed_index.h"
#include "nodelist_compiler.h"
#include "platform/headless.h"

namespace {

constexpr int kNodes = 20000;
constexpr int kPoints = 5000;
constexpr int kLookups = 1000;

struct Sample {
  ScratchDirectory scratch{"nodelist-bench"};
  std::string dir = scratch.path;
  SampleNodelist list = WriteSampleNodelist(dir, kNodes, kPoints);
  const std::vector<std::pair<int16_t, int16_t>>& addresses = list.addresses;
  const std::vector<std::string>& names = list.sysops;  // as typed, for the name lookups

  CompileOptions Options(const std::string& output) const {
    CompileOptions options;
    options.nodelistFile = dir + "NODELIST.TXT";
    options.pointsFile = dir + "POINTS.TXT";
    options.outputDirectory = output;
    return options;
  }
};

const Sample& TheSample() {
  static const Sample sample;
  return sample;
}

// The program's side: the three files compiled once and opened as start-up opens them.
struct Opened {
  Host host;
  HeadlessBackend backend;
  std::unique_ptr<State> state = std::make_unique<State>();
  Opened() {
    const Sample& sample = TheSample();
    CompileResult result;
    if (!CompileNodelist(sample.Options(sample.dir), result)) std::abort();
    AttachHeadless(host, backend);
    state->host = &host;
    NodelistState& nodelist = state->nodelist;
    OpenKeyedData(*state, nodelist.NodelistData, sample.dir + "Nodelist.dat", kNodeRecordSize);
    ResetPagePool(*state);
    OpenKeyIndex(*state, nodelist.NumberIndex, sample.dir + "Nodelist.k1", kNumberKeyLength, 0);
    OpenKeyIndex(*state, nodelist.NameIndex, sample.dir + "Nodelist.k2", kNameKeyLength, 1);
    if (!nodelist.IndexStatusOK) std::abort();
  }
};

Opened& TheFiles() {
  static Opened opened;
  return opened;
}

void BM_CompileNodelist(benchmark::State& state) {
  const Sample& sample = TheSample();
  const std::string output = sample.dir + "out";
  std::filesystem::create_directories(output);
  for (auto _ : state) {
    CompileResult result;
    if (!CompileNodelist(sample.Options(output), result)) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result.nodes);
  }
  state.counters["entries"] = kNodes + kPoints;
}
BENCHMARK(BM_CompileNodelist)->Unit(benchmark::kMillisecond);

// The compiler as a user runs it, a whole process, against the nodelist indexer of the tosser
// people already run (crashlist, Debian package crashmail) on the same two lists. crashlist reads
// the lists named in its cmnodelist.prefs from its directory and writes one index file.
void BM_CompileNodelistProgram(benchmark::State& state) {
  const Sample& sample = TheSample();
  const std::string output = sample.dir + "program-out";
  std::filesystem::create_directories(output);
  const std::vector<std::string> argv = {BuildDirectory() + "korvane-nodelist", sample.dir + "NODELIST.TXT",
                                         "--points", sample.dir + "POINTS.TXT", "--output", output};
  for (auto _ : state) {
    if (RunProgram(argv, sample.dir) != 0) return state.SkipWithError("korvane-nodelist failed");
  }
  state.counters["entries"] = kNodes + kPoints;
}
BENCHMARK(BM_CompileNodelistProgram)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CrashlistBaseline(benchmark::State& state) {
  const Sample& sample = TheSample();
  const std::string dir = sample.dir + "crashlist/";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(sample.dir + "NODELIST.TXT", dir + "NODELIST.001",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(sample.dir + "POINTS.TXT", dir + "POINTS.001",
                             std::filesystem::copy_options::overwrite_existing);
  WriteWholeFile(dir + "cmnodelist.prefs", "NODELIST\nPOINTS\n");
  for (auto _ : state) {
    if (RunProgram({"crashlist", dir}, dir) != 0)
      return state.SkipWithError("crashlist did not run: install the Debian package crashmail");
  }
  state.counters["entries"] = kNodes + kPoints;
}
BENCHMARK(BM_CrashlistBaseline)->UseRealTime()->Unit(benchmark::kMillisecond);

// kLookups searches per iteration, each followed by the data record read; `search` takes a
// random source and returns the record found.
template <typename Search>
void Lookups(benchmark::State& state, bool cold, Search search) {
  State& program = *TheFiles().state;
  std::mt19937 random(2);
  uint8_t record[kNodeRecordSize];
  const long long readsBefore = program.nodelist.pool.pagesRead;
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) {
      if (cold) ResetPagePool(program);
      ReadDataRecord(program, program.nodelist.NodelistData, search(program, random), record);
      benchmark::DoNotOptimize(record[kNodeSystemOffset]);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
  state.counters["pages/lookup"] =
      static_cast<double>(program.nodelist.pool.pagesRead - readsBefore) / (state.iterations() * kLookups);
}

// ShowNodeName: the exact net/node in the number index.
int16_t FindNumber(State& program, std::mt19937& random) {
  const auto& addresses = TheSample().addresses;
  const auto& address = addresses[random() % addresses.size()];
  std::string key = NumberKey(address.first, address.second);
  int16_t ref = 0;
  IndexFindExact(program, program.nodelist.NumberIndex, ref, key);
  return ref;
}

// The first step of LookupAddressee: the nearest entry of a typed name in the name index.
int16_t FindName(State& program, std::mt19937& random) {
  const auto& names = TheSample().names;
  std::string key = names[random() % names.size()];
  for (char& ch : key) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  key = (key + std::string(35, ' ')).substr(0, kNameKeyLength);
  int16_t ref = 0;
  IndexFindAtLeast(program, program.nodelist.NameIndex, ref, key);
  return ref;
}

void BM_FindExactByNumberWarm(benchmark::State& state) { Lookups(state, false, FindNumber); }
void BM_FindExactByNumberCold(benchmark::State& state) { Lookups(state, true, FindNumber); }
void BM_FindAtLeastByNameWarm(benchmark::State& state) { Lookups(state, false, FindName); }
void BM_FindAtLeastByNameCold(benchmark::State& state) { Lookups(state, true, FindName); }
BENCHMARK(BM_FindExactByNumberWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindExactByNumberCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindAtLeastByNameWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindAtLeastByNameCold)->Unit(benchmark::kMicrosecond);

// Baseline: per lookup, as many plain reads of one page as a cold number lookup makes (one per
// level and one data record), at random offsets of the same files.
void BM_PlainReadsOfAColdLookup(benchmark::State& state) {
  Opened& files = TheFiles();
  State& program = *files.state;
  KeyIndexFile& index = program.nodelist.NumberIndex;
  std::string key;
  int16_t ref = 0;
  index.pathDepth = 0;
  IndexNext(program, index, ref, key);
  const int levels = index.pathDepth;
  const int indexFd = open((TheSample().dir + "Nodelist.k1").c_str(), O_RDONLY);
  const int dataFd = open((TheSample().dir + "Nodelist.dat").c_str(), O_RDONLY);
  const long long pages = index.records.recordCount;
  const long long records = program.nodelist.NodelistData.recordCount;
  std::mt19937 random(4);
  std::vector<uint8_t> buffer(IndexPageSize(kNumberKeyLength));
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) {
      for (int level = 0; level < levels; ++level) {
        const long long page = 1 + random() % (pages - 1);
        benchmark::DoNotOptimize(pread(indexFd, buffer.data(), buffer.size(), page * buffer.size()));
      }
      const long long record = 1 + random() % (records - 1);
      benchmark::DoNotOptimize(pread(dataFd, buffer.data(), kNodeRecordSize, record * kNodeRecordSize));
    }
  }
  close(indexFd);
  close(dataFd);
  state.SetItemsProcessed(state.iterations() * kLookups);
  state.counters["reads/lookup"] = levels + 1;
}
BENCHMARK(BM_PlainReadsOfAColdLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
