// What several benchmark files share: scratch directories, where the source and the built
// programs are, a generated nodelist, and a pseudo-terminal with a program on its other side.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A directory under /tmp that is removed with everything in it when this goes, by the process
// that made it only: a child on a pseudo-terminal ends through exit() and runs these too. With
// KORVANE_BENCH_KEEP set it is kept (and named on stderr), to run the program on it by hand.
struct ScratchDirectory {
  std::string path;  // ends with '/'
  pid_t owner;
  explicit ScratchDirectory(const char* tag);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};

void WriteWholeFile(const std::string& path, const std::string& bytes);
// The repository (demo/, data/), and the folder this benchmark program was built into (korvane).
std::string SourceDirectory();
std::string BuildDirectory();

// A nodelist of `nodes` nodes in nets of 200 and `points` points under random bosses, written
// as NODELIST.TXT and POINTS.TXT into dir. Gives each node's net/node and its sysop as typed.
struct SampleNodelist {
  std::vector<std::pair<int16_t, int16_t>> addresses;
  std::vector<std::string> sysops;  // blanks where the list has underscores
};
SampleNodelist WriteSampleNodelist(const std::string& dir, int nodes, int points);
// Compiles dir's NODELIST.TXT (and POINTS.TXT when there) into dir; false when it failed.
bool CompileNodelistIn(const std::string& dir);

// A program on the slave side of a pseudo-terminal (80x25 unless set before the start; TERM as set
// before the start, UTF-8), with everything it writes to the terminal read back from the master side.
struct PtySession {
  std::string term = "xterm-256color";
  int rows = 25;
  int columns = 80;
  int master = -1;
  pid_t child = -1;
  long long outputBytes = 0;  // everything read so far
  std::string recent;         // what the last Drain read
  std::chrono::steady_clock::time_point lastOutput;  // when the last bytes came
};
// Starts run() in a child process whose standard input, output and error are the terminal and
// whose current directory is dir. run() must not return (it ends the child when it does).
bool StartOnPty(PtySession& pty, const std::string& dir, const std::function<void()>& run);
// Starts a program on the terminal: argv[0] is its path.
bool StartProgramOnPty(PtySession& pty, const std::string& dir, const std::vector<std::string>& argv);
void SendToPty(PtySession& pty, const std::string& bytes);
// Changes the terminal's size, as a user resizing the window does.
void ResizePty(PtySession& pty, int rows, int columns);
// Reads until the terminal has been quiet for quietMs (or limitMs passed); the bytes read.
long long Drain(PtySession& pty, int quietMs = 150, int limitMs = 10000);
// Reads until the output since the call contains text, then until quiet; false on timeout.
bool DrainUntil(PtySession& pty, const std::string& text, int limitMs = 20000);
// Hangs up the terminal and collects the child.
void StopPty(PtySession& pty);

// CPU time (user + system) that a process has used so far, in microseconds, and how often it
// gave the processor up on its own (each wake-up of an idle loop counts one).
long long ProcessCpuMicroseconds(pid_t pid);
long long VoluntarySwitches(pid_t pid);

// Runs a program to its end with its output thrown away; its exit status, or -1 when it could
// not be started.
int RunProgram(const std::vector<std::string>& argv, const std::string& dir);

// Bytes of a key as an xterm sends it.
extern const char kKeyDown[];
extern const char kKeyRight[];
extern const char kKeyLeft[];
extern const char kKeyPageDown[];
extern const char kKeyPageUp[];
extern const char kKeyHome[];
