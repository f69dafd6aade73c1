// The terminal's share: what the real terminal backend sends over a pseudo-terminal for one
// keystroke, what an idle program costs, and how long start-up takes to the first message.
// The editor runs in a child process of this program on the real backend (the same code as in
// the program, with a long text loaded); the reader and start-up run the built korvane itself.
// Byte counts are per keystroke, averaged over a few keystrokes; the baselines are the bytes the
// same backend sends to draw one text row, or the whole screen, onto a blank terminal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "msgbase/stored_message.h"
#include "app/startup.h"
#include "console/console.h"
#include "bench_support.h"
#include "editor/editor.h"
#include "platform/cp437.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "nodelist/keyed_index.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "scenario/msg_fixture.h"
#include "state/state.h"

namespace {

constexpr size_t kEightKilobytes = 8192;  // the size of the texts these figures were first taken on


constexpr int kIdleSeconds = 10;

// About 8 KB of prose in lines of 50..75 characters: seven editor pages.
std::string EditorText() {
  const std::string words =
      "the point operator reads the echo at night and writes a long answer about modems, "
      "nodelists, tossers and the weather in the Havelland, quoting the earlier message ";
  std::string text;
  size_t at = 0;
  for (int line = 0; text.size() < kEightKilobytes - 100; ++line) {
    const size_t length = 50 + (line * 7) % 26;
    std::string row;
    while (row.size() < length) {
      row += words[at];
      at = (at + 1) % words.size();
    }
    text += row + "\r\n";
  }
  return text.substr(0, kEightKilobytes - 1);
}

const EditorEntry kEditorEntry{"ENTER NEW MESSAGE", true, false};

// In the child: a program state on the real terminal backend with the long text to load. It lives
// as long as the child, which ends with the hangup.
State& StateOnTerminal() {
  auto* host = new Host;
  auto* state = new State;
  if (!AttachTerminal(*host)) _exit(2);
  state->host = host;
  ConsoleConnect(*state);
  const std::string text = EditorText();
  SetMessageText(state->msgbase, text);
  return *state;
}

[[noreturn]] void RunEditorOnTerminal() {
  RunEditor(StateOnTerminal(), kEditorEntry);
  _exit(0);
}

// The baselines' child: the editor's first screen drawn once, then on each key one step of
// blank row / the row again / blank screen / the screen again.
[[noreturn]] void RunRedrawStepsOnTerminal() {
  State& state = StateOnTerminal();
  Host* host = state.host;
  BeginEditing(state, kEditorEntry);
  LoadMessageText(state, false);
  UpdateEditorScreen(state);
  const ScreenCells drawn = host->screen;
  const int row = 12;  // a text row in the middle of the window
  auto blank = [](std::span<Cell> cells) { std::ranges::fill(cells, Cell{' ', 0x07}); };
  HostTakeKey(*host);  // the whole screen has been presented
  blank(host->screen.cell[row]);
  MarkScreenChanged(*host);
  HostTakeKey(*host);
  std::ranges::copy(drawn.cell[row], host->screen.cell[row].begin());
  MarkScreenChanged(*host);
  HostTakeKey(*host);
  for (int r = 0; r < host->screen.cell.rows; ++r) blank(host->screen.cell[r]);
  MarkScreenChanged(*host);
  HostTakeKey(*host);
  host->screen = drawn;
  MarkScreenChanged(*host);
  for (;;) HostTakeKey(*host);
}

// With KORVANE_BENCH_SHOW set, what a keystroke sent is printed to stderr, escapes made visible.
void ShowSent(const std::string& bytes) {
  if (!std::getenv("KORVANE_BENCH_SHOW")) return;
  std::string shown;
  for (unsigned char c : bytes) {
    if (c == 0x1B)
      shown += "\\e";
    else if (c < 0x20)
      shown.append(1, '^').append(1, static_cast<char>(c + 64));
    else
      shown += static_cast<char>(c);
  }
  std::fprintf(stderr, "[%zu bytes] %s\n", bytes.size(), shown.c_str());
}

// Sends key `times` times, each after the previous one's output, and gives the mean bytes; the mean
// time from sending a key to the last byte it brought goes to *seconds.
double MeanBytesPerKey(PtySession& pty, const std::string& key, int times, double* seconds = nullptr) {
  long long total = 0;
  double waited = 0;
  for (int i = 0; i < times; ++i) {
    const auto sent = std::chrono::steady_clock::now();
    SendToPty(pty, key);
    total += Drain(pty);
    waited += std::max(0.0, std::chrono::duration<double>(pty.lastOutput - sent).count());
    ShowSent(pty.recent);
  }
  if (seconds) *seconds = waited / times;
  return static_cast<double>(total) / times;
}

void Report(benchmark::State& bench, double bytes) { bench.counters["bytes/key"] = bytes; }

// The mean bytes of a key and, as the iteration's time (UseManualTime), its mean time.
void ReportKeys(benchmark::State& bench, PtySession& pty, const std::string& key, int times) {
  double seconds = 0;
  Report(bench, MeanBytesPerKey(pty, key, times, &seconds));
  bench.SetIterationTime(seconds);
}

// Where the editor children run: the hangup that ends them saves the typed text there.
const std::string& EditorDirectory() {
  static const ScratchDirectory scratch("bench-editor");
  return scratch.path;
}

struct EditorOnPty {
  PtySession pty;
  bool started = false;
  explicit EditorOnPty(const char* term = "xterm-256color", int rows = 25, int columns = 80) {
    pty.term = term;
    pty.rows = rows;
    pty.columns = columns;
    started = StartOnPty(pty, EditorDirectory(), RunEditorOnTerminal);
    Drain(pty, 300);
    SendToPty(pty, "\x11R");  // ^Q R: the start of the text
    Drain(pty);
  }
  ~EditorOnPty() { StopPty(pty); }
};

// Line 21 of the text is 60 characters long; the cursor goes to its column 31. -1 without a
// pseudo-terminal.
double BytesTypingOneCharacter(const char* term, int rows, int columns) {
  EditorOnPty editor(term, rows, columns);
  if (!editor.started) return -1;
  for (int i = 0; i < 20; ++i) SendToPty(editor.pty, kKeyDown);
  for (int i = 0; i < 30; ++i) SendToPty(editor.pty, "\x04");  // ^D: into the middle of the line
  Drain(editor.pty);
  return MeanBytesPerKey(editor.pty, "x", 10);
}

void BM_TerminalBytesTypeOneCharacter(benchmark::State& bench, const char* term) {
  for (auto _ : bench) {
    const double bytes = BytesTypingOneCharacter(term, 25, 80);
    if (bytes < 0) return bench.SkipWithError("no pseudo-terminal");
    Report(bench, bytes);
  }
}

// The same keystroke on a 200x60 terminal (the goal: no more bytes than at 80x25).
void BM_TerminalBytesTypeOneCharacter200x60(benchmark::State& bench) {
  for (auto _ : bench) {
    const double bytes = BytesTypingOneCharacter("xterm-256color", 60, 200);
    if (bytes < 0) return bench.SkipWithError("no pseudo-terminal");
    Report(bench, bytes);
  }
}

void BM_TerminalBytesCursorDownOneLine(benchmark::State& bench, const char* term) {
  for (auto _ : bench) {
    EditorOnPty editor(term);
    if (!editor.started) return bench.SkipWithError("no pseudo-terminal");
    for (int i = 0; i < 4; ++i) SendToPty(editor.pty, kKeyDown);
    Drain(editor.pty);
    Report(bench, MeanBytesPerKey(editor.pty, kKeyDown, 8));
  }
}

void BM_TerminalBytesEditorPageDown(benchmark::State& bench) {
  for (auto _ : bench) {
    EditorOnPty editor;
    if (!editor.started) return bench.SkipWithError("no pseudo-terminal");
    Report(bench, MeanBytesPerKey(editor.pty, kKeyPageDown, 5));
  }
}

// The bytes of the redraw steps' child: the first screen, then `steps` keys, the last one measured.
double BytesOfRedrawStep(int steps, int rows, int columns) {
  PtySession pty;
  pty.rows = rows;
  pty.columns = columns;
  if (!StartOnPty(pty, EditorDirectory(), RunRedrawStepsOnTerminal)) return -1;
  Drain(pty, 300);
  for (int step = 1; step < steps; ++step) {
    SendToPty(pty, "a");
    Drain(pty);
  }
  const double bytes = MeanBytesPerKey(pty, "a", 1);
  StopPty(pty);
  return bytes;
}

// The editor's screen drawn again after the terminal grew from 80x25 to 200x60 (the goal: no more
// than the whole 200x60 screen drawn onto a blank terminal).
void BM_TerminalBytesRedrawAfterResize(benchmark::State& bench) {
  for (auto _ : bench) {
    EditorOnPty editor;
    if (!editor.started) return bench.SkipWithError("no pseudo-terminal");
    ResizePty(editor.pty, 60, 200);
    Report(bench, static_cast<double>(Drain(editor.pty)));
    ShowSent(editor.pty.recent);
  }
}

void BM_TerminalBytesOneRowRedrawn(benchmark::State& bench) {
  for (auto _ : bench) {
    const double bytes = BytesOfRedrawStep(2, 25, 80);
    if (bytes < 0) return bench.SkipWithError("no pseudo-terminal");
    Report(bench, bytes);
  }
}

void BM_TerminalBytesWholeScreenRedrawn(benchmark::State& bench, int rows, int columns) {
  for (auto _ : bench) {
    const double bytes = BytesOfRedrawStep(4, rows, columns);
    if (bytes < 0) return bench.SkipWithError("no pseudo-terminal");
    Report(bench, bytes);
  }
}

BENCHMARK_CAPTURE(BM_TerminalBytesTypeOneCharacter, xterm, "xterm-256color")->Iterations(1);
BENCHMARK_CAPTURE(BM_TerminalBytesTypeOneCharacter, tmux, "tmux-256color")->Iterations(1);
BENCHMARK(BM_TerminalBytesTypeOneCharacter200x60)->Iterations(1);
BENCHMARK(BM_TerminalBytesRedrawAfterResize)->Iterations(1);
BENCHMARK_CAPTURE(BM_TerminalBytesCursorDownOneLine, xterm, "xterm-256color")->Iterations(1);
BENCHMARK_CAPTURE(BM_TerminalBytesCursorDownOneLine, tmux, "tmux-256color")->Iterations(1);
BENCHMARK(BM_TerminalBytesEditorPageDown)->Iterations(1);
BENCHMARK(BM_TerminalBytesOneRowRedrawn)->Iterations(1);
BENCHMARK_CAPTURE(BM_TerminalBytesWholeScreenRedrawn, 80x25, 25, 80)->Iterations(1);
BENCHMARK_CAPTURE(BM_TerminalBytesWholeScreenRedrawn, 200x60, 60, 200)->Iterations(1);

// --- the program itself: reader, idle command bar, start-up --------------------------------------

std::string ProgramPath() { return BuildDirectory() + "korvane"; }

// A setup the program starts in without its title screen (which waits for a key): the title is
// left out when KORVANE.EXE is in the current directory.
void SkipTitle(const std::string& dir) { WriteWholeFile(dir + "KORVANE.EXE", ""); }

// The demo setup as `make demo` runs it: a copy, the shipped data files and the compiled nodelist.
struct DemoSetup {
  ScratchDirectory scratch{"bench-demo"};
  std::string dir = scratch.path + "demo/";
  bool ok = false;
  DemoSetup() {
    const std::string source = SourceDirectory();
    std::error_code error;
    std::filesystem::copy(source + "demo", dir, std::filesystem::copy_options::recursive, error);
    if (error) return;
    std::filesystem::copy_file(source + "data/KORVAERR.MSG", dir + "KORVAERR.MSG", error);
    ok = !error && CompileNodelistIn(dir);
    SkipTitle(dir);
  }
};

const DemoSetup& Demo() {
  static const DemoSetup setup;
  return setup;
}

// 10,000 messages in the netmail area, from and to nodes of a 20,000-node nodelist.
struct BigSetup {
  ScratchDirectory scratch{"bench-big"};
  std::string dir = scratch.path;
  bool ok = false;
  BigSetup() {
    const SampleNodelist nodelist = WriteSampleNodelist(dir, 20000, 5000);
    if (!CompileNodelistIn(dir)) return;
    WriteWholeFile(dir + "KORVANE.CFG", PointConfig("Tom Gardner", "NETMAIL/", "EXTERNAL NODESEARCH ON\r\n"));
    WriteWholeFile(dir + "KORVANE.ARE", "ECHO/ An echo area\r\n");
    std::filesystem::create_directories(dir + "NETMAIL");
    std::filesystem::create_directories(dir + "ECHO");
    std::error_code error;
    std::filesystem::copy_file(SourceDirectory() + "data/KORVAERR.MSG", dir + "KORVAERR.MSG", error);
    std::string paragraph;
    for (int i = 0; i < 12; ++i)
      paragraph += "A netmail of an ordinary length, as a busy point collects them over the years.\r\n";
    for (int n = 1; n <= 10000; ++n) {
      const auto& from = nodelist.addresses[(n * 7919) % nodelist.addresses.size()];
      FixtureMessage m;
      m.from = nodelist.sysops[(n * 7919) % nodelist.sysops.size()];
      m.subject = "Message number " + std::to_string(n);
      m.origNet = from.first;
      m.origNode = from.second;
      m.text = paragraph;
      WriteWholeFile(dir + "NETMAIL/" + std::to_string(n) + ".MSG", MessageBytes(m));
    }
    SkipTitle(dir);
    ok = true;
  }
};

const BigSetup& Big() {
  static const BigSetup setup;
  return setup;
}

struct ProgramOnPty {
  PtySession pty;
  bool shown = false;  // the first message is on the screen
  explicit ProgramOnPty(const std::string& dir) {
    if (StartProgramOnPty(pty, dir, {ProgramPath()})) shown = DrainUntil(pty, "Message #");
  }
  ~ProgramOnPty() { StopPty(pty); }
};

bool ProgramBuilt(benchmark::State& bench) {
  if (access(ProgramPath().c_str(), X_OK) == 0) return true;
  bench.SkipWithError(("no program at " + ProgramPath()).c_str());
  return false;
}

void BM_TerminalBytesReaderPageDown(benchmark::State& bench) {
  if (!ProgramBuilt(bench) || !Demo().ok) return bench.SkipWithError("demo setup failed");
  for (auto _ : bench) {
    ProgramOnPty program(Demo().dir);
    if (!program.shown) return bench.SkipWithError("the program showed no message");
    SendToPty(program.pty, "8\r");  // the demo's long message
    Drain(program.pty);
    long long total = 0;
    const int times = 4;
    for (int i = 0; i < times; ++i) {
      SendToPty(program.pty, kKeyPageDown);
      total += Drain(program.pty);
      SendToPty(program.pty, kKeyHome);
      Drain(program.pty);
    }
    Report(bench, static_cast<double>(total) / times);
  }
}

// One message of about 7 KB in short lines, the first shown at start: two full pages at 200x60.
struct LongMessageSetup {
  ScratchDirectory scratch{"bench-long-message"};
  std::string dir = scratch.path;
  LongMessageSetup() {
    WriteWholeFile(dir + "KORVANE.CFG", PointConfig("Tom Gardner", "NETMAIL/"));
    std::filesystem::create_directories(dir + "NETMAIL");
    FixtureMessage m;
    m.text = EditorText().substr(0, 7000);
    WriteWholeFile(dir + "NETMAIL/1.MSG", MessageBytes(m));
    std::error_code error;
    std::filesystem::copy_file(SourceDirectory() + "data/KORVAERR.MSG", dir + "KORVAERR.MSG", error);
    SkipTitle(dir);
  }
};

// PgDn from the first page, averaged over a few (Home between them), per text row shown.
double ReaderPageDownBytesPerRow(int rows, int columns) {
  static const LongMessageSetup setup;
  PtySession pty;
  pty.rows = rows;
  pty.columns = columns;
  if (!StartProgramOnPty(pty, setup.dir, {ProgramPath()}) || !DrainUntil(pty, "Message #")) return -1;
  long long total = 0;
  const int times = 4;
  for (int i = 0; i < times; ++i) {
    SendToPty(pty, kKeyPageDown);
    total += Drain(pty);
    ShowSent(pty.recent);
    SendToPty(pty, kKeyHome);
    Drain(pty);
  }
  StopPty(pty);
  const int textRows = rows - 9;  // rows 7 .. rows - 3
  return static_cast<double>(total) / times / textRows;
}

// The goal: no more bytes per text row at 200x60 than at 80x25.
void BM_TerminalBytesReaderPageDownPerRow(benchmark::State& bench, int rows, int columns) {
  if (!ProgramBuilt(bench)) return;
  for (auto _ : bench) {
    const double bytes = ReaderPageDownBytesPerRow(rows, columns);
    if (bytes < 0) return bench.SkipWithError("the program showed no message");
    bench.counters["bytes/row"] = bytes;
  }
}

void BM_TerminalBytesReaderNewMessage(benchmark::State& bench) {
  if (!ProgramBuilt(bench) || !Demo().ok) return bench.SkipWithError("demo setup failed");
  for (auto _ : bench) {
    ProgramOnPty program(Demo().dir);
    if (!program.shown) return bench.SkipWithError("the program showed no message");
    SendToPty(program.pty, "1\r");
    Drain(program.pty);
    ReportKeys(bench, program.pty, kKeyRight, 5);  // 1 -> 2 -> 3 -> 5 -> 6 -> 8
  }
}

// A key in the message list of the 10,000-message area, after L showed its first screen.
void MessageListKey(benchmark::State& bench, const char* key, int times) {
  if (!ProgramBuilt(bench) || !Big().ok) return bench.SkipWithError("big setup failed");
  for (auto _ : bench) {
    ProgramOnPty program(Big().dir);
    if (!program.shown) return bench.SkipWithError("the program showed no message");
    SendToPty(program.pty, "L");
    if (!DrainUntil(program.pty, "Written")) return bench.SkipWithError("the list did not open");
    ReportKeys(bench, program.pty, key, times);
  }
}

void BM_TerminalBytesMessageListDown(benchmark::State& bench) { MessageListKey(bench, kKeyDown, 8); }
void BM_TerminalBytesMessageListPageDown(benchmark::State& bench) { MessageListKey(bench, kKeyPageDown, 5); }

BENCHMARK(BM_TerminalBytesReaderPageDown)->Iterations(1);
BENCHMARK(BM_TerminalBytesReaderNewMessage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerminalBytesMessageListDown)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerminalBytesMessageListPageDown)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalBytesReaderPageDownPerRow, 80x25, 25, 80)->Iterations(1);
BENCHMARK_CAPTURE(BM_TerminalBytesReaderPageDownPerRow, 200x60, 60, 200)->Iterations(1);

