#include "nodelist_compiler.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string_view>
#include <functional>
#include <memory>
#include <utility>

#include "index_writer.h"
#include "nodelist/index_format.h"

const char* const kCompilerUsage =
    "Usage: korvane-nodelist NODELIST [--points POINTS] [--zone N] [--output DIR]\n"
    "\n"
    "Compiles a FidoNet nodelist (distribution text format) and, optionally, a points list\n"
    "(\"Boss,zone:net/node\" lines, each followed by its \",point,...\" entries) into\n"
    "Nodelist.dat, Nodelist.k1 and Nodelist.k2 for KORVANE's nodelist lookups.\n"
    "\n"
    "  --points FILE  the points list\n"
    "  --zone N       the zone to take (default: the zone of the first Zone line);\n"
    "                 entries of other zones are left out and counted\n"
    "  --output DIR   where the three files are written (default: the current directory)\n"
    "  --help         this text\n"
    "\n"
    "Malformed lines are reported with file name and line number and skipped. The files are\n"
    "written under temporary names and renamed into place when all three are complete.\n";

namespace {

constexpr char kCtrlZ = 26;

enum class LineKind { Zone, Region, Host, Node, Boss, Point, Unknown };

struct KeywordKind {
  std::string_view keyword;  // compared without regard to case
  LineKind kind;
};
constexpr KeywordKind kNodelistKeywords[] = {
    {"Zone", LineKind::Zone}, {"Region", LineKind::Region}, {"Host", LineKind::Host},
    {"Hub", LineKind::Node},  {"Pvt", LineKind::Node},      {"Hold", LineKind::Node},
    {"Down", LineKind::Node}, {"", LineKind::Node},
};
constexpr KeywordKind kPointsKeywords[] = {
    {"Boss", LineKind::Boss}, {"", LineKind::Point},     {"Point", LineKind::Point},
    {"Pvt", LineKind::Point}, {"Hold", LineKind::Point}, {"Down", LineKind::Point},
};

template <size_t N>
LineKind KindOf(std::string_view keyword, const KeywordKind (&table)[N]) {
  for (const KeywordKind& entry : table) {
    if (entry.keyword.size() == keyword.size() &&
        strncasecmp(entry.keyword.data(), keyword.data(), keyword.size()) == 0)
      return entry.kind;
  }
  return LineKind::Unknown;
}

// A list mapped into memory whole (one system call reads it), up to a Ctrl-Z.
struct MappedText {
  void* mapping = nullptr;
  size_t mappedSize = 0;
  std::string_view text;
  MappedText() = default;
  MappedText(const MappedText&) = delete;
  MappedText& operator=(const MappedText&) = delete;
  ~MappedText() {
    if (mapping != nullptr) munmap(mapping, mappedSize);
  }
};

bool MapWholeFile(const std::string& path, MappedText& mapped, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  bool ok = fd >= 0 && fstat(fd, &st) == 0;
  // A directory or a device has no contents to map; reading it tells why.
  if (ok && !S_ISREG(st.st_mode)) {
    char probe;
    ok = read(fd, &probe, 1) == 0;
  }
  if (ok && S_ISREG(st.st_mode) && st.st_size > 0) {
    mapped.mappedSize = static_cast<size_t>(st.st_size);
    mapped.mapping = mmap(nullptr, mapped.mappedSize, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ok = mapped.mapping != MAP_FAILED;
    if (!ok) mapped.mapping = nullptr;
  }
  const int savedErrno = errno;
  if (fd >= 0) close(fd);
  if (!ok) {
    error = path + ": cannot be read: " + std::strerror(savedErrno);
    return false;
  }
  mapped.text = std::string_view(static_cast<const char*>(mapped.mapping), mapped.mapping ? mapped.mappedSize : 0);
  const size_t end = mapped.text.find(kCtrlZ);
  if (end != std::string_view::npos) mapped.text = mapped.text.substr(0, end);
  return true;
}

// Calls visit(line, number) for every line of the text: ended by LF, a CR before the LF dropped,
// numbered from 1.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  size_t start = 0;
  for (size_t number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line, number);
    start = end + 1;
  }
}

bool IsBlankOrComment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == ';';
}

// The first five comma-separated fields of a line (the ones the compiler reads), and how many of
// them the line has.
struct Fields {
  std::string_view field[5];
  size_t count = 0;
  std::string_view operator[](size_t i) const { return field[i]; }
  size_t size() const { return count; }
};

