// What every fuzz target shares: a private temporary directory per process, one headless program
// per process renewed after every input, EndProgram's unwinding taken as the valid outcome it
// is, and a check that an input which came back normally left no file open.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/message_area.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "state/state.h"

// For the targets' own checking code: its branches tell libFuzzer nothing about the program, and
// comparisons traced cell by cell over whole screens cost more than the program's drawing.
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))

namespace fuzz {

// Stops the run with a message; libFuzzer saves the input as a crash.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}
[[noreturn]] inline void Fail(const std::string& what) { Fail(what.c_str()); }

// The message stays a plain literal: checks run thousands of times an input (for every cell of
// every page), and a string made for each would cost an allocation each time.
FUZZ_UNTRACED inline void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// The process's own directory, removed at exit: in memory (/dev/shm) where there is one, since
// the program syncs every file it replaces, else under /tmp. Its name lives in a plain array, so
// that the exit handler does not outlive it. It stays open for the process: emptying and aging
// it go through that descriptor, with no path walked and no directory stream allocated (opendir
// takes a 32 KB buffer, which AddressSanitizer hands out fresh and fills on every input).
class WorkDirectory {
 public:
  static const std::string& Path() {
    static const std::string path = Make();
    return path;
  }
  static int Descriptor() {
    static const int fd = Open(Path().c_str());
    return fd;
  }
  // Empties the directory, so that no input sees what an earlier one left behind.
  FUZZ_UNTRACED static void Clear() {
    RemoveContents(Descriptor());
    folders_.clear();
  }
  // Makes a folder (relative to the directory) and the folders above it, remembered for Age.
  FUZZ_UNTRACED static void MakeFolders(const std::string& relativePath) {
    for (size_t slash = relativePath.find('/'); slash != std::string::npos;
         slash = relativePath.find('/', slash + 1))
      MakeFolder(relativePath.substr(0, slash));
    MakeFolder(relativePath);
  }
  // Makes the directory and the folders made in it look as if nothing had changed in them for a
  // second. The program trusts what it listed of a directory only once the directory's last
  // change lies clearly in the past; a directory written a moment ago would be listed again on
  // every probe, and a long Next would cost a listing per message number. The program makes no
  // folders of its own, so those made here are all there are.
  FUZZ_UNTRACED static void Age() {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 1;
    if (times[0].tv_nsec == 0) times[0].tv_nsec = 1;  // whole seconds widen the margin
    times[1] = times[0];
    futimens(Descriptor(), times);
    for (const std::string& folder : folders_) utimensat(Descriptor(), folder.c_str(), times, 0);
  }

 private:
  static inline char name_[64] = "";
  static inline std::vector<std::string> folders_;