// CPU used by the program while it waits for a key for kIdleSeconds, and its wake-ups.
void MeasureIdle(benchmark::State& bench, PtySession& pty) {
  const long long cpuBefore = ProcessCpuMicroseconds(pty.child);
  const long long wakeupsBefore = VoluntarySwitches(pty.child);
  const long long bytesBefore = pty.outputBytes;
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  Drain(pty, 50);
  bench.counters["cpu_ms"] = static_cast<double>(ProcessCpuMicroseconds(pty.child) - cpuBefore) / 1000.0;
  bench.counters["wakeups"] = static_cast<double>(VoluntarySwitches(pty.child) - wakeupsBefore);
  bench.counters["bytes"] = static_cast<double>(pty.outputBytes - bytesBefore);
}

void BM_IdleCommandBar(benchmark::State& bench) {
  if (!ProgramBuilt(bench) || !Demo().ok) return bench.SkipWithError("demo setup failed");
  for (auto _ : bench) {
    ProgramOnPty program(Demo().dir);
    if (!program.shown) return bench.SkipWithError("the program showed no message");
    MeasureIdle(bench, program.pty);
  }
}

void BM_IdleEditor(benchmark::State& bench) {
  for (auto _ : bench) {
    EditorOnPty editor;
    if (!editor.started) return bench.SkipWithError("no pseudo-terminal");
    MeasureIdle(bench, editor.pty);
  }
}