Fields SplitFields(std::string_view line) {
  Fields fields;
  size_t start = 0;
  while (fields.count < std::size(fields.field)) {
    const size_t comma = line.find(',', start);
    const size_t end = comma == std::string_view::npos ? line.size() : comma;
    fields.field[fields.count++] = line.substr(start, end - start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

// Underscores stand for blanks in the nodelist's text fields.
bool IsAllBlank(std::string_view field) {
  for (char ch : field) {
    if (ch != ' ' && ch != '_') return false;
  }
  return true;
}

bool ParseNumber(std::string_view text, int lowest, int& value) {
  if (text.empty() || text.size() > 5) return false;
  value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  return value >= lowest && value <= kLastRecordNumber;
}

// "zone:net/node" or "net/node"; zone 0 when not given.
bool ParseBossAddress(std::string_view rest, int& zone, int& net, int& node) {
  zone = 0;
  const size_t colon = rest.find(':');
  if (colon != std::string_view::npos) {
    if (!ParseNumber(rest.substr(0, colon), 1, zone)) return false;
    rest = rest.substr(colon + 1);
  }
  const size_t slash = rest.find('/');
  return slash != std::string_view::npos && ParseNumber(rest.substr(0, slash), 1, net) &&
         ParseNumber(rest.substr(slash + 1), 0, node);
}

// Sixteen bytes at a time, for the fixed-size images of records and keys.
typedef uint8_t Block __attribute__((vector_size(16)));

// Underscores stand for blanks in the nodelist's text fields; with `capitals`, small letters
// become capitals too. Over whole blocks of an image, so no byte is looked at one by one.
void TranslateBlocks(uint8_t* bytes, size_t blocks, bool capitals) {
  for (size_t i = 0; i < blocks; ++i) {
    Block v;
    std::memcpy(&v, bytes + 16 * i, sizeof v);
    v ^= reinterpret_cast<Block>(v == '_') & static_cast<uint8_t>('_' ^ ' ');
    if (capitals) v -= reinterpret_cast<Block>((v >= 'a') & (v <= 'z')) & static_cast<uint8_t>('a' - 'A');
    std::memcpy(bytes + 16 * i, &v, sizeof v);
  }
}

// A length byte and at most maxLength bytes of text, as they are (underscores are translated
// over the whole record).
void PutLengthPrefixed(uint8_t* at, std::string_view text, size_t maxLength) {
  const size_t length = std::min(text.size(), maxLength);
  at[0] = static_cast<uint8_t>(length);
  std::memcpy(at + 1, text.data(), length);
}

// A number right-aligned in `width` characters, blanks in front.
void PutNumberText(uint8_t* at, int value, int width) {
  int i = width;
  do {
    at[--i] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  } while (value > 0 && i > 0);
  while (i > 0) at[--i] = ' ';
}

// The same in a length-prefixed field.
void PutRightAligned(uint8_t* at, int value, int width) {
  at[0] = static_cast<uint8_t>(width);
  PutNumberText(at + 1, value, width);
}

// A Nodelist.k2 entry: the name in capitals padded to 36, then the point right-aligned in 5. The
// key is held as five big-endian numbers and a last byte, so that the sort compares numbers.
struct NameEntry {
  uint64_t word[5];
  uint8_t last;
  int16_t dataRef;

  bool operator<(const NameEntry& other) const {
    for (int i = 0; i < 5; ++i) {
      if (word[i] != other.word[i]) return word[i] < other.word[i];
    }
    if (last != other.last) return last < other.last;
    return dataRef < other.dataRef;
  }
  void KeyBytes(uint8_t* key) const {
    for (int i = 0; i < 5; ++i) {
      const uint64_t bytes = __builtin_bswap64(word[i]);
      std::memcpy(key + 8 * i, &bytes, sizeof bytes);
    }
    key[40] = last;
  }
};
static_assert(kNameKeyLength == 41 && kNameKeyNameField == 36);

NameEntry MakeNameEntry(std::string_view sysop, int point, int16_t dataRef) {
  alignas(16) uint8_t key[48];
  std::memset(key, ' ', sizeof key);
  std::memcpy(key, sysop.data(), std::min<size_t>(sysop.size(), kNameKeyNameField));
  TranslateBlocks(key, sizeof key / 16, true);
  if (point > 0) PutNumberText(key + kNameKeyNameField, point, kNameKeyPointField);
  NameEntry entry{{0, 0, 0, 0, 0}, key[40], dataRef};
  for (int i = 0; i < 5; ++i) {
    uint64_t word;
    std::memcpy(&word, key + 8 * i, sizeof word);
    entry.word[i] = __builtin_bswap64(word);  // big-endian: the numbers sort as the bytes do
  }
  return entry;
}

// A sort key and the position of the entry it stands for.
struct SortItem {
  uint64_t key;
  uint32_t index;
};

// Stable sort by bytes fromByte .. toByte - 1 (from the lowest) of each item's key, one pass per
// byte, passes over a byte that all keys share left out: tens of thousands of keys sort without a
// comparison sort's mispredicted branches. One scratch array of the items' size is all it takes.
template <int fromByte, int toByte, typename Item, typename KeyOf>
void SortByKey(std::vector<Item>& items, KeyOf keyOf) {
  if (items.empty()) return;
  constexpr int kBytes = toByte - fromByte;
  const auto digit = [&](const Item& item, int byte) { return (keyOf(item) >> (8 * (fromByte + byte))) & 0xFF; };
  size_t counts[kBytes][256] = {};
  for (const Item& item : items) {
    for (int byte = 0; byte < kBytes; ++byte) ++counts[byte][digit(item, byte)];
  }
  std::vector<Item> sorted(items.size());
  for (int byte = 0; byte < kBytes; ++byte) {
    size_t* at = counts[byte];
    if (at[digit(items[0], byte)] == items.size()) continue;
    size_t offset = 0;
    for (int value = 0; value < 256; ++value) offset += std::exchange(at[value], offset);
    for (const Item& item : items) sorted[at[digit(item, byte)]++] = item;
    items.swap(sorted);
  }
}

constexpr auto KeyOfItem = [](const SortItem& item) { return item.key; };

// names[0 .. count - 1] sorted in place: by the second eight bytes of the key, then (stable) by
// the first; the few that share all sixteen then by the whole key, each run where it lies. Eight
// bytes alone leave long runs: a common first name fills them. The entries are moved along the
// cycles of the order found, so no second array of them is needed.
void SortNames(NameEntry* names, size_t count) {
  std::vector<SortItem> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = SortItem{names[i].word[1], static_cast<uint32_t>(i)};
  SortByKey<0, 8>(order, KeyOfItem);
  for (SortItem& item : order) item.key = names[item.index].word[0];
  SortByKey<0, 8>(order, KeyOfItem);
  for (size_t first = 0; first < count; ++first) {
    if (order[first].index == first) continue;
    const NameEntry held = names[first];
    size_t at = first;
    while (true) {
      const size_t from = std::exchange(order[at].index, static_cast<uint32_t>(at));
      if (from == first) {
        names[at] = held;
        break;
      }
      names[at] = names[from];
      at = from;
    }
  }
  const auto sharePrefix = [](const NameEntry& a, const NameEntry& b) {
    return a.word[0] == b.word[0] && a.word[1] == b.word[1];
  };
  for (size_t run = 0; run < count;) {
    size_t end = run + 1;
    while (end < count && sharePrefix(names[end], names[run])) ++end;
    if (end - run > 1) std::sort(names + run, names + end);
    run = end;
  }
}

// net/node as one number whose order is that of the Nodelist.k1 key: both parts are right-aligned
// numbers of the same width.
uint32_t NumberOrder(int net, int node) { return static_cast<uint32_t>(net) << 16 | static_cast<uint32_t>(node); }

// A set of NumberOrder values (or any 32-bit keys) with a number each: open addressing in one
// table, since a nodelist's tens of thousands of entries would otherwise cost as many allocations.
class NumberTable {
 public:
  explicit NumberTable(size_t expected) {
    size_t size = 1024;
    while (size * 4 < expected * 5) size *= 2;
    slots_.assign(size, kEmpty);
  }
  // The value stored for key, or -1.
  int Find(uint32_t key) const {
    for (size_t at = Start(key);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == kEmpty) return -1;
      if (static_cast<uint32_t>(slots_[at] >> 32) == key) return static_cast<int>(slots_[at] & 0xFFFFFFFF);
    }
  }
  // False when key is there already.
  bool Insert(uint32_t key, int value) {
    if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
    for (size_t at = Start(key);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == kEmpty) {
        slots_[at] = static_cast<uint64_t>(key) << 32 | static_cast<uint32_t>(value);
        ++count_;
        return true;
      }
      if (static_cast<uint32_t>(slots_[at] >> 32) == key) return false;
    }
  }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0};  // key 0xFFFFFFFF never occurs
  // The high half (net, boss) spread over the table, the low half (node, point) added: a list's
  // consecutive entries land in neighbouring slots, so the table is walked rather than hit at
  // random, which costs a cache miss an entry.
  size_t Start(uint32_t key) const {
    return static_cast<size_t>((key >> 16) * 0x9E3779B1u + (key & 0xFFFF)) & (slots_.size() - 1);
  }
  void Grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, kEmpty);
    count_ = 0;
    for (uint64_t slot : old)
      if (slot != kEmpty) Insert(static_cast<uint32_t>(slot >> 32), static_cast<int>(slot & 0xFFFFFFFF));
  }
  std::vector<uint64_t> slots_;
  size_t count_ = 0;
};

