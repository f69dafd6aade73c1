// What every fuzz target shares: a private temporary directory per process, a fresh headless
// program per input, EndProgram's unwinding taken as the valid outcome it is, and a check that
// an input which came back normally left no file open.
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "state/state.h"

namespace fuzz {

// Stops the run with a message; libFuzzer saves the input as a crash.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void Check(bool holds, const std::string& what) {
  if (!holds) Fail(what);
}

// The process's own directory, removed at exit: in memory (/dev/shm) where there is one, since
// the program syncs every file it replaces, else under /tmp. Its name lives in a plain array, so
// that the exit handler does not outlive it.
class WorkDirectory {
 public:
  static const std::string& Path() {
    static const std::string path = Make();
    return path;
  }
  // Empties the directory, so that no input sees what an earlier one left behind.
  static void Clear() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Path(), ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }

 private:
  static inline char name_[64] = "";
  static std::string Make() {
    const bool inMemory = access("/dev/shm", W_OK) == 0;
    std::snprintf(name_, sizeof name_, "%s/korvane-fuzz-XXXXXX", inMemory ? "/dev/shm" : "/tmp");
    if (!mkdtemp(name_)) Fail(std::string("cannot make a work directory ") + name_);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(name_, ignored);
    });
    return name_;
  }
};

inline void WriteFile(const std::string& relativePath, std::string_view bytes) {
  const std::filesystem::path path = std::filesystem::path(WorkDirectory::Path()) / relativePath;
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + relativePath);
}

inline std::string ReadFile(const std::string& relativePath) {
  std::ifstream in(std::filesystem::path(WorkDirectory::Path()) / relativePath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::set<int> OpenDescriptors() {
  std::set<int> fds;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return fds;
  const int own = dirfd(dir);
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) fds.insert(fd);
  }
  closedir(dir);
  return fds;
}

// The input split at a separator into at most `parts` pieces (the last takes the rest).
inline std::vector<std::string_view> Split(std::string_view input, std::string_view separator,
                                           size_t parts) {
  std::vector<std::string_view> pieces;
  while (pieces.size() + 1 < parts) {
    const size_t at = input.find(separator);
    if (at == std::string_view::npos) break;
    pieces.push_back(input.substr(0, at));
    input.remove_prefix(at + separator.size());
  }
  pieces.push_back(input);
  pieces.resize(parts);
  return pieces;
}

enum class Ending { Returned, Ended };

// One run of the program on one input: a fresh headless host and State, with the emptied work
// directory as the current directory while it lives (libFuzzer's own paths stay relative to
// where it was started).
struct Program {
  std::filesystem::path home = std::filesystem::current_path();
  Host host;
  HeadlessBackend backend;
  std::unique_ptr<State> state = std::make_unique<State>();

  Program() {
    WorkDirectory::Clear();
    if (chdir(WorkDirectory::Path().c_str()) != 0) Fail("cannot enter " + WorkDirectory::Path());
    AttachHeadless(host, backend);
    backend.maxIdleProbes = 1000;
    state->host = &host;
  }
  ~Program() {
    if (chdir(home.c_str()) != 0) Fail("cannot go back to " + home.string());
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs body. The program ending through EndProgram (an I/O error report, a fatal start-up
  // condition) is a valid outcome; waiting for a key the input did not give (a reader that
  // blocks) and a file left open by a body that returned are not. Files the program left open
  // when it ended are closed here, as the process end would close them.
  template <class Body>
  Ending Run(Body body) {
    const std::set<int> before = OpenDescriptors();
    Ending ending = Ending::Returned;
    try {
      body(*state);
    } catch (const ProgramEnded&) {
      ending = Ending::Ended;
    } catch (const ScriptExhausted& exhausted) {
      Fail(std::string("waited for a key: ") + exhausted.what());
    }
    if (std::getenv("KORVANE_FUZZ_VERBOSE")) Describe(ending);
    for (int fd : OpenDescriptors()) {
      if (before.count(fd)) continue;
      if (ending == Ending::Returned) Fail("a file was left open (descriptor " + std::to_string(fd) + ")");
      close(fd);
    }
    return ending;
  }

  // For reproducing an input by hand (KORVANE_FUZZ_VERBOSE=1): how it ended, and the screen.
  void Describe(Ending ending) const {
    static const char* const kEndings[] = {"returned", "ended the program"};
    std::fprintf(stderr, "input %s\n", kEndings[static_cast<int>(ending)]);
    for (int row = 1; row <= kScreenRows; ++row) {
      std::string text = Row(row);
      text.erase(text.find_last_not_of(' ') + 1);
      std::fprintf(stderr, "%2d|%s\n", row, text.c_str());
    }
  }

  std::string Row(int row) const {
    std::string text;
    for (const Cell& cell : host.screen.cell[row - 1]) text.push_back(static_cast<char>(cell.ch));
    return text;
  }
};

}  // namespace fuzz
