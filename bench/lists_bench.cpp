// Finding mail: the counts of the area list, set beside listing the same directories, and the
// headers of a long area read once for the message list.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "msgbase/area_counts.h"
#include "msgbase/area_headers.h"
#include "platform/headless.h"
#include "scenario/msg_fixture.h"

namespace {

// `areas` directories of `messages` message files each, with LASTREAD in the middle.
struct BenchAreas {
  ScratchDirectory scratch{"lists-bench"};
  std::vector<std::string> dirs;
  BenchAreas(int areas, int messages) {
    FixtureMessage m;
    m.text = "A short message of a busy echo.\r\n";
    const std::string bytes = MessageBytes(m);
    for (int a = 0; a < areas; ++a) {
      const std::string dir = scratch.path + "area" + std::to_string(a) + "/";
      mkdir(dir.c_str(), 0755);
      for (int n = 1; n <= messages; ++n) WriteWholeFile(dir + std::to_string(n) + ".MSG", bytes);
      WriteWholeFile(dir + "LASTREAD", LastReadBytes(static_cast<int16_t>(messages / 2)));
      dirs.push_back(dir);
    }
  }
};

const BenchAreas& AreasOf(int areas, int messages) {
  static std::map<std::pair<int, int>, std::unique_ptr<BenchAreas>> made;
  auto& entry = made[{areas, messages}];
  if (!entry) entry = std::make_unique<BenchAreas>(areas, messages);
  return *entry;
}

struct Program {
  Host host;
  HeadlessBackend backend;
  State state;
  Program() {
    AttachHeadless(host, backend);
    state.host = &host;
    state.config.settings.UserName = "Tom Gardner";
  }
};

void BM_ListingAreaDirectories(benchmark::State& state) {
  const BenchAreas& areas = AreasOf(200, 1000);
  for (auto _ : state) {
    int entries = 0;
    for (const std::string& dir : areas.dirs) {
      DIR* d = opendir(dir.c_str());
      while (readdir(d) != nullptr) ++entries;
      closedir(d);
    }
    benchmark::DoNotOptimize(entries);
  }
}
BENCHMARK(BM_ListingAreaDirectories)->Unit(benchmark::kMillisecond);

void BM_AreaListCounts(benchmark::State& state) {
  const BenchAreas& areas = AreasOf(200, 1000);
  Program program;
  for (auto _ : state) {
    int unread = 0;
    for (const std::string& dir : areas.dirs) unread += CountArea(program.state, AreaEntry{"Area", dir}).unread;
    benchmark::DoNotOptimize(unread);
  }
}
BENCHMARK(BM_AreaListCounts)->Unit(benchmark::kMillisecond);

void BM_MessageListHeaders(benchmark::State& state) {
  const BenchAreas& areas = AreasOf(1, 10000);
  Program program;
  program.state.msgbase.area.MailDirectory = areas.dirs[0];
  std::vector<DecodedMessage> messages;
  for (auto _ : state) {
    ReadAreaHeaders(program.state, messages);
    benchmark::DoNotOptimize(messages.size());
  }
}
BENCHMARK(BM_MessageListHeaders)->Unit(benchmark::kMillisecond);

}  // namespace