constexpr size_t kOutputBuffer = 256 * 1024;

// One temporary output file (or one stretch of it), written through a buffer in large pieces, so
// that no file is ever held whole in memory. A failure to create or write it is kept for the end.
struct OutputFile {
  std::string finalPath, tempPath;
  int fd = -1;
  std::string error;  // why the file cannot be had, once that is known
  uint8_t* buffer = nullptr;
  size_t capacity = kOutputBuffer;  // of the buffer
  size_t used = 0;
  off_t offset = 0;  // where the next piece goes

  // Each piece is sent on its way to the disk at once, so that the fsync finds little to wait for.
  void Flush() {
    size_t done = 0;
    while (done < used && fd >= 0 && error.empty()) {
      const ssize_t wrote = pwrite(fd, buffer + done, used - done, offset + static_cast<off_t>(done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0)
        error = tempPath + ": cannot be written: " + std::strerror(wrote < 0 ? errno : ENOSPC);
      else
        done += static_cast<size_t>(wrote);
    }
    if (done > 0) sync_file_range(fd, offset, static_cast<off_t>(done), SYNC_FILE_RANGE_WRITE);
    offset += static_cast<off_t>(done);
    used = 0;
  }
  // Room for the next `size` bytes of the file.
  uint8_t* Next(size_t size) {
    if (used + size > capacity) Flush();
    uint8_t* at = buffer + used;
    used += size;
    return at;
  }
  void Put(const uint8_t* bytes, size_t size) { std::memcpy(Next(size), bytes, size); }
};

constexpr const char* kOutputNames[] = {"Nodelist.dat", "Nodelist.k1", "Nodelist.k2"};

std::string OutputPath(const std::string& directory, const char* name) {
  return (directory.empty() ? "." : directory) + "/" + name;
}

void CreateTemporary(OutputFile& file, const std::string& directory, const char* name, uint8_t* buffer) {
  file.finalPath = OutputPath(directory, name);
  file.buffer = buffer;
  std::vector<char> pattern(file.finalPath.begin(), file.finalPath.end());
  const std::string suffix = ".XXXXXX";
  pattern.insert(pattern.end(), suffix.begin(), suffix.end());
  pattern.push_back('\0');
  file.fd = mkstemp(pattern.data());
  if (file.fd < 0) {
    file.error = file.finalPath + ": cannot be created: " + std::strerror(errno);
    return;
  }
  file.tempPath = pattern.data();
  fchmod(file.fd, 0644);
}

// The last piece written (each went on its way to the disk as it was written); false (error
// set) when the file could not be had.
bool EndWriting(OutputFile& file) {
  file.Flush();
  return file.error.empty();
}

// The written file on the disk for good (fsync) and closed.
bool SyncAndClose(OutputFile& file) {
  const bool synced = fsync(file.fd) == 0;
  const int savedErrno = errno;
  const bool closed = close(file.fd) == 0;
  file.fd = -1;
  if (synced && closed) return true;
  file.error = file.tempPath + ": cannot be written: " + std::strerror(synced ? errno : savedErrno);
  return false;
}

// Below this much list text, starting threads costs more than they save.
constexpr size_t kThreadsFrom = 64 * 1024;

// Where the compiler's threads go: each on a processor of its own, the next allowed one after
// the calling thread's that the threads before it did not take (round again when there are more
// threads than processors), or on one beyond the first kOwnProcessors after the caller's, which
// are open to all of them; the calling thread is held on its own meanwhile. Left to itself, the
// scheduler here often queued a new thread behind its busy creator for one to four milliseconds
// and moved running ones, the caller too, onto each other's processors; these threads live for a
// millisecond or two, and a sleeping one woken on a processor that another had been moved onto
// waited as long again. The open ones let a thread whose own processor is busy with other work
// go elsewhere.
constexpr int kOwnProcessors = 10;  // about as many threads as a compilation starts

struct Placement {
  cpu_set_t allowed;  // as they were before the calling thread was held
  int count = 0;      // of them; below 2, threads are not placed
  int home = -1;      // the calling thread's
  std::atomic<int> placed{0};

