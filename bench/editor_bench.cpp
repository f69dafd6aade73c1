// The editor: typing at the end of a long text, moving through a very long one, and loading a
// full message with quoting. Each keystroke is handled as the key loop does it: the key through
// the queue, the command, then the screen update that follows when no other key waits.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/stored_message.h"
#include "console/key_queue.h"
#include "editor/cursor_commands.h"
#include "editor/editor.h"
#include "editor/key_loop.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/headless.h"

namespace {

struct BenchEditor {
  Host host;
  HeadlessBackend backend;
  std::unique_ptr<State> state = std::make_unique<State>();

  explicit BenchEditor(int lines) {
    AttachHeadless(host, backend);
    backend.maxBusyProbes = 1ll << 60;
    state->host = &host;
    BeginEditing(*state, EditorEntry{"ENTER NEW MESSAGE"});
    EditWindow& window = CurrentWindow(*state);
    const std::string text = "A line of an ordinary message text, about sixty characters.";
    TextLine* last = window.currentLine;
    std::memcpy(&last->text[1], text.data(), 31);
    for (int i = 1; i < lines; ++i) {
      TextLine* line = NewLine(*state, static_cast<int>(text.size()));
      std::memcpy(&line->text[1], text.data(), text.size());
      LinkAfter(*state, last, line);
      last = line;
    }
    UpdateEditorScreen(*state);
  }
  ~BenchEditor() { EndEditing(*state); }

  void Key(uint8_t code) {
    QueueKey(*state, code);
    HandleOneKey(*state);
    UpdateEditorScreen(*state);
  }
};

int CellsDiffering(const ScreenCells& a, const ScreenCells& b) {
  int n = 0;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c)
      n += a.cell[r][c].ch != b.cell[r][c].ch || a.cell[r][c].attr != b.cell[r][c].attr;
  return n;
}

const char kTyped[] = "the quick brown fox jumps over the lazy dog ";

// 10,000 characters typed at the end of a 5,000-line text, word wrap on.
void BM_TypeAtTheEndOf5000Lines(benchmark::State& bench) {
  BenchEditor editor(5000);
  TextEndCommand(*editor.state);
  UpdateEditorScreen(*editor.state);
  size_t i = 0;
  for (auto _ : bench) editor.Key(static_cast<uint8_t>(kTyped[i++ % (sizeof kTyped - 1)]));
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_TypeAtTheEndOf5000Lines)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// The same typing, counting the screen cells that change per keystroke.
void BM_CellsChangedPerKeystroke(benchmark::State& bench) {
  BenchEditor editor(5000);
  TextEndCommand(*editor.state);
  UpdateEditorScreen(*editor.state);
  size_t i = 0;
  long long changed = 0;
  for (auto _ : bench) {
    ScreenCells before = editor.host.screen;
    editor.Key(static_cast<uint8_t>(kTyped[i++ % (sizeof kTyped - 1)]));
    changed += CellsDiffering(before, editor.host.screen);
  }
  bench.counters["cells/key"] = benchmark::Counter(static_cast<double>(changed) / bench.iterations());
}
BENCHMARK(BM_CellsChangedPerKeystroke)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// ^Q C then ^Q R on a 30,000-line text, each with its screen update (which counts the lines).
void BM_TextEndAndStartOn30000Lines(benchmark::State& bench) {
  BenchEditor editor(30000);
  for (auto _ : bench) {
    TextEndCommand(*editor.state);
    UpdateEditorScreen(*editor.state);
    TextStartCommand(*editor.state);
    UpdateEditorScreen(*editor.state);
  }
  bench.SetItemsProcessed(bench.iterations() * 2);
}
BENCHMARK(BM_TextEndAndStartOn30000Lines)->Unit(benchmark::kMicrosecond);

// The two commands alone, without drawing.
void BM_TextEndAndStartCommandsOnly(benchmark::State& bench) {
  BenchEditor editor(30000);
  for (auto _ : bench) {
    TextEndCommand(*editor.state);
    TextStartCommand(*editor.state);
  }
  bench.SetItemsProcessed(bench.iterations() * 2);
}
BENCHMARK(BM_TextEndAndStartCommandsOnly)->Unit(benchmark::kMicrosecond);

// ^C page by page down a 30,000-line text (back to the start when it reaches the end).
void BM_PageDownOn30000Lines(benchmark::State& bench) {
  BenchEditor editor(30000);
  for (auto _ : bench) {
    if (!CurrentWindow(*editor.state).topLine->next) TextStartCommand(*editor.state);
    editor.Key(0x03);
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_PageDownOn30000Lines)->Unit(benchmark::kMicrosecond);

// A full message of replies and quotes; every fifth line is longer than the margin.
std::string QuotedMessageText() {
  std::string text;
  for (int i = 0; text.size() < 8191; ++i)
    text += (i % 3 == 0 ? " > earlier quote, line " : "A line of the message replied to, number ") +
            std::to_string(i) + (i % 5 == 4 ? " with a longer tail of words that wraps at the margin" : "") +
            "\r\n";
  text.resize(8191);
  return text;
}

// Loading an 8 KB message with quoting into a fresh editor.
void BM_LoadQuoted8KMessage(benchmark::State& bench) {
  Host host;
  HeadlessBackend backend;
  AttachHeadless(host, backend);
  auto state = std::make_unique<State>();
  state->host = &host;
  const std::string text = QuotedMessageText();
  SetMessageText(state->msgbase, text);
  for (auto _ : bench) {
    BeginEditing(*state, EditorEntry{"REPLY A MESSAGE", true, true});
    LoadMessageText(*state, true);
    benchmark::DoNotOptimize(CurrentWindow(*state).currentLine);
    EndEditing(*state);
  }
  bench.SetBytesProcessed(bench.iterations() * 8191);
}
BENCHMARK(BM_LoadQuoted8KMessage)->Unit(benchmark::kMicrosecond);

// Baseline: the same bytes copied into a fresh heap buffer per line, as the editor's lines are
// kept, without quoting, wrapping or blank padding.
void BM_CopyMessageIntoLineBuffers(benchmark::State& bench) {
  const std::string text = QuotedMessageText();
  std::vector<std::unique_ptr<std::vector<uint8_t>>> lines;
  for (auto _ : bench) {
    lines.clear();
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(std::make_unique<std::vector<uint8_t>>(text.begin() + start, text.begin() + end));
      start = end + 2;
    }
    benchmark::DoNotOptimize(lines.back()->data());
  }
  bench.SetBytesProcessed(bench.iterations() * 8191);
}
BENCHMARK(BM_CopyMessageIntoLineBuffers)->Unit(benchmark::kMicrosecond);

// Baseline of a find that finds nothing: a plain byte search for the word over the same lines
// joined by line ends.
void BM_PlainByteSearchFindsNothing(benchmark::State& bench) {
  std::string text;
  for (int i = 0; i < bench.range(0); ++i) text += "the cat saw a cat and a cat, then cat met cat again\r\n";
  for (auto _ : bench) benchmark::DoNotOptimize(memmem(text.data(), text.size(), "dog", 3));
  bench.SetComplexityN(bench.range(0));
}
BENCHMARK(BM_PlainByteSearchFindsNothing)
    ->Arg(7500)
    ->Arg(15000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
