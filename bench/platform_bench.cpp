// Probing message numbers across a gap: each probe asks for one missing file name.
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

void BM_ProbeMissingThroughOpenExistingFile(benchmark::State& state) {
  const std::string dir = AreaDirectory();
  Host host;
  for (auto _ : state) {
    int found = 0;
    for (int n = kFilesInArea + 1; n <= kFilesInArea + kProbes; ++n) {
      DosFile file;
      if (OpenExistingFile(host, dir + std::to_string(n) + ".MSG", file) == kFileOk) {
        ++found;
        CloseFile(host, file);
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kProbes);
}
BENCHMARK(BM_ProbeMissingThroughOpenExistingFile)->Unit(benchmark::kMillisecond);

void BM_ProbeMissingThroughPlainOpen(benchmark::State& state) {
  const std::string dir = AreaDirectory();
  for (auto _ : state) {
    int found = 0;
    for (int n = kFilesInArea + 1; n <= kFilesInArea + kProbes; ++n) {
      const int fd = open((dir + std::to_string(n) + ".MSG").c_str(), O_RDWR | O_CLOEXEC);
      if (fd >= 0) {
        ++found;
        close(fd);
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kProbes);
}
BENCHMARK(BM_ProbeMissingThroughPlainOpen)->Unit(benchmark::kMillisecond);

}  // namespace