  int NextAllowed(int cpu) const {
    do cpu = (cpu + 1) % CPU_SETSIZE;
    while (!CPU_ISSET(cpu, &allowed));
    return cpu;
  }
  // Where the next thread may run.
  cpu_set_t Next() {
    int cpu = home;
    for (int skip = placed++ % (count - 1) + 1; skip > 0; --skip) cpu = NextAllowed(cpu);
    cpu_set_t where = allowed;
    for (int owned = home, k = 0; k <= kOwnProcessors && k < count; ++k, owned = NextAllowed(owned))
      CPU_CLR(owned, &where);
    CPU_SET(cpu, &where);
    return where;
  }
};
Placement thePlacement;

// Holds the calling thread on its processor for a compilation with threads, and lets it go again.
struct HeldOnProcessor {
  bool held = false;
  explicit HeldOnProcessor(bool threaded) {
    Placement& placement = thePlacement;
    placement.home = sched_getcpu();
    CPU_ZERO(&placement.allowed);
    placement.count = threaded && placement.home >= 0 &&
                              sched_getaffinity(0, sizeof placement.allowed, &placement.allowed) == 0
                          ? CPU_COUNT(&placement.allowed)
                          : 0;
    placement.placed = 0;
    if (placement.count < 2) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(placement.home, &one);
    held = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~HeldOnProcessor() {
    if (held) sched_setaffinity(0, sizeof thePlacement.allowed, &thePlacement.allowed);
    thePlacement.count = 0;
  }
};

// Work on a thread of its own when asked for and one can be had, done at once otherwise; placed
// as above.
struct Parallel {
  std::function<void()> work;
  pthread_t thread{};
  bool started = false;

  void Start(bool threaded, std::function<void()> given) {
    if (!Launch(threaded, std::move(given))) work();
  }
  // Start without the fallback: false (nothing done) when no thread was had.
  bool Launch(bool threaded, std::function<void()> given) {
    work = std::move(given);
    pthread_attr_t attributes;
    if (!threaded || pthread_attr_init(&attributes) != 0) return started = false;
    if (thePlacement.count > 1) {
      const cpu_set_t where = thePlacement.Next();
      pthread_attr_setaffinity_np(&attributes, sizeof where, &where);
    }
    started = pthread_create(&thread, &attributes, Run, this) == 0;
    pthread_attr_destroy(&attributes);
    return started;
  }
  void Wait() {
    if (started) pthread_join(thread, nullptr);
    started = false;
  }
  static void* Run(void* self) {
    static_cast<Parallel*>(self)->work();
    return nullptr;
  }
};

// Between threads: reports that work is done one way, and the other way a word, given once, to go
// on (or to leave) that the others wait for.
struct Handover {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
  int done = 0;
  int word = 0;  // 0 until given: 1 go on, -1 leave

  void Done() {
    pthread_mutex_lock(&lock);
    ++done;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&lock);
  }
  void WaitForAll(int count) {
    pthread_mutex_lock(&lock);
    while (done < count) pthread_cond_wait(&changed, &lock);
    pthread_mutex_unlock(&lock);
  }
  // The first word given holds.
  void Give(bool goOn) {
    pthread_mutex_lock(&lock);
    if (word == 0) word = goOn ? 1 : -1;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&lock);
  }
  bool WaitForWord() {
    pthread_mutex_lock(&lock);
    while (word == 0) pthread_cond_wait(&changed, &lock);
    const bool goOn = word > 0;
    pthread_mutex_unlock(&lock);
    return goOn;
  }
};

// The files about to be replaced. Freeing a replaced file's cached pages and blocks is most of
// what a rename over it costs, and it would be done one file after the other at the very end:
// each file has a thread of its own from the start, which drops its pages while the lists are
// read (should the compilation fail, the files stay and are read from the disk again), and the
// three are let go side by side once all three renames are done, freeing one waiting for the
// disk's discard.
// Opened without blocking: a name in place may be anything.
struct ReplacedFiles {
  int fd[3] = {-1, -1, -1};
  Parallel letting[3];
  bool onThread[3] = {};
  Handover renamed;