BENCHMARK(BM_IdleCommandBar)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleEditor)->Iterations(1)->Unit(benchmark::kSecond);

// From the start of the process to the last byte of the first message's screen.
void StartUpIn(benchmark::State& bench, const std::string& dir) {
  for (auto _ : bench) {
    const auto start = std::chrono::steady_clock::now();
    PtySession pty;
    if (!StartProgramOnPty(pty, dir, {ProgramPath()}) || !DrainUntil(pty, "Message #")) {
      ShowSent(pty.recent);
      StopPty(pty);
      return bench.SkipWithError("the program showed no message");
    }
    bench.SetIterationTime(std::chrono::duration<double>(pty.lastOutput - start).count());
    StopPty(pty);
  }
}

void BM_StartUpDemo(benchmark::State& bench) {
  if (!ProgramBuilt(bench) || !Demo().ok) return bench.SkipWithError("demo setup failed");
  StartUpIn(bench, Demo().dir);
}

void BM_StartUp10000Messages20000Nodes(benchmark::State& bench) {
  if (!ProgramBuilt(bench) || !Big().ok) return bench.SkipWithError("big setup failed");
  StartUpIn(bench, Big().dir);
}

// The program's own share of start-up, in this process on the headless backend: configuration,
// areas, nodelist files, the area scan and the first message, without process start and terminal.
void StartUpInProcess(benchmark::State& bench, const std::string& dir) {
  const std::string home = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
  for (auto _ : bench) {
    Host host;
    HeadlessBackend backend;
    AttachHeadless(host, backend);
    auto state = std::make_unique<State>();
    state->host = &host;
    char program[] = "korvane";
    char* argv[] = {program, nullptr};
    try {
      StartUp(*state, 1, argv);
    } catch (const ProgramEnded& ended) {
      std::string screen;
      for (int row = 0; row < 3; ++row) {
        for (const Cell& cell : host.screen.cell[row]) screen += Cp437CellByte(cell.ch);
        screen += '|';
      }
      const std::string why = "the start-up ended the program with " + std::to_string(ended.code) + ": " + screen;
      bench.SkipWithError(why.c_str());
      break;
    }
    benchmark::DoNotOptimize(host.screen.cell[0][0]);
    // The program keeps its nodelist files open to its end; thousands of start-ups here must not.
    NodelistState& nodelist = state->nodelist;
    CloseKeyIndex(*state, nodelist.NameIndex);
    CloseKeyIndex(*state, nodelist.NumberIndex);
    CloseKeyedData(*state, nodelist.NodelistData);
  }
  std::filesystem::current_path(home);
}

void BM_StartUpInProcessDemo(benchmark::State& bench) {
  if (!Demo().ok) return bench.SkipWithError("demo setup failed");
  StartUpInProcess(bench, Demo().dir);
}

void BM_StartUpInProcess10000Messages20000Nodes(benchmark::State& bench) {
  if (!Big().ok) return bench.SkipWithError("big setup failed");
  StartUpInProcess(bench, Big().dir);
}

BENCHMARK(BM_StartUpDemo)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpInProcessDemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp10000Messages20000Nodes)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpInProcess10000Messages20000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
