// Finding mail in a long area: the message list's first screen set beside reading every header
// of the area once, and the reply-chain keys once the area's summaries are kept.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "console/console.h"
#include "msgbase/area_directory.h"
#include "msgbase/message_area.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "reader/message_list.h"
#include "reader/threads.h"
#include "scenario/msg_fixture.h"
#include "unit/jam_fixture.h"

namespace {

constexpr int kMessages = 10000;

// An echo of 10,000 messages in one reply chain: each replies to the one before it by MSGID and
// REPLY lines, as tossed mail links.
struct ChainedArea {
  ScratchDirectory scratch{"lists-bench"};
  std::string dir = scratch.path;
  ChainedArea() {
    for (int n = 1; n <= kMessages; ++n) {
      FixtureMessage m;
      m.subject = "Re: the thread of the busy echo";
      m.text = "\x01MSGID: 2:2426/1 " + std::to_string(n) + "\r\n" +
               (n > 1 ? "\x01REPLY: 2:2426/1 " + std::to_string(n - 1) + "\r\n" : std::string()) +
               "\x01PID: Bench 1\r\nA short message of a busy echo.\r\n";
      WriteWholeFile(dir + std::to_string(n) + ".MSG", MessageBytes(m));
    }
    WriteWholeFile(dir + "LASTREAD", LastReadBytes(kMessages / 2));
  }
};

const ChainedArea& Area() {
  static const ChainedArea area;
  return area;
}

// A program state in that area, on a headless host, message 5,000 current.
struct Program {
  Host host;
  HeadlessBackend backend;
  State state;
  Program() {
    AttachHeadless(host, backend);
    state.host = &host;
    ConsoleConnect(state);
    state.config.settings.UserName = "Tom Gardner";
    state.config.AreaTable[0] = AreaEntry{"Mailarea", Area().dir};
    state.msgbase.area.MailDirectory = Area().dir;
    ScanArea(state);
    state.msgbase.area.CurrentMessage = kMessages / 2;
  }
  void QueueEsc() { QueueKeys(backend, {KeyStroke{27, 0x01}}); }
};

// The baseline: each message file opened and its header read, once.
void BM_ReadHeadersOnce(benchmark::State& bench) {
  Program program;
  Host& host = program.host;
  for (auto _ : bench) {
    int read = 0;
    for (int n = 1; n <= kMessages; ++n) {
      DosFile file;
      uint8_t header[kHeaderSize];
      if (OpenExistingFile(host, Area().dir + std::to_string(n) + ".MSG", file) == kFileOk &&
          ReadFileExact(host, file, header, kHeaderSize) == kFileOk)
        ++read;
    }
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_ReadHeadersOnce)->Unit(benchmark::kMillisecond);

// L as the user first presses it in the area (nothing kept yet), to the first screen drawn; Esc
// goes back.
void BM_MessageListFirstScreen(benchmark::State& bench) {
  Program program;
  for (auto _ : bench) {
    program.state.msgbase.summaries = AreaSummaries{};
    program.QueueEsc();
    MessageListCommand(program.state);
  }
}
BENCHMARK(BM_MessageListFirstScreen)->Unit(benchmark::kMillisecond);

// The same chain in a JAM base, as area 1, entered.
const std::string& ChainedJamBase() {
  static const ScratchDirectory scratch("lists-bench-jam");
  static const std::string path = scratch.path + "echo";
  static const bool made = [] {
    std::vector<jamfix::Message> all;
    for (int n = 1; n <= kMessages; ++n) {
      jamfix::Message m = jamfix::Echo("Ann Other", "All", "Re: the thread of the busy echo", "A short message.\r");
      m.fields[4].data = "2:2426/1 " + std::to_string(n);  // its MSGID
      if (n > 1) m.fields.push_back({5, "2:2426/1 " + std::to_string(n - 1)});
      all.push_back(m);
    }
    jamfix::Save(jamfix::Build(all), path);
    return true;
  }();
  benchmark::DoNotOptimize(made);
  return path;
}

void EnterChainedJamBase(Program& program) {
  program.state.config.AreaTable[1] = AreaEntry{"Busy echo", ChainedJamBase(), AreaFormat::Jam};
  program.state.config.AreaCount = 1;
  SelectArea(program.state, 1);
  EnterArea(program.state);
  program.state.msgbase.area.CurrentMessage = kMessages / 2;
}

void BM_JamMessageListFirstScreen(benchmark::State& bench) {
  Program program;
  EnterChainedJamBase(program);
  for (auto _ : bench) {
    program.state.msgbase.summaries = AreaSummaries{};
    program.QueueEsc();
    MessageListCommand(program.state);
  }
}
BENCHMARK(BM_JamMessageListFirstScreen)->Unit(benchmark::kMillisecond);

// - and + after the first press, which read the area's summaries; each keeps the current message
// where it was.
template <void (*Key)(State&)>
void ChainKey(benchmark::State& bench) {
  Program program;
  Key(program.state);
  for (auto _ : bench) {
    program.state.msgbase.area.CurrentMessage = kMessages / 2;
    Key(program.state);
    benchmark::DoNotOptimize(program.state.msgbase.area.CurrentMessage);
  }
  if (program.backend.bells != 0) bench.SkipWithError("the chain was not followed");
}

void BM_ReplyParentKey(benchmark::State& bench) { ChainKey<ReplyParentCommand>(bench); }
void BM_FirstReplyKey(benchmark::State& bench) { ChainKey<FirstReplyCommand>(bench); }
BENCHMARK(BM_ReplyParentKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstReplyKey)->Unit(benchmark::kMillisecond);

// - in the JAM base, the message it finds then counted as shown, as the reader does: that update
// of the base is the program's own and reads nothing again.
void BM_JamReplyParentKey(benchmark::State& bench) {
  Program program;
  EnterChainedJamBase(program);
  ReplyParentCommand(program.state);
  for (auto _ : bench) {
    program.state.msgbase.area.CurrentMessage = kMessages / 2;
    ReplyParentCommand(program.state);
    MarkRead(program.state, program.state.msgbase.area.CurrentMessage);
  }
  if (program.backend.bells != 0) bench.SkipWithError("the chain was not followed");
}
BENCHMARK(BM_JamReplyParentKey)->Unit(benchmark::kMillisecond);

// T on the same chain: a tree of 10,000 rows, deepest at the current message's end.
void BM_ThreadKey(benchmark::State& bench) {
  Program program;
  FirstReplyCommand(program.state);
  for (auto _ : bench) {
    program.state.msgbase.area.CurrentMessage = kMessages / 2;
    program.QueueEsc();
    ThreadCommand(program.state);
  }
}
BENCHMARK(BM_ThreadKey)->Unit(benchmark::kMillisecond);

}  // namespace