  void Open(const std::string& directory, bool threaded) {
    if (!threaded) return;  // a small list's files are let go by the renames
    for (int i = 0; i < 3; ++i) {
      fd[i] = open(OutputPath(directory, kOutputNames[i]).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      if (fd[i] < 0) continue;
      // Nodelist.dat, the largest, is let go by the calling thread, which is awake already.
      onThread[i] = letting[i].Launch(threaded, [this, i, file = fd[i]] {
        posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
        if (i == 0) return;
        renamed.WaitForWord();
        close(file);
      });
      if (!onThread[i]) posix_fadvise(fd[i], 0, 0, POSIX_FADV_DONTNEED);
    }
  }
  void Close() {
    renamed.Give(true);
    if (fd[0] >= 0) close(fd[0]);
    for (int i = 0; i < 3; ++i) {
      if (i > 0 && fd[i] >= 0 && !onThread[i]) close(fd[i]);
      letting[i].Wait();
      fd[i] = -1;
    }
  }
  ~ReplacedFiles() { Close(); }
};

// A nodelist line after the first, context-free reading: its keyword and number read and what is
// wrong with it, if anything; its fields are found again from the line when they are needed.
enum class LineProblem : uint8_t { None, UnknownKeyword, TooFewFields, BadNumber };
struct ListLine {
  const char* start;
  size_t length;
  size_t number;     // within its piece, from 1
  int32_t value;     // the entry's number
  int32_t net;       // the net of an entry taken, -1 for one not taken
  LineKind kind;
  LineProblem problem;
  bool named;        // a sysop name, for Nodelist.k2
  std::string_view Text() const { return {start, length}; }
};

void ReadPieceLines(std::string_view text, std::vector<ListLine>& lines, size_t& lineCount) {
  lines.reserve(text.size() / 50 + 16);  // a nodelist line is 50 to 80 characters
  ForEachLine(text, [&](std::string_view line, size_t n) {
    lineCount = n;
    if (IsBlankOrComment(line)) return;
    const Fields fields = SplitFields(line);
    ListLine entry{line.data(), line.size(), n, 0, -1, KindOf(fields[0], kNodelistKeywords), LineProblem::None, false};
    int number = 0;
    if (entry.kind == LineKind::Unknown)
      entry.problem = LineProblem::UnknownKeyword;
    else if (fields.size() < 5)
      entry.problem = LineProblem::TooFewFields;
    else if (!ParseNumber(fields[1], entry.kind == LineKind::Node ? 0 : 1, number))
      entry.problem = LineProblem::BadNumber;
    else
      entry.named = !IsAllBlank(fields[4]);
    entry.value = number;
    lines.push_back(entry);
  });
}

// A node's record, built in whole blocks and copied (its lengths, digits and zeros are no
// underscores).
void PutNodeRecord(uint8_t* at, int net, int node, const Fields& fields) {
  alignas(16) uint8_t bytes[(kNodeRecordSize + 15) / 16 * 16] = {};
  PutRightAligned(bytes + kNodeNetOffset, net, kNodeNumberField);
  PutRightAligned(bytes + kNodeNodeOffset, node, kNodeNumberField);
  PutLengthPrefixed(bytes + kNodeSystemOffset, fields[2], kNodeSystemField);
  PutLengthPrefixed(bytes + kNodeLocationOffset, fields[3], kNodeLocationField);
  PutLengthPrefixed(bytes + kNodeSysopOffset, fields[4], kNodeSysopField);
  TranslateBlocks(bytes, sizeof bytes / 16, false);
  std::memcpy(at, bytes, kNodeRecordSize);
}

// From 64 KB of list text on, the nodelist is read in this many pieces, each on a thread, or in
// one piece fewer than there are processors to run them.
constexpr size_t kPieces = 4;
constexpr size_t kPieceBuffer = 64 * 1024;

// A stretch of the nodelist from a line start to a line start, and its stretch of Nodelist.dat.
struct ListPiece {
  std::string_view text;
  std::vector<ListLine> lines;  // blank and comment lines left out
  size_t lineCount = 0;
  size_t firstRecord = 0;  // the records of the pieces before
  std::unique_ptr<NameEntry[]> names;  // filled by the piece (not cleared first: all are written)
  size_t nameCount = 0;
  OutputFile records;
  std::unique_ptr<uint8_t[]> buffer;
  Parallel worker;
  bool onThread = false;
  Handover handover;  // between the piece's two halves
};

struct Compilation {
  const CompileOptions& options;
  CompileResult& result;
  int zone = 0;  // the zone taken; 0 until known
  std::vector<uint32_t> nodes;  // NumberOrder of data record n + 1
  NumberTable recordOf{0};      // NumberOrder -> data record
  NumberTable pointsSeen{0};    // boss record << 16 | point
  size_t nodeNameCount = 0;  // in the pieces
  std::vector<NameEntry> pointNames;
  std::vector<std::pair<const NameEntry*, size_t>> nameRuns;  // sorted: each piece's, then the points'
  int points = 0;
  // The three files: Nodelist.dat written by the pieces through buffers of their own, then
  // Nodelist.k1 and after it Nodelist.k2 through this one (its pages touched once). Not cleared:
  // only what is written into it is ever sent, and a small list touches little of it.
  std::unique_ptr<uint8_t[]> buffer{new uint8_t[kOutputBuffer]};
  OutputFile files[3];
  OutputFile& data = files[0];
  bool threaded = false;  // a list long enough for threads
  std::vector<ListPiece> pieces;
  Handover nodesKnown;  // for the points list
  bool piecesEnded = true;
  bool recordsWanted = false;   // the nodes can be written
  bool numbersWritten = false;  // Nodelist.k1, complete under its temporary name

  Compilation(const CompileOptions& given, CompileResult& out) : options(given), result(out), zone(given.zone) {}
  ~Compilation() { EndPieces(); }

  void Report(const std::string& file, size_t line, const std::string& text) {
    result.messages.push_back(file + ":" + std::to_string(line) + ": " + text);
  }
  void Skip(const std::string& file, size_t line, const std::string& reason) {
    Report(file, line, reason + "; line skipped");
    ++result.skippedLines;
  }

  int NodeCount() const { return static_cast<int>(nodes.size()); }
  size_t NameCount() const { return nodeNameCount + pointNames.size(); }

