// The editor's long operations over big texts: refilling a paragraph, replacing every
// occurrence of a word, and a search that finds nothing. Each runs at three text sizes so the
// growth with the text can be read off.
#include <benchmark/benchmark.h>

#include <climits>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/margin_commands.h"
#include "editor/search_commands.h"
#include "editor/text_buffer.h"
#include "platform/headless.h"
#include "scenario/editor_text.h"

namespace {

// An editor over a headless host; SetEditorText replaces its text.
struct Editor {
  Host host;
  HeadlessBackend backend;
  State state;
  Editor() {
    AttachHeadless(host, backend);
    backend.maxBusyProbes = LLONG_MAX;  // the searches look at the keyboard on every line
    host.memoryBudget = 1ll << 40;
    state.host = &host;
    BeginEditing(state, EditorEntry{"BENCH"});
  }
  ~Editor() { EndEditing(state); }
};

// A soft paragraph whose lines are alternately too long and too short for the margin, so the
// refill both pushes and pulls words all the way down.
std::vector<std::string> SoftParagraph(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::string line;
    const size_t length = i % 2 ? 40 : 100;
    for (int w = 0; line.size() < length; ++w) line += "word" + std::to_string((i + w) % 97) + " ";
    lines.push_back(line);
  }
  return lines;
}

void BM_ReformatSoftParagraph(benchmark::State& bench) {
  Editor editor;
  const std::vector<std::string> lines = SoftParagraph(static_cast<int>(bench.range(0)));
  for (auto _ : bench) {
    bench.PauseTiming();
    SetEditorText(editor.state, lines, kSoftEnd);
    bench.ResumeTiming();
    ReformatParagraph(editor.state);
  }
  bench.SetComplexityN(bench.range(0));
}
BENCHMARK(BM_ReformatSoftParagraph)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

// Five occurrences of "cat" on every line.
std::vector<std::string> CatText(int count) {
  return std::vector<std::string>(count, "the cat saw a cat and a cat, then cat met cat again");
}

void ReplaceEveryCat(benchmark::State& bench, const char* replacement) {
  Editor editor;
  const std::vector<std::string> lines = CatText(static_cast<int>(bench.range(0)));
  EditorSearchState& kept = editor.state.editor.search;
  kept.searchText = "cat";
  kept.replacementText = replacement;
  kept.options = "GN";
  for (auto _ : bench) {
    bench.PauseTiming();
    SetEditorText(editor.state, lines);
    bench.ResumeTiming();
    Replace(editor.state);
  }
  bench.SetItemsProcessed(bench.iterations() * bench.range(0) * 5);
  bench.SetComplexityN(bench.range(0));
}

void BM_ReplaceAllLonger(benchmark::State& bench) { ReplaceEveryCat(bench, "tiger"); }
void BM_ReplaceAllShorter(benchmark::State& bench) { ReplaceEveryCat(bench, "ox"); }
BENCHMARK(BM_ReplaceAllLonger)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ReplaceAllShorter)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SearchFindsNothing(benchmark::State& bench) {
  Editor editor;
  SetEditorText(editor.state, CatText(static_cast<int>(bench.range(0))));
  const SearchPattern pattern{"dog", false, false};
  for (auto _ : bench) {
    int column = 1;
    benchmark::DoNotOptimize(SearchForward(editor.state, CurrentWindow(editor.state).currentLine, pattern, column));
  }
  bench.SetComplexityN(bench.range(0));
}
BENCHMARK(BM_SearchFindsNothing)->Arg(7500)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
