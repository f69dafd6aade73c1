// JAM areas: entering one of 10,000 messages next to reading its index once, Next there next to
// Next in a *.MSG area of the same size, and a new message into 10,000 messages next to one into
// 100.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "msgbase/message_area.h"
#include "msgbase/jam_base.h"
#include "platform/headless.h"
#include "scenario/msg_fixture.h"
#include "unit/jam_fixture.h"

namespace {

// A JAM base of `messages` tossed echomail messages, made once per size and run.
struct BenchJam {
  ScratchDirectory scratch{"jam-bench"};
  std::string path = scratch.path + "echo";
  explicit BenchJam(int messages) {
    std::vector<jamfix::Message> all;
    for (int i = 0; i < messages; ++i)
      all.push_back(jamfix::Echo("Ann Other", i % 10 ? "All" : "Tom Gardner", "Busy echo " + std::to_string(i),
                                 "A short message of a busy echo.\r"));
    jamfix::Save(jamfix::Build(all), path);
  }
};

const BenchJam& JamOf(int messages) {
  static std::map<int, std::unique_ptr<BenchJam>> bases;
  auto& base = bases[messages];
  if (!base) base = std::make_unique<BenchJam>(messages);
  return *base;
}

// A program state whose area 1 is the JAM base, as the area file names it, entered once.
struct JamReader {
  Host host;
  HeadlessBackend backend;
  std::unique_ptr<State> state = std::make_unique<State>();
  explicit JamReader(const std::string& path) {
    AttachHeadless(host, backend);
    state->host = &host;
    state->config.settings.UserName = "Tom Gardner";
    state->config.AreaTable[1] = AreaEntry{"Busy echo", path, AreaFormat::Jam};
    state->config.AreaCount = 1;
    SelectArea(*state, 1);
    EnterArea(*state);
  }
};

// Entering the area as the Area command does: the base opened and scanned, the user's last-read
// record, the first message above it.
void BM_JamEnterArea(benchmark::State& state) {
  const BenchJam& jam = JamOf(static_cast<int>(state.range(0)));
  JamReader reader(jam.path);
  for (auto _ : state) {
    EnterArea(*reader.state);
    benchmark::DoNotOptimize(reader.state->msgbase.area.CurrentMessage);
  }
}
BENCHMARK(BM_JamEnterArea)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The least entering can do: open the index, read it whole, close it.
void BM_JamReadIndexOnce(benchmark::State& state) {
  const BenchJam& jam = JamOf(static_cast<int>(state.range(0)));
  std::vector<char> bytes;
  for (auto _ : state) {
    const int fd = open((jam.path + ".jdx").c_str(), O_RDONLY);
    bytes.resize(static_cast<size_t>(lseek(fd, 0, SEEK_END)));
    benchmark::DoNotOptimize(pread(fd, bytes.data(), bytes.size(), 0));
    close(fd);
  }
}
BENCHMARK(BM_JamReadIndexOnce)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Next through the whole area, one message at a time, starting again at the end.
void BM_JamNextMessage(benchmark::State& state) {
  const int messages = static_cast<int>(state.range(0));
  JamReader reader(JamOf(messages).path);
  State& s = *reader.state;
  for (auto _ : state) {
    NextMessage(s);
    if (s.msgbase.area.CurrentMessage >= messages) s.msgbase.area.CurrentMessage = 1;
    benchmark::DoNotOptimize(s.msgbase.area.CurrentMessage);
  }
}
BENCHMARK(BM_JamNextMessage)->Arg(10000);

// Reading the message Next arrived at, whole.
void BM_JamReadMessage(benchmark::State& state) {
  const BenchJam& jam = JamOf(static_cast<int>(state.range(0)));
  JamBase base;
  OpenJamBase(jam.path, base);
  uint32_t number = 1;
  DecodedMessage m;
  for (auto _ : state) {
    if (ReadJamMessage(base, number, m) != JamResult::Ok) return state.SkipWithError("cannot read");
    number = number % static_cast<uint32_t>(state.range(0)) + 1;
  }
}
BENCHMARK(BM_JamReadMessage)->Arg(10000);

// Next in a *.MSG directory of as many message files, the same walk.
void BM_StoredNextMessage(benchmark::State& state) {
  ScratchDirectory scratch{"jam-bench-msg"};
  FixtureMessage m;
  m.text = "A short message of a busy echo.\r\n";
  const std::string bytes = MessageBytes(m);
  const int messages = static_cast<int>(state.range(0));
  for (int n = 1; n <= messages; ++n) WriteWholeFile(scratch.path + std::to_string(n) + ".MSG", bytes);
  Host host;
  HeadlessBackend backend;
  auto s = std::make_unique<State>();
  AttachHeadless(host, backend);
  s->host = &host;
  s->msgbase.area.MailDirectory = scratch.path;
  s->config.AreaTable[0] = AreaEntry{"Mailarea", scratch.path};
  usleep(60000);  // a directory not changed in the last moments, as between two key presses
  ScanArea(*s);
  s->msgbase.area.CurrentMessage = 1;
  for (auto _ : state) {
    NextMessage(*s);
    if (s->msgbase.area.CurrentMessage >= messages) s->msgbase.area.CurrentMessage = 1;
    benchmark::DoNotOptimize(s->msgbase.area.CurrentMessage);
  }
}
BENCHMARK(BM_StoredNextMessage)->Arg(10000);

// One new message as the editor's save writes it into the current area. Between iterations (not
// timed) the files are cut back and the base read again, so it keeps its size.
void BM_JamNewMessage(benchmark::State& state) {
  const BenchJam& jam = JamOf(static_cast<int>(state.range(0)));
  const std::string header = jamfix::ReadAll(jam.path + ".jhr").substr(0, 1024);
  const long long jhr = static_cast<long long>(jamfix::ReadAll(jam.path + ".jhr").size());
  const long long jdt = static_cast<long long>(jamfix::ReadAll(jam.path + ".jdt").size());
  const long long jdx = static_cast<long long>(jamfix::ReadAll(jam.path + ".jdx").size());
  JamReader reader(jam.path);
  State& s = *reader.state;
  FixtureMessage m;
  m.from = "Tom Gardner";
  m.to = "All";
  m.subject = "A new message";
  m.date = "05 May 87  09:05:03";
  m.text = "\x01MSGID: 2:2426/100.7 1a2b3c4d\r\n\x01TZUTC: 0100\r\nA new message of an ordinary length.\r\n";
  const std::string bytes = MessageBytes(m);
  for (auto _ : state) {
    if (WriteNewMessage(s, bytes, 0).code != kFileOk) return state.SkipWithError("not written");
    state.PauseTiming();
    JamBase& base = s.msgbase.jam;
    TruncateBinary(base.jhr, jhr);
    TruncateBinary(base.jdt, jdt);
    TruncateBinary(base.jdx, jdx);
    WriteBinaryAt(base.jhr, 0, header.data(), header.size());
    ScanArea(s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_JamNewMessage)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