  FUZZ_UNTRACED static void MakeFolder(const std::string& folder) {
    if (mkdirat(Descriptor(), folder.c_str(), 0755) == 0) folders_.push_back(folder);
  }
  // Reads the entries straight into a buffer on the stack. A read that leaves room for the
  // longest entry was the last one, which saves the empty read at the end.
  FUZZ_UNTRACED static void RemoveContents(int dir) {
    alignas(dirent64) char buffer[8192];
    lseek(dir, 0, SEEK_SET);
    for (;;) {
      const ssize_t length = getdents64(dir, buffer, sizeof buffer);
      if (length <= 0) return;
      for (ssize_t at = 0; at < length;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        if (entry->d_type == DT_DIR) {
          const int folder = openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
          if (folder >= 0) {
            RemoveContents(folder);
            close(folder);
          }
          unlinkat(dir, name, AT_REMOVEDIR);
        } else {
          unlinkat(dir, name, 0);
        }
      }
      if (static_cast<size_t>(length) + sizeof(dirent64) <= sizeof buffer) return;
    }
  }
  static int Open(const char* path) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail(std::string("cannot open the work directory ") + path);
    return fd;
  }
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

// Plain calls: a stream and a path object per file cost more than the write itself.
FUZZ_UNTRACED inline void WriteFile(const std::string& relativePath, std::string_view bytes) {
  const size_t slash = relativePath.rfind('/');
  if (slash != std::string::npos) WorkDirectory::MakeFolders(relativePath.substr(0, slash));
  const int fd =
      openat(WorkDirectory::Descriptor(), relativePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot write " + relativePath);
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(fd);
  if (written != bytes.size()) Fail("cannot write " + relativePath);
}

FUZZ_UNTRACED inline std::string ReadFile(const std::string& relativePath) {
  std::string bytes;
  const int fd = openat(WorkDirectory::Descriptor(), relativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[16384];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

// The open file descriptors up to a little beyond the highest one open: a new descriptor always
// takes the lowest free number, so one left open by an input lands within that reach. One poll
// asks about a whole block of numbers (a closed one comes back POLLNVAL), where a call per
// number cost more than many a small input. A fixed set of bits, not a tree of nodes: it is
// taken twice an input.
constexpr int kMostDescriptors = 1024;
using DescriptorSet = std::bitset<kMostDescriptors>;
FUZZ_UNTRACED inline DescriptorSet OpenDescriptors() {
  constexpr int kBlock = 64;
  constexpr int kReach = 16;
  DescriptorSet fds;
  int highest = -1;
  for (int first = 0; first <= highest + kReach; first += kBlock) {
    if (first + kBlock > kMostDescriptors) Fail("more descriptors open than the harness follows");
    pollfd probes[kBlock];
    for (int i = 0; i < kBlock; ++i) probes[i] = pollfd{first + i, 0, 0};
    if (poll(probes, kBlock, 0) < 0) Fail("cannot poll the descriptors");
    for (int i = 0; i < kBlock; ++i) {
      if (probes[i].revents & POLLNVAL) continue;
      if (first + i > highest + kReach) break;  // beyond the reach a gap of 16 sets
      fds.set(first + i);
      highest = first + i;
    }
  }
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

// The input of the targets that take a message file: a byte of options (each target says what
// its bits mean), the right margin (signed), then the file.
struct MessageInput {
  uint8_t options;
  int8_t margin;
  std::string_view file;
};
inline bool SplitMessageInput(const uint8_t* data, size_t size, MessageInput& input) {
  if (size < 2) return false;
  input.options = data[0];
  input.margin = static_cast<int8_t>(data[1]);
  input.file = std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2);
  return true;
}

// For the reading targets: the input's margin and a one-area configuration, in Mailarea, or with
// options bit 1 in the second area (which no AREA line counts), control lines shown with bit 0.
inline void ReadingSetup(State& s, const MessageInput& input, const char* secondArea) {
  s.config.settings.RightMargin = input.margin;
  s.config.AreaTable[0] = AreaEntry{"Mailarea", ""};
  s.config.AreaTable[1] = AreaEntry{secondArea, ""};
  s.config.AreaCount = 1;
  SelectArea(s, (input.options & 2) ? 1 : 0);
  s.reader.ShowKludges = (input.options & 1) != 0;
}

enum class Ending { Returned, Ended };

// What lives once per process: the host, its backend and the program's state. Each input leaves
// them renewed in place (see ~Program), which costs far less than building them anew.
struct ProcessProgram {
  Host host;
  HeadlessBackend backend;
  std::unique_ptr<State> state = std::make_unique<State>();
  // Where the process started, open, so that going back is one fchdir.
  int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  static ProcessProgram& Get() {
    static ProcessProgram program;
    return program;
  }
};

// Makes an object what a fresh one is, in place: no temporary of State's size and no member-wise
// move, and (untraced) no coverage for the special members, which every input runs alike and
// which libFuzzer would otherwise weigh on every run.
template <class T>
FUZZ_UNTRACED void Renew(T& object) {
  object.~T();
  ::new (static_cast<void*>(&object)) T();
}

// One run of the program on one input: the process's headless host and State, as fresh as new,
// with the emptied work directory as the current directory while it lives (libFuzzer's own paths
// stay relative to where it was started).
struct Program {
  Host& host = ProcessProgram::Get().host;
  HeadlessBackend& backend = ProcessProgram::Get().backend;
  std::unique_ptr<State>& state = ProcessProgram::Get().state;

  FUZZ_UNTRACED Program() {
    WorkDirectory::Clear();
    if (fchdir(WorkDirectory::Descriptor()) != 0) Fail("cannot enter " + WorkDirectory::Path());
    AttachHeadless(host, backend);
    backend.maxIdleProbes = 1000;
    state->host = &host;
  }
  // Renewing here, at the end, gives back within the input all the memory the input took:
  // libFuzzer runs an input again under the leak checker whenever it made more allocations than
  // it freed, which is what renewing at the start of the next input looked like.
  FUZZ_UNTRACED ~Program() {
    Renew(*state);
    Renew(backend);
    Renew(host);
    if (fchdir(ProcessProgram::Get().home) != 0) Fail("cannot go back to the starting directory");
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs body. The program ending through EndProgram (an I/O error report, a fatal start-up
  // condition) is a valid outcome; waiting for a key the input did not give (a reader that
  // blocks) and a file left open by a body that returned are not. Files the program left open
  // when it ended are closed here, as the process end would close them.
  template <class Body>
  Ending Run(Body body) {
    WorkDirectory::Age();
    const DescriptorSet before = OpenDescriptors();
    Ending ending = Ending::Returned;
    try {
      body(*state);
    } catch (const ProgramEnded&) {
      ending = Ending::Ended;
    } catch (const ScriptExhausted& exhausted) {
      Fail(std::string("waited for a key: ") + exhausted.what());
    }
    static const bool verbose = std::getenv("KORVANE_FUZZ_VERBOSE") != nullptr;
    if (verbose) Describe(ending);
    const DescriptorSet left = OpenDescriptors() & ~before;
    for (int fd = 0; left.any() && fd < kMostDescriptors; ++fd) {
      if (!left.test(fd)) continue;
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

  FUZZ_UNTRACED std::string Row(int row) const {
    std::string text(kScreenColumns, ' ');
    for (int column = 0; column < kScreenColumns; ++column) {
      text[column] = CellByte(host.screen.cell[row - 1][column].ch);
    }
    return text;
  }

  // Cp437CellByte's answer without its walk over the 256 glyphs (traced, a comparison a glyph)
  // for every cell beyond ASCII: printable ASCII is its own byte, the rest is looked up in the
  // glyphs sorted once. Like Cp437CellByte, the first byte with the glyph wins.
  FUZZ_UNTRACED static char CellByte(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
    if (ch < 0x80) return Cp437CellByte(ch);  // no walk below 0x80
    struct Glyph {
      char32_t ch;
      char byte;
    };
    static const std::vector<Glyph> glyphs = [] {
      std::vector<Glyph> sorted;
      for (int byte = 1; byte < 256; ++byte) {
        const char32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
        if ((byte < 32 || byte >= 127) && glyph >= 0x80) sorted.push_back({glyph, static_cast<char>(byte)});
      }
      std::stable_sort(sorted.begin(), sorted.end(), [](const Glyph& a, const Glyph& b) { return a.ch < b.ch; });
      return sorted;
    }();
    size_t low = 0, high = glyphs.size();
    while (low < high) {
      const size_t middle = (low + high) / 2;
      if (glyphs[middle].ch < ch) low = middle + 1;
      else high = middle;
    }
    return low < glyphs.size() && glyphs[low].ch == ch ? glyphs[low].byte : '?';
  }
};

// Where page n of the message shown begins, as far as the pages drawn so far tell (0 when they
// do not reach it: a damaged message draws no text pages).
inline int PageStartOf(const State& s, int n) {
  const std::vector<int>& starts = s.reader.PageStart;
  return n < static_cast<int>(starts.size()) ? starts[n] : 0;
}

// The characters of rows 23 to 25, below the text window, for comparing before and after a page
// is drawn: a fixed array, no strings made a page.
using BottomCells = std::array<char32_t, 3 * kScreenColumns>;
FUZZ_UNTRACED inline BottomCells BottomRows(const Host& host) {
  BottomCells cells;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < kScreenColumns; ++column)
      cells[row * kScreenColumns + column] = host.screen.cell[kScreenRows - 3 + row][column].ch;
  return cells;
}

}  // namespace fuzz