  // The nodelist in pieces: each piece's lines read on its thread, then taken here in the list's
  // order (zones, nets, duplicates, record numbers), each piece as soon as it is read and those
  // before it are taken, then on its thread again its records written to Nodelist.dat and its
  // names made and sorted. Once all are taken, the points list is read on a thread of its own and
  // Nodelist.k1 written here.
  void ReadLists(std::string_view text, std::string_view pointsText, ReplacedFiles& replaced) {
    const size_t others = static_cast<size_t>(std::max(thePlacement.count - 1, 1));
    pieces = std::vector<ListPiece>(threaded ? std::min(kPieces, others) : 1);
    nameRuns.resize(pieces.size() + 1);
    size_t start = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      size_t end = i + 1 == pieces.size() ? text.size() : std::max(start, text.size() * (i + 1) / pieces.size());
      if (end < text.size()) {
        const size_t newline = text.find('\n', end);
        end = newline == std::string_view::npos ? text.size() : newline + 1;
      }
      pieces[i].text = text.substr(start, end - start);
      start = end;
    }
    piecesEnded = false;
    for (ListPiece& piece : pieces) {
      piece.onThread = piece.worker.Launch(threaded, [this, &piece] {
        ReadPieceLines(piece.text, piece.lines, piece.lineCount);
        piece.handover.Done();
        if (piece.handover.WaitForWord()) WritePieceRecords(piece);
      });
    }
    Parallel pointsReading;
    const bool pointsOnThread = pointsReading.Launch(threaded, [this, pointsText] {
      nodesKnown.WaitForWord();
      ReadPoints(pointsText);
    });
    // What the taking needs is made ready while the pieces are read.
    replaced.Open(options.outputDirectory, threaded);
    const size_t expected = text.size() / 50 + 16;
    recordOf = NumberTable(expected);
    nodes.reserve(expected);
    CreateTemporary(data, options.outputDirectory, kOutputNames[0], buffer.get());
    Taking taking;
    for (ListPiece& piece : pieces) {
      if (piece.onThread)
        piece.handover.WaitForAll(1);
      else
        ReadPieceLines(piece.text, piece.lines, piece.lineCount);
      TakePiece(piece, taking);
      // Too many records are refused before anything is written; should a later piece bring
      // the count over, what was written is thrown away with the temporary file.
      const bool wanted = NodeCount() <= kLastRecordNumber && data.fd >= 0;
      if (wanted) piece.names.reset(new NameEntry[piece.nameCount]);
      piece.handover.Give(wanted);
      if (wanted && !piece.onThread) WritePieceRecords(piece);
    }
    nodesKnown.Give(true);
    recordsWanted = NodeCount() > 0 && NodeCount() <= kLastRecordNumber && data.fd >= 0;
    std::string tooLarge;
    if (recordsWanted && IndexFits(nodes.size(), tooLarge)) numbersWritten = WriteNumberIndex();
    if (!pointsOnThread) ReadPoints(pointsText);
    pointsReading.Wait();
  }

  // Where the taking of the nodelist's entries stands between pieces.
  struct Taking {
    int currentZone = 0;  // lines before the first Zone line count as the zone taken
    int currentNet = -1;
    size_t lineBase = 0;  // lines of the pieces before
  };

  void TakePiece(ListPiece& piece, Taking& taking) {
    const std::string& file = options.nodelistFile;
    int& currentZone = taking.currentZone;
    int& currentNet = taking.currentNet;
    piece.firstRecord = nodes.size();
    for (ListLine& entry : piece.lines) {
      const size_t n = taking.lineBase + entry.number;
      if (entry.problem == LineProblem::UnknownKeyword) {
        Skip(file, n, "unknown keyword \"" + std::string(SplitFields(entry.Text())[0]) + "\"");
        continue;
      }
      if (entry.problem == LineProblem::TooFewFields) {
        Skip(file, n, "too few fields (keyword, number, system, location and sysop needed)");
        continue;
      }
      if (entry.problem == LineProblem::BadNumber) {
        Skip(file, n, "bad number \"" + std::string(SplitFields(entry.Text())[1]) + "\"");
        continue;
      }
      const LineKind kind = entry.kind;
      if (kind == LineKind::Node && currentNet < 0) {
        Skip(file, n, "node entry before any Zone, Region or Host line");
        continue;
      }
      if (kind == LineKind::Zone) {
        currentZone = entry.value;
        if (zone == 0) zone = entry.value;
      }
      if (kind != LineKind::Node) currentNet = entry.value;
      if (currentZone != 0 && currentZone != zone) {
        ++result.leftOut;
        continue;
      }
      const int node = kind == LineKind::Node ? entry.value : 0;
      if (!recordOf.Insert(NumberOrder(currentNet, node), NodeCount() + 1)) {
        Skip(file, n, "node " + std::to_string(currentNet) + "/" + std::to_string(node) + " is listed twice");
        continue;
      }
      nodes.push_back(NumberOrder(currentNet, node));
      entry.net = currentNet;
      piece.nameCount += entry.named;
    }
    nodeNameCount += piece.nameCount;
    taking.lineBase += piece.lineCount;
  }

  // A piece's taken entries: their records into its stretch of Nodelist.dat, their names, sorted.
  void WritePieceRecords(ListPiece& piece) {
    OutputFile& out = piece.records;
    piece.buffer.reset(new uint8_t[kPieceBuffer]);
    out.fd = data.fd;
    out.tempPath = data.tempPath;
    out.buffer = piece.buffer.get();
    out.capacity = kPieceBuffer;
    out.offset = static_cast<off_t>(piece.firstRecord + 1) * kNodeRecordSize;
    size_t record = piece.firstRecord;
    NameEntry* name = piece.names.get();
    for (const ListLine& entry : piece.lines) {
      if (entry.net < 0) continue;
      const Fields fields = SplitFields(entry.Text());
      const auto dataRef = static_cast<int16_t>(++record);
      if (entry.named) *name++ = MakeNameEntry(fields[4], 0, dataRef);
      PutNodeRecord(out.Next(kNodeRecordSize), entry.net, entry.kind == LineKind::Node ? entry.value : 0, fields);
    }
    out.Flush();
    std::vector<ListLine>().swap(piece.lines);  // its memory serves the sort
    SortNames(piece.names.get(), piece.nameCount);
    nameRuns[static_cast<size_t>(&piece - pieces.data())] = {piece.names.get(), piece.nameCount};
  }

