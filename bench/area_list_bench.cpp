// The area list of a point with 200 busy areas: listing their directories (what the list cannot do
// without), the list until its first screen with the counts is presented, and until the marks of
// mail to the user in view are drawn too.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/headless.h"
#include "reader/area_list.h"
#include "scenario/msg_fixture.h"

namespace {

constexpr int kAreas = 200;
constexpr int kMessages = 1000;

// kAreas directories of kMessages message files each, none to the user, LASTREAD in the middle:
// the marks in view read every unread header.
struct BusyAreas {
  ScratchDirectory scratch{"area-list-bench"};
  std::vector<std::string> dirs;
  BusyAreas() {
    FixtureMessage m;
    m.to = "All";
    m.text = "A short message of a busy echo.\r\n";
    const std::string bytes = MessageBytes(m);
    for (int a = 0; a < kAreas; ++a) {
      const std::string dir = scratch.path + "area" + std::to_string(a) + "/";
      mkdir(dir.c_str(), 0755);
      for (int n = 1; n <= kMessages; ++n) WriteWholeFile(dir + std::to_string(n) + ".MSG", bytes);
      WriteWholeFile(dir + "LASTREAD", LastReadBytes(static_cast<int16_t>(kMessages / 2)));
      dirs.push_back(dir);
    }
  }
};

const BusyAreas& Areas() {
  static const std::unique_ptr<BusyAreas> areas = std::make_unique<BusyAreas>();
  return *areas;
}

// When the list first presented its screen in the running iteration.
std::chrono::steady_clock::time_point firstPresent;
bool presented = false;

void NoteFirstPresent(void*, ScreenCells&) {
  if (presented) return;
  presented = true;
  firstPresent = std::chrono::steady_clock::now();
}

// A fresh program, as at the first showing of the list in a session: no directory known yet. Esc
// waits to end the list.
struct Program {
  Host host;
  HeadlessBackend backend;
  State state;
  Program() {
    AttachHeadless(host, backend);
    host.backend.present = NoteFirstPresent;
    state.host = &host;
    state.config.settings.UserName = "Tom Gardner";
    const BusyAreas& areas = Areas();
    state.config.AreaTable.resize(kAreas);
    for (int a = 0; a < kAreas; ++a) state.config.AreaTable[a] = AreaEntry{"Area " + std::to_string(a), areas.dirs[a]};
    state.config.AreaCount = kAreas - 1;
    QueueKeys(backend, {KeyStroke{kEsc, 0x01}});
  }
};

void BM_AreaListListingDirectories(benchmark::State& state) {
  const BusyAreas& areas = Areas();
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
BENCHMARK(BM_AreaListListingDirectories)->Unit(benchmark::kMillisecond);

void BM_AreaListFirstScreen(benchmark::State& state) {
  Areas();
  for (auto _ : state) {
    Program program;
    presented = false;
    const auto start = std::chrono::steady_clock::now();
    ChooseFromAreaList(program.state, AreaPrompt{});
    state.SetIterationTime(std::chrono::duration<double>(firstPresent - start).count());
  }
}
BENCHMARK(BM_AreaListFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

// The list shown again in the same session: the host knows the directories from the first time.
void BM_AreaListFirstScreenAgain(benchmark::State& state) {
  Program program;
  ChooseFromAreaList(program.state, AreaPrompt{});
  for (auto _ : state) {
    QueueKeys(program.backend, {KeyStroke{kEsc, 0x01}});
    presented = false;
    const auto start = std::chrono::steady_clock::now();
    ChooseFromAreaList(program.state, AreaPrompt{});
    state.SetIterationTime(std::chrono::duration<double>(firstPresent - start).count());
  }
}
BENCHMARK(BM_AreaListFirstScreenAgain)->UseManualTime()->Unit(benchmark::kMillisecond);

// Until the key is taken: the marks of the rows in view are drawn by then.
void BM_AreaListMarksInView(benchmark::State& state) {
  Areas();
  for (auto _ : state) {
    state.PauseTiming();
    auto program = std::make_unique<Program>();
    state.ResumeTiming();
    ChooseFromAreaList(program->state, AreaPrompt{});
    state.PauseTiming();
    program.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AreaListMarksInView)->Unit(benchmark::kMillisecond);

}  // namespace
