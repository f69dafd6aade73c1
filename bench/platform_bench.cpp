// Opening message files through the file layer against plain opens: probes across a gap (one
// missing name each) and opening the files that exist.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "bench_support.h"
#include "platform/files.h"

namespace {

constexpr int kFilesInArea = 1000;
constexpr int kProbes = 30000;

// An area of 1,000 message files written by a tosser in lower case, made once per run.
struct Area {
  ScratchDirectory scratch{"platform-bench"};
  std::string dir = scratch.path;
  Area() {
    for (int n = 1; n <= kFilesInArea; ++n) {
      const int fd = open((dir + std::to_string(n) + ".msg").c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0) close(fd);
    }
    // Let the directory's timestamp age, as it has in an area that is being read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
};

const std::string& AreaDirectory() {
  static const Area area;
  return area.dir;
}

// Opens the names first..last with the extension given, through the program's file layer (the
// DOS rules: case-insensitive names, remembered listings) or with plain open(2); returns how
// many opened.
int OpenThroughFileLayer(Host& host, const std::string& dir, int first, int last, const char* extension) {
  int found = 0;
  for (int n = first; n <= last; ++n) {
    DosFile file;
    if (OpenExistingFile(host, dir + std::to_string(n) + extension, file) == kFileOk) {
      ++found;
      CloseFile(host, file);
    }
  }
  return found;
}

int OpenPlainly(const std::string& dir, int first, int last, const char* extension) {
  int found = 0;
  for (int n = first; n <= last; ++n) {
    const int fd = open((dir + std::to_string(n) + extension).c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      ++found;
      close(fd);
    }
  }
  return found;
}

void BM_ProbeMissingThroughOpenExistingFile(benchmark::State& state) {
  const std::string dir = AreaDirectory();
  Host host;
  for (auto _ : state)
    benchmark::DoNotOptimize(OpenThroughFileLayer(host, dir, kFilesInArea + 1, kFilesInArea + kProbes, ".MSG"));
  state.SetItemsProcessed(state.iterations() * kProbes);
}
BENCHMARK(BM_ProbeMissingThroughOpenExistingFile)->Unit(benchmark::kMillisecond);

void BM_ProbeMissingThroughPlainOpen(benchmark::State& state) {
  const std::string dir = AreaDirectory();
  for (auto _ : state) benchmark::DoNotOptimize(OpenPlainly(dir, kFilesInArea + 1, kFilesInArea + kProbes, ".MSG"));
  state.SetItemsProcessed(state.iterations() * kProbes);
}
BENCHMARK(BM_ProbeMissingThroughPlainOpen)->Unit(benchmark::kMillisecond);

// Every message file of the area opened (and closed): arg 0 by its own spelling, arg 1 as
// "N.MSG", the spelling the reader asks for, in this area of a tosser's lower-case names.
void BM_OpenExistingThroughOpenExistingFile(benchmark::State& state) {
  const std::string dir = AreaDirectory();
  const char* extension = state.range(0) == 0 ? ".msg" : ".MSG";
  Host host;
  for (auto _ : state) benchmark::DoNotOptimize(OpenThroughFileLayer(host, dir, 1, kFilesInArea, extension));
  state.SetItemsProcessed(state.iterations() * kFilesInArea);
}
BENCHMARK(BM_OpenExistingThroughOpenExistingFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OpenExistingThroughPlainOpen(benchmark::State& state) {
  const std::string dir = AreaDirectory();
  for (auto _ : state) benchmark::DoNotOptimize(OpenPlainly(dir, 1, kFilesInArea, ".msg"));
  state.SetItemsProcessed(state.iterations() * kFilesInArea);
}
BENCHMARK(BM_OpenExistingThroughPlainOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

