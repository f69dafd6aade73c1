/*
 * Turns the text of a nodelist and an optional points list into a data file and two sorted key
 * indexes, built whole in memory before an output file is touched. CompileNodelist reads the texts
 * and passes them through one Compilation, nodelist first, because the points pass looks its
 * bosses up in the map the nodelist pass fills. Lines that cannot be used become messages and
 * counts, and the run goes on; unreadable input, no nodes, too many nodes or a failed write end it
 * with an error. Data records are numbered from 1 in list order, and both indexes refer to them by
 * that number.
 */
#include "nodelist_compiler.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "index_writer.h"
#include "nodelist/index_format.h"

// The option names are repeated in ParseCompilerArguments, so a change there needs one here. That
// parser also takes -h.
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

// Only the distinctions the readers act on: Zone, Region and Host open a net, while Hub, Pvt,
// Hold, Down and plain entries are all Node. Unknown is what KindOf gives for a keyword in neither
// row of its table.
enum class LineKind { Zone, Region, Host, Node, Boss, Point, Unknown };

struct KeywordKind {
  std::string_view keyword;  // compared without regard to case
  LineKind kind;
};
// The empty keyword stands for a line that begins with a comma, such as ",12,System,Town,Ann_Lee",
// which is an ordinary node.
constexpr KeywordKind kNodelistKeywords[] = {
    {"Zone", LineKind::Zone}, {"Region", LineKind::Region}, {"Host", LineKind::Host},
    {"Hub", LineKind::Node},  {"Pvt", LineKind::Node},      {"Hold", LineKind::Node},
    {"Down", LineKind::Node}, {"", LineKind::Node},
};
// A points list has its own table, so a Host or Hub line in it is unknown, just as a Boss line is
// in the nodelist.
constexpr KeywordKind kPointsKeywords[] = {
    {"Boss", LineKind::Boss}, {"", LineKind::Point},     {"Point", LineKind::Point},
    {"Pvt", LineKind::Point}, {"Hold", LineKind::Point}, {"Down", LineKind::Point},
};

template <size_t N>
LineKind KindOf(std::string_view keyword, const KeywordKind (&table)[N]) {
  // The sizes are compared first because the views are not zero-terminated and strncasecmp would
  // accept a mere prefix. With both sizes 0 it compares nothing and returns 0, which is how an
  // empty keyword finds its entry.
  for (const KeywordKind& entry : table) {
    if (entry.keyword.size() == keyword.size() &&
        strncasecmp(entry.keyword.data(), keyword.data(), keyword.size()) == 0)
      return entry.kind;
  }
  return LineKind::Unknown;
}

// The whole list, up to a Ctrl-Z, read in one go (a regular file's size is known beforehand).
bool ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = fd >= 0;
  struct stat st {};
  // The extra byte leaves room for the read that returns 0 at the end of the file; without it the
  // buffer would have to grow just to find that end.
  if (ok && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) text.resize(static_cast<size_t>(st.st_size) + 1);
  size_t used = 0;
  while (ok) {
    // Reached by pipes and other inputs without a known size, and by a file that grew after fstat:
    // the buffer starts at 64 KiB and then doubles.
    if (used == text.size()) text.resize(std::max<size_t>(2 * text.size(), 64 * 1024));
    const ssize_t got = read(fd, text.data() + used, text.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    used += static_cast<size_t>(got);
  }
  // Saved before close, which may change errno. When open failed, the loop and fstat were passed
  // over, so this is still the reason from open.
  const int savedErrno = errno;
  if (fd >= 0) close(fd);
  if (!ok) {
    error = path + ": cannot be read: " + std::strerror(savedErrno);
    return false;
  }
  // Drops the unread tail first, so that the search for Ctrl-Z covers only bytes that came from
  // the file.
  text.resize(used);
  if (const size_t end = text.find(kCtrlZ); end != std::string::npos) text.resize(end);
  return true;
}

// Calls visit(line, number) for every line of the text: ended by LF, a CR before the LF dropped,
// numbered from 1.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  size_t start = 0;
  for (size_t number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    // A last line without LF is still visited. Text that ends in LF gives no extra empty line,
    // since start then equals the size: "A\r\nB\n" gives "A" as 1 and "B" as 2.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line, number);
    start = end + 1;
  }
}

// An empty line counts as blank, so both readers pass over it without a message.
bool IsBlankOrComment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == ';';
}

// The first five comma-separated fields of a line (the ones the compiler reads), and how many of
// them the line has.
struct Fields {
  // Views into the text being read, not copies, so they hold only while that text does. Fields the
  // line lacks stay empty views, and operator[] does not check against count.
  std::string_view field[5];
  size_t count = 0;
  std::string_view operator[](size_t i) const { return field[i]; }
  size_t size() const { return count; }
};