  // Every piece done (or told to leave); the first of their write failures is Nodelist.dat's.
  void EndPieces() {
    if (piecesEnded) return;
    piecesEnded = true;
    nodesKnown.Give(false);
    for (ListPiece& piece : pieces) {
      piece.handover.Give(false);  // for a worker not yet told
      piece.worker.Wait();
      if (data.error.empty()) data.error = piece.records.error;
    }
  }

  void ReadPoints(std::string_view text) {
    const std::string& file = options.pointsFile;
    enum class Boss { None, Listed, LeftOut } boss = Boss::None;
    int bossRecord = 0;
    std::string bossName;
    pointsSeen = NumberTable(text.size() / 30 + 16);
    pointNames.reserve(text.size() / 30 + 16);
    ForEachLine(text, [&](std::string_view line, size_t n) {
      if (IsBlankOrComment(line)) return;
      const Fields fields = SplitFields(line);
      const LineKind kind = KindOf(fields[0], kPointsKeywords);
      if (kind == LineKind::Unknown) return Skip(file, n, "unknown keyword \"" + std::string(fields[0]) + "\"");
      if (kind == LineKind::Boss) {
        int bossZone = 0, net = 0, node = 0;
        if (fields.size() < 2 || !ParseBossAddress(fields[1], bossZone, net, node)) {
          boss = Boss::LeftOut;  // its points go with it, the line itself being reported
          return Skip(file, n, "bad boss address \"" + std::string(fields.size() < 2 ? "" : fields[1]) + "\"");
        }
        bossName = std::string(fields[1]);
        const int listed = recordOf.Find(NumberOrder(net, node));
        if (bossZone != 0 && zone != 0 && bossZone != zone) {
          boss = Boss::LeftOut;
        } else if (listed < 0) {
          boss = Boss::LeftOut;
          Report(file, n, "boss " + bossName + " is not in the nodelist; its points are left out");
        } else {
          boss = Boss::Listed;
          bossRecord = listed;
        }
        return;
      }
      int point = 0;
      if (fields.size() < 5) {
        Skip(file, n, "too few fields (keyword, point, system, location and sysop needed)");
      } else if (!ParseNumber(fields[1], 1, point)) {
        Skip(file, n, "bad point number \"" + std::string(fields[1]) + "\"");
      } else if (boss == Boss::None) {
        Skip(file, n, "point entry before any Boss line");
      } else if (IsAllBlank(fields[4])) {
        Skip(file, n, "point without a sysop name");
      } else if (boss == Boss::LeftOut) {
        ++result.leftOut;
      } else if (!pointsSeen.Insert(static_cast<uint32_t>(bossRecord) << 16 | static_cast<uint32_t>(point), 0)) {
        Skip(file, n, "point " + std::to_string(point) + " of " + bossName + " is listed twice");
      } else {
        pointNames.push_back(MakeNameEntry(fields[4], point, static_cast<int16_t>(bossRecord)));
        ++points;
      }
    });
    SortNames(pointNames.data(), pointNames.size());
    nameRuns.back() = {pointNames.data(), pointNames.size()};
  }

