/*
 * Gives the benchmarks their disk data and drives programs on a pseudo-terminal. A session goes
 * from a start function, which opens the master side, sizes it and launches the child, through
 * sends and drains, to StopPty, which closes the master and reaps the child. PtySession carries
 * the state between these calls: size and TERM are read at the start, and later reads add to its
 * counters and its recent output. The nodelist half writes text files into a directory first, and
 * a separate call then compiles them there.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "nodelist_compiler.h"

// These are the cursor keys' normal-mode sequences, ESC [ and a letter; in application cursor mode
// an xterm sends ESC O instead.
const char kKeyDown[] = "\033[B";
const char kKeyRight[] = "\033[C";
const char kKeyLeft[] = "\033[D";
const char kKeyPageDown[] = "\033[6~";
const char kKeyPageUp[] = "\033[5~";
const char kKeyHome[] = "\033[H";

// mkdtemp replaces the six X's in place, so it works on the string's own buffer and pattern holds
// the real name afterwards. Without a directory nothing can be measured, hence the abort.
ScratchDirectory::ScratchDirectory(const char* tag) {
  std::string pattern = std::string("/tmp/korvane-") + tag + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path = pattern + "/";
  owner = getpid();
}

ScratchDirectory::~ScratchDirectory() {
  // A forked child holds a copy of this object; without the check its exit would delete the
  // directory the parent still uses.
  if (getpid() != owner) return;
  if (std::getenv("KORVANE_BENCH_KEEP")) {
    std::fprintf(stderr, "kept %s\n", path.c_str());
    return;
  }
  // The overload with an error code does not throw on a file system error, which matters in a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string SourceDirectory() {
  if (const char* given = std::getenv("KORVANE_SOURCE_DIR")) return std::string(given) + "/";
  return std::filesystem::path(__FILE__).parent_path().parent_path().string() + "/";
}

std::string BuildDirectory() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("./") : self.parent_path().string() + "/";
}

// --- a generated nodelist ------------------------------------------------------------------------

namespace {

constexpr int kNodesPerNet = 200;
const char* const kFirstNames[] = {"Anna", "Bernd", "Carla", "Dieter", "Elke", "Frank", "Gisela",
                                   "Holger", "Ines", "Jens", "Karin", "Lothar", "Monika", "Norbert",
                                   "Olga", "Peter", "Renate", "Sven", "Tanja", "Uwe"};
const char* const kLastNames[] = {"Adler", "Brandt", "Claus", "Dorn", "Eber", "Falk", "Grau",
                                  "Horn", "Iser", "Jahn", "Kern", "Lang", "Mohr", "Noll", "Ott",
                                  "Pohl", "Rau", "Stein", "Thal", "Ulm", "Voss", "Wald", "Zeh"};

}  // namespace

// Entry 0 is the Zone line, so addresses and sysops hold nodes - 1 entries, in step with each
// other. Points need at least one such entry to draw a boss from, that is nodes of 2 or more.
SampleNodelist WriteSampleNodelist(const std::string& dir, int nodes, int points) {
  SampleNodelist sample;
  // The fixed seed makes the same arguments give the same files on every run, so timings can be
  // compared.
  std::mt19937 random(1);
  auto name = [&](int salt) {
    std::string sysop = kFirstNames[random() % std::size(kFirstNames)];
    sysop.append("_").append(kLastNames[random() % std::size(kLastNames)]);
    // Two names out of three carry their number and are unlike the others in the list; those with
    // a salt divisible by 3 can occur more than once.
    if (salt % 3 != 0) sysop.append("_").append(std::to_string(salt));
    return sysop;
  };
  std::ostringstream nodelist;
  nodelist << "Zone,2,Zone_Office,Europe,Zoe_Zonen,49-1,9600,CM\r\n";
  for (int n = 1; n < nodes; ++n) {
    // Entry 199 is node 199 of net 1000; entry 200 has node 0 and becomes the Host line of net
    // 1001. The entries of net 1000 follow the Zone line directly.
    const int net = 1000 + n / kNodesPerNet;
    const int node = n % kNodesPerNet;
    const std::string sysop = name(n);
    if (node == 0)
      nodelist << "Host," << net;
    else
      nodelist << "," << node;
    nodelist << ",System_" << n << ",Town_" << net << "," << sysop << ",49-" << n << ",9600,CM,XA\r\n";
    sample.addresses.push_back({static_cast<int16_t>(net), static_cast<int16_t>(node)});
    sample.sysops.push_back(sysop);
  }
  WriteWholeFile(dir + "NODELIST.TXT", nodelist.str());
  std::ostringstream pointList;
  for (int p = 0; p < points; ++p) {
    // Points come in groups of five: p = 0 to 4 are points 1 to 5 of one boss, and p = 5 draws the
    // next.
    if (p % 5 == 0) {
      const auto& boss = sample.addresses[random() % sample.addresses.size()];
      pointList << "Boss,2:" << boss.first << "/" << boss.second << "\r\n";
    }
    pointList << "," << (p % 5 + 1) << ",Point,Town," << name(p) << ",-,9600,\r\n";
  }
  WriteWholeFile(dir + "POINTS.TXT", pointList.str());
  for (std::string& typed : sample.sysops) {
    for (char& ch : typed) {
      if (ch == '_') ch = ' ';
    }
  }
  return sample;
}

bool CompileNodelistIn(const std::string& dir) {
  CompileOptions options;
  options.nodelistFile = dir + "NODELIST.TXT";
  // The points file stays unset when there is none, so a directory with only a nodelist compiles
  // too.
  if (std::filesystem::exists(dir + "POINTS.TXT")) options.pointsFile = dir + "POINTS.TXT";
  options.outputDirectory = dir;
  CompileResult result;
  return CompileNodelist(options, result);
}

// --- the pseudo-terminal ---------------------------------------------------------------------------

namespace {

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::vector<std::string> TerminalEnvironment(const PtySession& pty) {
  return {"TERM=" + pty.term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
}

// In the child: the terminal becomes the controlling terminal and the three standard streams.
void BecomeTerminalChild(int slave, const std::string& dir, const PtySession& pty) {
  // Only a session leader without a controlling terminal can acquire one, so setsid has to come
  // before the ioctl.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  dup2(slave, STDERR_FILENO);
  // If the slave was itself opened as one of descriptors 0 to 2, closing it would take away a
  // standard stream.
  if (slave > STDERR_FILENO) close(slave);
  if (chdir(dir.c_str()) != 0) _exit(126);
  for (const std::string& setting : TerminalEnvironment(pty)) {
    const size_t equals = setting.find('=');
    setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
  }
  // Screen libraries may prefer these variables to the terminal's real size, so inherited values
  // would hide pty.rows and pty.columns.
  unsetenv("COLUMNS");
  unsetenv("LINES");
}

// A master side whose slave is rows x columns; the slave's name in *slaveName.
int OpenPtyMaster(std::string* slaveName, int rows, int columns) {
  // Close-on-exec keeps the master out of spawned programs; a copy held there would keep the
  // terminal open after StopPty closes ours.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return -1;
  const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
  if (!name) {
    close(master);
    return -1;
  }
  *slaveName = name;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // Set before a child exists, so that its first look at the size is already right.
  ioctl(master, TIOCSWINSZ, &size);
  return master;
}

void Started(PtySession& pty, int master, pid_t child) {
  pty.master = master;
  pty.child = child;
  pty.outputBytes = 0;
  pty.recent.clear();
}

}  // namespace

bool StartOnPty(PtySession& pty, const std::string& dir, const std::function<void()>& run) {
  std::string slaveName;
  const int master = OpenPtyMaster(&slaveName, pty.rows, pty.columns);
  if (master < 0) return false;
  // Output still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(master);
    return false;
  }
  if (child == 0) {
    close(master);
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) _exit(125);
    BecomeTerminalChild(slave, dir, pty);
    run();
    // _exit skips the exit handlers and static destructors that the child copied from the
    // benchmark process.
    _exit(0);
  }
  Started(pty, master, child);
  return true;
}

// posix_spawn rather than fork, so that a start-up time does not include copying this process.
// A new session leader that opens a terminal gets it as its controlling terminal.
bool StartProgramOnPty(PtySession& pty, const std::string& dir, const std::vector<std::string>& argv) {
  std::string slaveName;
  const int master = OpenPtyMaster(&slaveName, pty.rows, pty.columns);
  if (master < 0) return false;
  posix_spawn_file_actions_t actions;
  // The actions run in the order added: standard input must be open on the slave before it can be
  // duplicated to the other two.
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slaveName.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> environment;
  for (char** setting = environ; *setting; ++setting) {
    const std::string name(*setting, std::strcspn(*setting, "="));
    // Dropping the inherited values first leaves one entry per name once the session's own
    // settings are appended.
    if (name != "TERM" && name != "LANG" && name != "LC_ALL" && name != "COLUMNS" && name != "LINES")
      environment.push_back(*setting);
  }
  // The environment array only points into these strings, so they must stay alive until
  // posix_spawn has returned.
  const std::vector<std::string> settings = TerminalEnvironment(pty);
  for (const std::string& setting : settings) environment.push_back(const_cast<char*>(setting.c_str()));
  environment.push_back(nullptr);
  pid_t child = -1;
  const int error = posix_spawn(&child, args[0], &actions, &attributes, args.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    close(master);
    return false;
  }
  Started(pty, master, child);
  return true;
}

void ResizePty(PtySession& pty, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(pty.master, TIOCSWINSZ, &size);  // the terminal's processes hear of it by SIGWINCH
  pty.rows = rows;
  pty.columns = columns;
}

void SendToPty(PtySession& pty, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = write(pty.master, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

namespace {

// One read of what is waiting, within timeoutMs; false when nothing came (or the child is gone).
bool ReadSome(PtySession& pty, int timeoutMs) {
  pollfd ready = {pty.master, POLLIN, 0};
  if (poll(&ready, 1, timeoutMs) <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(pty.master, buffer, sizeof buffer);
  // On Linux, reading a master whose slave side is closed everywhere fails with EIO, so a finished
  // child also ends here.
  if (n <= 0) return false;
  pty.recent.append(buffer, static_cast<size_t>(n));
  pty.outputBytes += n;
  pty.lastOutput = std::chrono::steady_clock::now();
  return true;
}

}  // namespace

// Each read starts a new quiet period. The limit is tested between reads, so with the defaults a
// call can last about 10150 ms. For timing, lastOutput leaves out the final quiet wait.
long long Drain(PtySession& pty, int quietMs, int limitMs) {
  pty.recent.clear();
  const long long deadline = NowMs() + limitMs;
  while (NowMs() < deadline && ReadSome(pty, quietMs)) {
  }
  return static_cast<long long>(pty.recent.size());
}

bool DrainUntil(PtySession& pty, const std::string& text, int limitMs) {
  pty.recent.clear();
  const long long deadline = NowMs() + limitMs;
  while (pty.recent.find(text) == std::string::npos) {
    const long long left = deadline - NowMs();
    if (left <= 0) return false;
    ReadSome(pty, static_cast<int>(left));
  }
  // Drain clears recent, so the part that held the text is saved and put back in front. This last
  // Drain has its own default limits, which come on top of limitMs.
  const std::string seen = pty.recent;
  Drain(pty);
  pty.recent = seen + pty.recent;
  return true;
}

// Allows the child 200 waits of 10 ms, about two seconds, to end after the hangup, then kills it.
// Both fields end as -1, so a second call does nothing.
void StopPty(PtySession& pty) {
  if (pty.master >= 0) close(pty.master);  // a hangup for the program
  pty.master = -1;
  if (pty.child <= 0) return;
  for (int waited = 0; waited < 200; ++waited) {
    if (waitpid(pty.child, nullptr, WNOHANG) == pty.child) {
      pty.child = -1;
      return;
    }
    usleep(10000);
  }
  kill(pty.child, SIGKILL);
  waitpid(pty.child, nullptr, 0);
  pty.child = -1;
}

long long ProcessCpuMicroseconds(pid_t pid) {
  // schedstat counts in nanoseconds; stat only in clock ticks (10 ms), too coarse for an idle loop.
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long runNs = -1;
  // The first number is the time on the processor in nanoseconds; 2500000 gives 2500 microseconds.
  // When it cannot be read, stat serves instead.
  if (schedstat >> runNs) return runNs / 1000;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The program name stands in parentheses and may itself hold blanks or parentheses, so counting
  // starts after the last one. The first field read is therefore number 3; 14 and 15 are user and
  // system ticks. At 100 ticks a second, 7 ticks give 70000 microseconds.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::atoll(field.c_str());
    if (i == 15) system = std::atoll(field.c_str());
  }
  return (user + system) * 1000000 / sysconf(_SC_CLK_TCK);
}

long long VoluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The match must be at the start of the line, or the nonvoluntary_ctxt_switches line would fit
    // as well; 24 is the length of the label with its colon.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atoll(line.c_str() + 24);
  }
  return -1;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  // Unlike StartProgramOnPty this searches PATH, so argv[0] can be a bare command name.
  const int error = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  // A program ended by a signal has no exit status and gives -1 as well.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