Fields SplitFields(std::string_view line) {
  Fields fields;
  size_t start = 0;
  // Stops after five fields, so the count says "five or more" and the rest of the line is ignored.
  // The fifth field still ends at its comma: "Host,50,Sys,Town,Ann_Lee,555" gives "Ann_Lee". A
  // trailing comma yields one more, empty field.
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

// Takes digits alone: signs, blanks and an empty text fail. Five digits at most keep the sum at
// 99999 or less, so it cannot overflow before the range test, and leading zeros are allowed within
// them. The value may have been overwritten even when the result is false.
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
  // "2:5020/12" gives 2, 5020 and 12. A written zone must be at least 1, so 0 can safely mean "not
  // given"; anything after the node digits, such as ".3", fails in ParseNumber.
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

// Underscores stand for blanks in the nodelist's text fields.
char Unblanked(char ch) { return ch == '_' ? ' ' : ch; }

// Changes ASCII letters only, whatever the locale; bytes above 127 go into the key as they are.
char Capital(char ch) {
  ch = Unblanked(ch);
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// A length byte and at most `field` bytes of the text, underscores made blanks.
void PutText(uint8_t* at, std::string_view text, size_t field) {
  // Longer text is cut, which keeps the write within field + 1 bytes. Bytes after a shorter text
  // are left alone and stay zero from AppendNodeRecord's resize.
  const size_t length = std::min(text.size(), field);
  at[0] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) at[1 + i] = static_cast<uint8_t>(Unblanked(text[i]));
}

// A number right-aligned in a length-prefixed field of `width` characters.
void PutNumber(uint8_t* at, int value, int width) {
  // The copy below takes exactly `width` bytes, so the string must be at least that long.
  const std::string digits = RightAligned(value, static_cast<size_t>(width));
  at[0] = static_cast<uint8_t>(width);
  std::memcpy(at + 1, digits.data(), static_cast<size_t>(width));
}

// Needs all five fields, which ReadNodelist has checked. As the data starts with one blank header
// record, record r begins at byte r * kNodeRecordSize.
void AppendNodeRecord(std::vector<uint8_t>& data, int net, int node, const Fields& fields) {
  const size_t start = data.size();
  data.resize(start + kNodeRecordSize, 0);
  // Taken after the resize, which may move the buffer.
  uint8_t* record = &data[start];
  PutNumber(record + kNodeNetOffset, net, kNodeNumberField);
  PutNumber(record + kNodeNodeOffset, node, kNodeNumberField);
  PutText(record + kNodeSystemOffset, fields[2], kNodeSystemField);
  PutText(record + kNodeLocationOffset, fields[3], kNodeLocationField);
  PutText(record + kNodeSysopOffset, fields[4], kNodeSysopField);
}

// A Nodelist.k2 key: the name in capitals padded to 36, then the point right-aligned in 5 (all
// blanks for a node's own entry).
std::string NameKey(std::string_view sysop, int point) {
  // "Ann_Lee" with point 7 becomes "ANN LEE", 29 blanks, then the 7 in the last column. A name
  // longer than the name field is cut, so it cannot run into the point.
  std::string key(kNameKeyLength, ' ');
  const size_t length = std::min<size_t>(sysop.size(), kNameKeyNameField);
  for (size_t i = 0; i < length; ++i) key[i] = Capital(sysop[i]);
  if (point > 0) key.replace(kNameKeyNameField, kNameKeyPointField, RightAligned(point, kNameKeyPointField));
  return key;
}

// net/node as one number; each pair has its own, since both are below 32768.
uint32_t NumberOrder(int net, int node) { return static_cast<uint32_t>(net) << 16 | static_cast<uint32_t>(node); }

// The state shared by the two reading passes. Each accepted node adds one entry to numbers, one to
// recordOf and one record to data, so these stay in step; names differs, because it lacks nodes
// without a sysop and also holds points. Options and result are references and must outlive it.
struct Compilation {
  const CompileOptions& options;
  CompileResult& result;
  int zone = 0;  // the zone taken; 0 until known
  std::vector<uint8_t> data = std::vector<uint8_t>(kNodeRecordSize);  // Nodelist.dat, header last
  std::vector<IndexEntry> numbers, names;                            // Nodelist.k1 and .k2 keys
  std::unordered_map<uint32_t, int> recordOf;                        // NumberOrder -> data record
  std::unordered_set<uint32_t> pointsSeen;                           // boss record << 16 | point

  Compilation(const CompileOptions& given, CompileResult& out) : options(given), result(out), zone(given.zone) {}

  // Every accepted node has exactly one number key, so this count is also the number of the last
  // data record.
  int NodeCount() const { return static_cast<int>(numbers.size()); }

  // Adds a message without counting a skipped line, for lines that are well formed but have
  // something to tell.
  void Report(const std::string& file, size_t line, const std::string& text) {
    result.messages.push_back(file + ":" + std::to_string(line) + ": " + text);
  }
  // For a line that is dropped: a message and one more in skippedLines.
  void Skip(const std::string& file, size_t line, const std::string& reason) {
    Report(file, line, reason + "; line skipped");
    ++result.skippedLines;
  }

  void ReadNodelist(std::string_view text) {
    const std::string& file = options.nodelistFile;
    int currentZone = 0;  // lines before the first Zone line count as the zone taken
    int currentNet = -1;
    // An estimate that saves reallocations; the containers still grow if the lines are shorter. A
    // text of 5,000,000 bytes reserves room for 100,016 entries.
    const size_t expected = text.size() / 50 + 16;  // a nodelist line is 50 to 80 characters
    data.reserve(expected * kNodeRecordSize);
    numbers.reserve(expected);
    names.reserve(expected);
    recordOf.reserve(expected);
    ForEachLine(text, [&](std::string_view line, size_t n) {
      if (IsBlankOrComment(line)) return;
      const Fields fields = SplitFields(line);
      const LineKind kind = KindOf(fields[0], kNodelistKeywords);
      int number = 0;
      if (kind == LineKind::Unknown) return Skip(file, n, "unknown keyword \"" + std::string(fields[0]) + "\"");
      if (fields.size() < 5)
        return Skip(file, n, "too few fields (keyword, number, system, location and sysop needed)");
      // Node 0 is allowed, but a zone, region or net number must be at least 1.
      if (!ParseNumber(fields[1], kind == LineKind::Node ? 0 : 1, number))
        return Skip(file, n, "bad number \"" + std::string(fields[1]) + "\"");
      if (kind == LineKind::Node && currentNet < 0)
        return Skip(file, n, "node entry before any Zone, Region or Host line");
      if (kind == LineKind::Zone) {
        currentZone = number;
        // With no --zone the first valid Zone line decides, and later Zone lines do not change the
        // choice.
        if (zone == 0) zone = number;
      }
      // Set before the zone test and the duplicate test, so the nodes that follow belong to this
      // net even when its own line is left out or refused.
      if (kind != LineKind::Node) currentNet = number;
      if (currentZone != 0 && currentZone != zone) {
        ++result.leftOut;
        return;
      }
      // A Zone, Region or Host line is itself an entry, as node 0 of its net: "Host,5020,..."
      // becomes 5020/0.
      const int node = kind == LineKind::Node ? number : 0;
      // Record 0 is the header, so the first node gets 1.
      const int record = NodeCount() + 1;
      // The first listing wins. This comes before the keys and the record are added, so a
      // duplicate leaves no trace in them and uses up no record number. A Region and a Host with
      // the same number collide here, both being node 0.
      if (!recordOf.emplace(NumberOrder(currentNet, node), record).second)
        return Skip(file, n, "node " + std::to_string(currentNet) + "/" + std::to_string(node) + " is listed twice");
      // The cast can wrap in an oversized list, but CompileNodelist refuses such a list before it
      // builds an index.
      const auto dataRef = static_cast<int16_t>(record);
      numbers.push_back({NumberKey(static_cast<int16_t>(currentNet), static_cast<int16_t>(node)), dataRef});
      // A node without a sysop name keeps its record and number key but cannot be found by name.
      if (!IsAllBlank(fields[4])) names.push_back({NameKey(fields[4], 0), dataRef});
      AppendNodeRecord(data, currentNet, node, fields);
    });
  }

  // Must run after ReadNodelist, which fills recordOf and settles the zone. An empty text, as when
  // no points list was given, changes nothing.
  void ReadPoints(std::string_view text) {
    const std::string& file = options.pointsFile;
    // None lasts until the first Boss line and makes a point an error; LeftOut makes the points
    // that follow merely counted.
    enum class Boss { None, Listed, LeftOut } boss = Boss::None;
    int bossRecord = 0;
    std::string bossName;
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
        const auto listed = recordOf.find(NumberOrder(net, node));
        // recordOf knows net/node without a zone, so this test must come before the lookup result
        // is used: with zone 2 taken, 3:5020/12 would otherwise claim the record of 2:5020/12. No
        // message is given, as for other zones in the nodelist.
        if (bossZone != 0 && zone != 0 && bossZone != zone) {
          boss = Boss::LeftOut;
        } else if (listed == recordOf.end()) {
          boss = Boss::LeftOut;
          // Reported but not counted as skipped; each of its well-formed points adds to leftOut
          // instead.
          Report(file, n, "boss " + bossName + " is not in the nodelist; its points are left out");
        } else {
          boss = Boss::Listed;
          bossRecord = listed->second;
        }
        return;
      }
      int point = 0;
      // The format checks come before the test for a left-out boss, so a malformed point counts as
      // skipped whichever boss it follows.
      if (fields.size() < 5) {
        Skip(file, n, "too few fields (keyword, point, system, location and sysop needed)");
      } else if (!ParseNumber(fields[1], 1, point)) {
        Skip(file, n, "bad point number \"" + std::string(fields[1]) + "\"");
      } else if (boss == Boss::None) {
        Skip(file, n, "point entry before any Boss line");
      } else if (IsAllBlank(fields[4])) {
        Skip(file, n, "point without a sysop name");
      } else if (boss == Boss::LeftOut) {
        // Also before pointsSeen is touched, since bossRecord may still belong to an earlier boss.
        ++result.leftOut;
      } else if (!pointsSeen.insert(static_cast<uint32_t>(bossRecord) << 16 | static_cast<uint32_t>(point)).second) {
        Skip(file, n, "point " + std::to_string(point) + " of " + bossName + " is listed twice");
      } else {
        // A point has no data record of its own; its name key refers to its boss's record. Points
        // are thus found by name, not by number.
        names.push_back({NameKey(fields[4], point), static_cast<int16_t>(bossRecord)});
        ++result.points;
      }
    });
  }
};