  // Nodelist.dat gets its header, now that the count is known.
  bool EndData() {
    const std::vector<uint8_t> header = HeaderRecord(kNodeRecordSize, 0, static_cast<int16_t>(NodeCount() + 1));
    EndPieces();
    if (data.error.empty() && pwrite(data.fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
      data.error = data.tempPath + ": cannot be written: " + std::strerror(errno);
    return EndWriting(data);
  }

  // One of the two indexes under its temporary name, written from its keys in order.
  bool WriteIndexFile(int which, uint8_t* through, int keyLength, size_t count,
                      const std::function<KeyView(size_t)>& keyAt) {
    OutputFile& file = files[which];
    CreateTemporary(file, options.outputDirectory, kOutputNames[which], through);
    if (!file.error.empty()) return false;
    WriteIndex(keyLength, count, keyAt, [&](const uint8_t* bytes, size_t size) { file.Put(bytes, size); });
    return EndWriting(file);
  }

  bool WriteNumberIndex() {
    // Each net/node is there once, so the order of the numbers is the whole order; the number and
    // its record's position go in one word, sorted by its high half.
    std::vector<uint64_t> order(nodes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint64_t>(nodes[i]) << 32 | i;
    SortByKey<4, 8>(order, [](uint64_t item) { return item; });
    uint8_t key[kNumberKeyLength];
    return WriteIndexFile(1, buffer.get(), kNumberKeyLength, order.size(), [&](size_t i) {
      const auto number = static_cast<uint32_t>(order[i] >> 32);
      PutNumberText(key, static_cast<int>(number >> 16), kNodeNumberField);
      PutNumberText(key + kNodeNumberField, static_cast<int>(number & 0xFFFF), kNodeNumberField);
      return KeyView{key, sizeof key, static_cast<int16_t>((order[i] & 0xFFFFFFFF) + 1)};
    });
  }

  // The sorted runs of names (each piece's and the points') merged, least first, into `order`;
  // `merged` tells how far.
  void MergeNames(std::vector<const NameEntry*>& order, std::atomic<size_t>& merged) const {
    struct Run {
      const NameEntry* at;
      const NameEntry* end;
    };
    std::vector<Run> runs;
    for (const auto& [first, count] : nameRuns) {
      if (count > 0) runs.push_back(Run{first, first + count});
    }
    for (size_t next = 0; !runs.empty(); ++next) {
      size_t least = 0;
      for (size_t run = 1; run < runs.size(); ++run) {
        // Most names differ in their first eight bytes.
        const NameEntry& a = *runs[run].at;
        const NameEntry& b = *runs[least].at;
        if (a.word[0] != b.word[0] ? a.word[0] < b.word[0] : a < b) least = run;
      }
      order[next] = runs[least].at++;
      if (runs[least].at == runs[least].end) runs.erase(runs.begin() + static_cast<ptrdiff_t>(least));
      if (next % 256 == 255 || runs.empty()) merged.store(next + 1, std::memory_order_release);
    }
  }

  // Nodelist.k2 written and synced on a thread while its names are merged here, its pages never
  // ahead of the merging (they take the keys nearly in order).
  bool WriteNameIndex() {
    std::vector<const NameEntry*> order(NameCount());
    std::atomic<size_t> merged{0};
    const auto write = [&] {
      uint8_t key[kNameKeyLength];
      return WriteIndexFile(2, buffer.get(), kNameKeyLength, order.size(), [&](size_t i) {
        while (merged.load(std::memory_order_acquire) <= i) sched_yield();
        order[i]->KeyBytes(key);
        return KeyView{key, sizeof key, order[i]->dataRef};
      }) && SyncAndClose(files[2]);
    };
    bool written = false;
    Parallel writing;
    const bool beside = writing.Launch(threaded, [&] { written = write(); });
    MergeNames(order, merged);
    if (!beside) written = write();
    writing.Wait();
    return written;
  }

  // All three complete under temporary names first, then on the disk, then renamed into place,
  // so a full disk or a crash never leaves a half-written index in place of a good one.
  // Nodelist.k1 was written while the pieces wrote their records; Nodelist.dat and it are synced
  // on a thread while Nodelist.k2 is merged and written; the first failure in file order is the
  // one reported.
  bool Finish(std::string& error) {
    bool ok = EndData();
    if (ok) {
      bool synced = false;
      Parallel syncing;
      syncing.Start(threaded, [&] { synced = SyncAndClose(data) && numbersWritten && SyncAndClose(files[1]); });
      const bool namesWritten = WriteNameIndex();
      syncing.Wait();
      ok = synced && namesWritten;
    }
    for (OutputFile& file : files) {
      if (file.fd >= 0) close(file.fd);
      file.fd = -1;
    }
    for (OutputFile& file : files) {
      if (ok && rename(file.tempPath.c_str(), file.finalPath.c_str()) != 0) {
        file.error = file.finalPath + ": cannot be replaced: " + std::strerror(errno);
        ok = false;
      }
      if (!file.error.empty() && error.empty()) error = file.error;
    }
    if (!ok) Discard();
    return ok;
  }

  // Nothing is written after all: the temporary files go again.
  void Discard() {
    EndPieces();
    for (OutputFile& file : files) {
      if (file.fd >= 0) close(file.fd);
      file.fd = -1;
      if (!file.tempPath.empty()) unlink(file.tempPath.c_str());
    }
  }
};

}  // namespace

bool CompileNodelist(const CompileOptions& options, CompileResult& result) {
  result = CompileResult{};
  MappedText nodelist, pointsList;
  if (!MapWholeFile(options.nodelistFile, nodelist, result.error)) return false;
  if (!options.pointsFile.empty() && !MapWholeFile(options.pointsFile, pointsList, result.error)) return false;
  const bool threaded = nodelist.text.size() + pointsList.text.size() >= kThreadsFrom;
  HeldOnProcessor held(threaded);
  ReplacedFiles replaced;
  Compilation compilation(options, result);
  compilation.threaded = threaded;
  compilation.ReadLists(nodelist.text, pointsList.text, replaced);
  result.zone = compilation.zone;
  result.nodes = compilation.NodeCount();
  result.points = compilation.points;

  std::string reason;
  if (compilation.NodeCount() == 0) {
    result.error = options.nodelistFile + ": no node entries" +
                   (result.zone != 0 ? " of zone " + std::to_string(result.zone) : std::string()) +
                   "; nothing written";
  } else if (compilation.NodeCount() > kLastRecordNumber) {
    result.error = options.nodelistFile + ": " + std::to_string(result.nodes) +
                   " nodes need data records up to " + std::to_string(result.nodes) +
                   ", but record numbers end at " + std::to_string(kLastRecordNumber) +
                   "; nothing written (take one zone with --zone)";
  } else if (!IndexFits(compilation.nodes.size(), reason) || !IndexFits(compilation.NameCount(), reason)) {
    result.error = "the nodelist is too large: " + reason + "; nothing written";
  } else {
    return compilation.Finish(result.error);
  }
  compilation.Discard();
  return false;
}

bool ParseCompilerArguments(const std::vector<std::string>& args, CompileOptions& options,
                            bool& help, std::string& error) {
  help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      return true;
    }
    const bool takesValue = arg == "--points" || arg == "--zone" || arg == "--output";
    if (takesValue && i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    if (arg == "--points") {
      options.pointsFile = args[++i];
    } else if (arg == "--output") {
      options.outputDirectory = args[++i];
    } else if (arg == "--zone") {
      if (!ParseNumber(args[++i], 1, options.zone)) {
        error = "--zone needs a zone number from 1 to 32767, not \"" + args[i] + "\"";
        return false;
      }
    } else if (arg.starts_with("-") && arg.size() > 1) {
      error = "unknown option " + arg;
      return false;
    } else if (options.nodelistFile.empty()) {
      options.nodelistFile = arg;
    } else {
      error = "more than one nodelist given (" + options.nodelistFile + ", " + arg + ")";
      return false;
    }
  }
  if (options.nodelistFile.empty()) {
    error = "no nodelist given";
    return false;
  }
  return true;
}

namespace {

std::string Counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string CompileSummary(const CompileResult& result) {
  std::string summary = result.zone != 0 ? "Zone " + std::to_string(result.zone) + ": " : "";
  summary += Counted(result.nodes, "node", "nodes") + " and " +
             Counted(result.points, "point", "points") +
             " written to Nodelist.dat, Nodelist.k1 and Nodelist.k2; " +
             Counted(result.leftOut, "entry", "entries") + " left out, " +
             Counted(result.skippedLines, "malformed line", "malformed lines") + " skipped.";
  return summary;
}
