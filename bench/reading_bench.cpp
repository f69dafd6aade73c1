// Reading mail: entering an area, Next across a long gap, drawing a page of text. Each is shown
// next to the bare system work it cannot avoid (listing the directory, failed opens).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "msgbase/stored_message.h"
#include "bench_support.h"
#include "msgbase/message_file.h"
#include "msgbase/message_area.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "reader/display.h"
#include "scenario/msg_fixture.h"
#include "util/charset.h"

namespace {

constexpr size_t kEightKilobytes = 8192;  // the size of the texts these figures were first taken on


// A directory of message files, made once per size and run.
struct BenchArea {
  ScratchDirectory scratch{"reading-bench"};
  std::string dir = scratch.path;
  explicit BenchArea(const std::vector<int>& numbers) {
    FixtureMessage m;
    m.text = "A short message of a busy echo.\r\n";
    const std::string bytes = MessageBytes(m);
    for (int n : numbers) {
      const int fd = open((dir + std::to_string(n) + ".MSG").c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) continue;
      if (write(fd, bytes.data(), bytes.size()) < 0) benchmark::DoNotOptimize(fd);
      close(fd);
    }
  }
};

const BenchArea& AreaOf(int files) {
  static std::map<int, std::unique_ptr<BenchArea>> areas;
  auto& area = areas[files];
  if (!area) {
    std::vector<int> numbers;
    for (int n = 1; n <= files; ++n) numbers.push_back(n);
    area = std::make_unique<BenchArea>(numbers);
  }
  return *area;
}

// A program state over a headless host, reading the given directory as area 0.
struct Reader {
  Host host;
  HeadlessBackend backend;
  State state;
  explicit Reader(const std::string& dir) {
    AttachHeadless(host, backend);
    state.host = &host;
    state.msgbase.area.MailDirectory = dir;
    state.config.AreaTable[0] = AreaEntry{"Mailarea", dir};
  }
};

int BareListing(const std::string& dir) {
  int entries = 0;
  DIR* d = opendir(dir.c_str());
  while (readdir(d) != nullptr) ++entries;
  closedir(d);
  return entries;
}

void BM_BareListing(benchmark::State& state) {
  const BenchArea& area = AreaOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(BareListing(area.dir));
}
BENCHMARK(BM_BareListing)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_EnterArea(benchmark::State& state) {
  const BenchArea& area = AreaOf(static_cast<int>(state.range(0)));
  Reader reader(area.dir);
  for (auto _ : state) {
    EnterArea(reader.state);
    benchmark::DoNotOptimize(reader.state.msgbase.area.CurrentMessage);
  }
  state.counters["messages"] = reader.state.msgbase.area.MessageCount;
}
BENCHMARK(BM_EnterArea)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Saving one new message in an area of 100 or 5,000 messages, as SaveMessage writes it: the
// extension of the highest file, the exclusive create under the next number and the write. Between
// iterations (not timed) the program deletes the file again, so the area keeps its size.
void BM_NewMessage(benchmark::State& state) {
  const BenchArea& area = AreaOf(static_cast<int>(state.range(0)));
  Reader reader(area.dir);
  usleep(60000);  // an area as it is between two saves: not changed in the last moments
  ScanArea(reader.state);
  AreaCursor& base = reader.state.msgbase.area;
  FixtureMessage m;
  m.text = "A new message of an ordinary length.\r\n";
  const std::string bytes = MessageBytes(m);
  const int16_t high = base.HighMessage;
  for (auto _ : state) {
    std::string extension = NewMessageExtension(reader.state);
    if (WriteNewMessageFile(reader.state, extension, bytes) != kFileOk) return state.SkipWithError("not saved");
    state.PauseTiming();
    DeleteFile(reader.host, MessageFileName(reader.state, base.HighMessage));
    base.HighMessage = high;
    --base.MessageCount;
    state.ResumeTiming();
  }
  state.counters["messages"] = base.MessageCount;
}
BENCHMARK(BM_NewMessage)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

constexpr int kGap = 30000;

const BenchArea& GapArea() {
  static const BenchArea area({1, kGap + 2});
  return area;
}

// Next from 1 probes 2 .. 30001, every one missing, before it finds 30002.
void BM_NextAcrossGap(benchmark::State& state) {
  Reader reader(GapArea().dir);
  ScanArea(reader.state);
  for (auto _ : state) {
    reader.state.msgbase.area.CurrentMessage = 1;
    NextMessage(reader.state);
    benchmark::DoNotOptimize(reader.state.msgbase.area.CurrentMessage);
  }
  if (reader.state.msgbase.area.CurrentMessage != kGap + 2) state.SkipWithError("Next did not cross the gap");
  state.SetItemsProcessed(state.iterations() * kGap);
}
BENCHMARK(BM_NextAcrossGap)->Unit(benchmark::kMillisecond);

void BM_OpenMissingFilesBaseline(benchmark::State& state) {
  const std::string dir = GapArea().dir;
  for (auto _ : state) {
    int opened = 0;
    for (int n = 2; n <= kGap + 1; ++n) {
      const int fd = open((dir + std::to_string(n) + ".MSG").c_str(), O_RDWR);
      if (fd >= 0) {
        ++opened;
        close(fd);
      }
    }
    benchmark::DoNotOptimize(opened);
  }
  state.SetItemsProcessed(state.iterations() * kGap);
}
BENCHMARK(BM_OpenMissingFilesBaseline)->Unit(benchmark::kMillisecond);

// About 8 KB of prose as an echo carries it: kludges, hard and soft line ends, a quote block.
std::string EightKilobyteText() {
  std::string text = "\x01MSGID: 2:2426/1 12345678\r\n\x01PID: bench\r\n";
  const std::string sentence = "The quick brown fox jumps over the lazy dog near the river bank, ";
  for (int line = 0; text.size() < kEightKilobytes - 200; ++line) {
    text += (line % 7 == 3) ? " TG> " : "";
    text += sentence;
    text += (line % 3 == 0) ? "\r\n" : " \x8d\n";
  }
  return text.substr(0, kEightKilobytes - 1);
}

// Page 1 of text, drawn again and again.
void DrawPageOne(benchmark::State& state, Reader& reader, const std::string& text) {
  SetMessageText(reader.state.msgbase, text);
  for (auto _ : state) {
    int page = 1;
    ShowTextPage(reader.state, page);
    benchmark::DoNotOptimize(reader.host.screen.cell[6][0]);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(reader.state.reader.PageStart[2]));
}

void BM_DrawTextPage(benchmark::State& state) {
  Reader reader("");
  DrawPageOne(state, reader, EightKilobyteText());
}
BENCHMARK(BM_DrawTextPage)->Unit(benchmark::kMicrosecond);

// The same page with CHARSET set: through the text's charset, in cells of characters. Arg 1: the
// text labelled UTF-8, its letters beyond ASCII two bytes each.
void BM_DrawTextPageFullDisplay(benchmark::State& state) {
  Reader reader("");
  reader.state.config.settings.fullDisplay = true;
  BuildCharsetTables(reader.state.charsets, CharsetId::Cp437);
  std::string text = EightKilobyteText();
  if (state.range(0) == 1) {
    text = "\x01" "CHRS: UTF-8 4\r\n" + text;
    for (size_t at = 0; (at = text.find("fox", at)) != std::string::npos;) text.replace(at, 3, "f\xC3\xBC" "chs");
    text.resize(kEightKilobytes - 1);
  }
  DrawPageOne(state, reader, text);
}
BENCHMARK(BM_DrawTextPageFullDisplay)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Baseline: the same bytes of page 1 copied into the text rows' cells, 80 to a row, with no
// decoding, wrapping or kludge handling.
void BM_CopyPageBytesIntoCells(benchmark::State& state) {
  Reader reader("");
  const std::string text = EightKilobyteText();
  SetMessageText(reader.state.msgbase, text);
  int page = 1;
  ShowTextPage(reader.state, page);
  const int bytes = reader.state.reader.PageStart[2];
  ScreenCells& screen = reader.host.screen;
  for (auto _ : state) {
    for (int i = 0; i < bytes; ++i) {
      Cell& cell = screen.cell[6 + (i / kScreenColumns) % 16][i % kScreenColumns];
      cell.ch = reader.state.msgbase.MessageText[static_cast<size_t>(i)];
      cell.attr = 0x07;
    }
    MarkScreenChanged(reader.host);
    benchmark::DoNotOptimize(screen.cell[6][0]);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes));
}
BENCHMARK(BM_CopyPageBytesIntoCells)->Unit(benchmark::kMicrosecond);

}  // namespace