// In the order of the images that CompileNodelist builds; ReplaceFiles pairs the two by index.
constexpr const char* kOutputNames[] = {"Nodelist.dat", "Nodelist.k1", "Nodelist.k2"};

// An empty tempPath means no temporary file was made, and fd is -1 when none is open. The cleanup
// in ReplaceFiles relies on both.
struct OutputFile {
  std::string finalPath, tempPath;
  int fd = -1;
};

// The file under a temporary name beside its final one, written whole.
bool WriteTemporary(OutputFile& file, const std::vector<uint8_t>& image, std::string& error) {
  // In the same directory as the final file, because rename cannot move a file between file
  // systems. mkstemp replaces the X's in this string, which then holds the real name.
  std::string pattern = file.finalPath + ".XXXXXX";
  file.fd = mkstemp(pattern.data());
  if (file.fd < 0) {
    error = file.finalPath + ": cannot be created: " + std::strerror(errno);
    return false;
  }
  // Recorded only once the file exists, so cleanup does not try to remove a bare pattern.
  file.tempPath = pattern;
  // mkstemp creates the file for its owner alone; this lets other users read the result.
  fchmod(file.fd, 0644);
  for (size_t done = 0; done < image.size();) {
    const ssize_t wrote = write(file.fd, image.data() + done, image.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write may take part of the data, and the loop carries on from there. One that takes
    // nothing sets no errno, so it is reported as a full disk.
    if (wrote <= 0) {
      error = file.tempPath + ": cannot be written: " + std::strerror(wrote < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// The written file on the disk for good (fsync) and closed.
bool SyncAndClose(OutputFile& file, std::string& error) {
  const bool synced = fsync(file.fd) == 0;
  // The errno of fsync, kept because the close that follows may change it.
  const int savedErrno = errno;
  const bool closed = close(file.fd) == 0;
  // Cleared even when close failed, so ReplaceFiles does not close the same descriptor again.
  file.fd = -1;
  if (synced && closed) return true;
  error = file.tempPath + ": cannot be written: " + std::strerror(synced ? errno : savedErrno);
  return false;
}

// All three complete under temporary names first, then on the disk, then renamed into place, so
// a full disk or a crash never leaves a half-written file in place of a good one. The first
// failure, in file order, is the one reported; the temporary files go again.
bool ReplaceFiles(const std::string& directory, const std::vector<uint8_t> (&images)[3], std::string& error) {
  OutputFile files[3];
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) {
    files[i].finalPath = (directory.empty() ? "." : directory) + "/" + kOutputNames[i];
    ok = WriteTemporary(files[i], images[i], error);
  }
  for (int i = 0; i < 3 && ok; ++i) ok = SyncAndClose(files[i], error);
  // After a failure some files may still be open; those that went through SyncAndClose have -1 and
  // are passed over.
  for (OutputFile& file : files) {
    if (file.fd >= 0) close(file.fd);
  }
  for (int i = 0; i < 3 && ok; ++i) {
    if (rename(files[i].tempPath.c_str(), files[i].finalPath.c_str()) != 0) {
      error = files[i].finalPath + ": cannot be replaced: " + std::strerror(errno);
      ok = false;
    }
  }
  if (!ok) {
    for (const OutputFile& file : files) {
      if (!file.tempPath.empty()) unlink(file.tempPath.c_str());
    }
  }
  return ok;
}

}  // namespace

bool CompileNodelist(const CompileOptions& options, CompileResult& result) {
  result = CompileResult{};
  std::string nodelist, pointsList;
  // Both texts stay alive in this function while the passes run over views of them.
  if (!ReadWholeFile(options.nodelistFile, nodelist, result.error)) return false;
  if (!options.pointsFile.empty() && !ReadWholeFile(options.pointsFile, pointsList, result.error)) return false;
  Compilation compilation(options, result);
  compilation.ReadNodelist(nodelist);
  compilation.ReadPoints(pointsList);
  result.zone = compilation.zone;
  result.nodes = compilation.NodeCount();

  std::string reason;
  // Also the outcome when --zone names a zone that the list does not have.
  if (result.nodes == 0) {
    result.error = options.nodelistFile + ": no node entries" +
                   (result.zone != 0 ? " of zone " + std::to_string(result.zone) : std::string()) +
                   "; nothing written";
    return false;
  }
  // Nodes have records 1 to result.nodes, so the count is the highest reference. Beyond the limit
  // the 16-bit references have wrapped, and the keys must not be used.
  if (result.nodes > kLastRecordNumber) {
    result.error = options.nodelistFile + ": " + std::to_string(result.nodes) +
                   " nodes need data records up to " + std::to_string(result.nodes) +
                   ", but record numbers end at " + std::to_string(kLastRecordNumber) +
                   "; nothing written (take one zone with --zone)";
    return false;
  }
  std::vector<uint8_t> images[3];
  images[0] = std::move(compilation.data);
  const std::vector<uint8_t> header = HeaderRecord(kNodeRecordSize, 0, static_cast<int16_t>(result.nodes + 1));
  // Overwrites the blank record that data began with; the header had to wait until the node count
  // was known.
  std::copy(header.begin(), header.end(), images[0].begin());
  // List order is not key order, and BuildIndexImage needs its entries sorted.
  SortIndexEntries(compilation.numbers);
  SortIndexEntries(compilation.names);
  if (!BuildIndexImage(kNumberKeyLength, compilation.numbers, images[1], reason) ||
      !BuildIndexImage(kNameKeyLength, compilation.names, images[2], reason)) {
    result.error = "the nodelist is too large: " + reason + "; nothing written";
    return false;
  }
  // The first step that touches the output directory, so the failures above leave the existing
  // files as they were.
  return ReplaceFiles(options.outputDirectory, images, result.error);
}

bool ParseCompilerArguments(const std::vector<std::string>& args, CompileOptions& options,
                            bool& help, std::string& error) {
  // Arguments are taken from left to right and help ends the scan, so a mistake after --help goes
  // unnoticed while one before it is an error. A repeated option keeps its last value. On failure,
  // options may already be partly filled.
  help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      return true;
    }
    const bool takesValue = arg == "--points" || arg == "--zone" || arg == "--output";
    // Checked once here, so that the ++i in the branches below stays within args. The value is
    // taken as it is, even if it starts with "-".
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
        // args[i] is now the rejected value, as i has moved on, while arg still refers to the
        // option.
        error = "--zone needs a zone number from 1 to 32767, not \"" + args[i] + "\"";
        return false;
      }
    } else if (arg.starts_with("-") && arg.size() > 1) {
      // A lone "-" does not come here; it is taken as a file name.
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

// Anything but 1 takes the plural, so 0 gives "0 nodes".
std::string Counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string CompileSummary(const CompileResult& result) {
  // The zone is 0 when none was asked for and the list had no valid Zone line; the prefix is then
  // dropped.
  std::string summary = result.zone != 0 ? "Zone " + std::to_string(result.zone) + ": " : "";
  summary += Counted(result.nodes, "node", "nodes") + " and " +
             Counted(result.points, "point", "points") +
             " written to Nodelist.dat, Nodelist.k1 and Nodelist.k2; " +
             Counted(result.leftOut, "entry", "entries") + " left out, " +
             Counted(result.skippedLines, "malformed line", "malformed lines") + " skipped.";
  return summary;
}

