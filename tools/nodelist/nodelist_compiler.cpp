#include "nodelist_compiler.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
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

struct NodeEntry {
  int16_t net = 0, node = 0;
  std::string systemName, location, sysop;
};

struct PointEntry {
  int16_t bossRecord = 0;
  int16_t point = 0;
  std::string sysop;
};

enum class LineKind { Zone, Region, Host, Node, Boss, Point, Unknown };

struct KeywordKind {
  const char* keyword;  // compared without regard to case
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
LineKind KindOf(const std::string& keyword, const KeywordKind (&table)[N]) {
  for (const KeywordKind& entry : table) {
    if (strcasecmp(entry.keyword, keyword.c_str()) == 0) return entry.kind;
  }
  return LineKind::Unknown;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  std::string text;
  char buffer[65536];
  size_t got = 0;
  while (in && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
  if (!in || std::ferror(in)) {
    error = path + ": cannot be read: " + std::strerror(errno);
    if (in) std::fclose(in);
    return false;
  }
  std::fclose(in);
  const size_t end = text.find(kCtrlZ);
  if (end != std::string::npos) text.resize(end);
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

bool IsBlankOrComment(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == ';';
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream stream(line);
  while (std::getline(stream, field, ',')) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// Underscores stand for blanks in the nodelist's text fields.
std::string FieldText(std::string field) {
  for (char& ch : field) {
    if (ch == '_') ch = ' ';
  }
  return field;
}

bool ParseNumber(const std::string& text, int lowest, int& value) {
  if (text.empty() || text.size() > 5) return false;
  value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  return value >= lowest && value <= kLastRecordNumber;
}

// "zone:net/node" or "net/node"; zone 0 when not given.
bool ParseBossAddress(const std::string& text, int& zone, int& net, int& node) {
  zone = 0;
  std::string rest = text;
  const size_t colon = rest.find(':');
  if (colon != std::string::npos) {
    if (!ParseNumber(rest.substr(0, colon), 1, zone)) return false;
    rest = rest.substr(colon + 1);
  }
  const size_t slash = rest.find('/');
  return slash != std::string::npos && ParseNumber(rest.substr(0, slash), 1, net) &&
         ParseNumber(rest.substr(slash + 1), 0, node);
}

std::string LengthPrefixed(const std::string& text, size_t maxLength) {
  const std::string cut = text.substr(0, maxLength);
  return std::string(1, static_cast<char>(cut.size())) + cut;
}

std::string NameKey(const std::string& sysop, int point) {
  std::string name = sysop.substr(0, kNameKeyNameField);
  for (char& ch : name) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  name.resize(kNameKeyNameField, ' ');
  return name + (point == 0 ? std::string(kNameKeyPointField, ' ')
                            : RightAligned(point, kNameKeyPointField));
}

struct Compilation {
  const CompileOptions& options;
  CompileResult& result;
  int zone = 0;  // the zone taken; 0 until known
  std::vector<NodeEntry> nodes;
  std::map<std::pair<int, int>, int> recordOf;  // net/node -> data record
  std::set<std::pair<int, int>> pointsSeen;     // boss record, point
  std::vector<PointEntry> points;

  void Report(const std::string& file, size_t line, const std::string& text) {
    result.messages.push_back(file + ":" + std::to_string(line) + ": " + text);
  }
  void Skip(const std::string& file, size_t line, const std::string& reason) {
    Report(file, line, reason + "; line skipped");
    ++result.skippedLines;
  }

  void ReadNodelist(const std::vector<std::string>& lines) {
    const std::string& file = options.nodelistFile;
    int currentZone = 0;  // lines before the first Zone line count as the zone taken
    int currentNet = -1;
    for (size_t n = 0; n < lines.size(); ++n) {
      if (IsBlankOrComment(lines[n])) continue;
      const std::vector<std::string> fields = SplitFields(lines[n]);
      const LineKind kind = KindOf(fields[0], kNodelistKeywords);
      int number = 0;
      if (kind == LineKind::Unknown) {
        Skip(file, n + 1, "unknown keyword \"" + fields[0] + "\"");
        continue;
      }
      if (fields.size() < 5) {
        Skip(file, n + 1, "too few fields (keyword, number, system, location and sysop needed)");
        continue;
      }
      if (!ParseNumber(fields[1], kind == LineKind::Node ? 0 : 1, number)) {
        Skip(file, n + 1, "bad number \"" + fields[1] + "\"");
        continue;
      }
      if (kind == LineKind::Node && currentNet < 0) {
        Skip(file, n + 1, "node entry before any Zone, Region or Host line");
        continue;
      }
      if (kind == LineKind::Zone) {
        currentZone = number;
        if (zone == 0) zone = number;
      }
      if (kind != LineKind::Node) currentNet = number;
      if (currentZone != 0 && currentZone != zone) {
        ++result.leftOut;
        continue;
      }
      const int node = kind == LineKind::Node ? number : 0;
      if (recordOf.count({currentNet, node}) != 0) {
        Skip(file, n + 1,
             "node " + std::to_string(currentNet) + "/" + std::to_string(node) + " is listed twice");
        continue;
      }
      NodeEntry entry{static_cast<int16_t>(currentNet), static_cast<int16_t>(node),
                      FieldText(fields[2]), FieldText(fields[3]), FieldText(fields[4])};
      nodes.push_back(entry);
      recordOf[{currentNet, node}] = static_cast<int>(nodes.size());
    }
  }

  void ReadPoints(const std::vector<std::string>& lines) {
    const std::string& file = options.pointsFile;
    enum class Boss { None, Listed, LeftOut } boss = Boss::None;
    int bossRecord = 0;
    std::string bossName;
    for (size_t n = 0; n < lines.size(); ++n) {
      if (IsBlankOrComment(lines[n])) continue;
      const std::vector<std::string> fields = SplitFields(lines[n]);
      const LineKind kind = KindOf(fields[0], kPointsKeywords);
      if (kind == LineKind::Unknown) {
        Skip(file, n + 1, "unknown keyword \"" + fields[0] + "\"");
        continue;
      }
      if (kind == LineKind::Boss) {
        int bossZone = 0, net = 0, node = 0;
        if (fields.size() < 2 || !ParseBossAddress(fields[1], bossZone, net, node)) {
          boss = Boss::LeftOut;  // its points go with it, the line itself being reported
          Skip(file, n + 1, "bad boss address \"" + (fields.size() < 2 ? "" : fields[1]) + "\"");
          continue;
        }
        bossName = fields[1];
        const auto listed = recordOf.find({net, node});
        if (bossZone != 0 && zone != 0 && bossZone != zone) {
          boss = Boss::LeftOut;
        } else if (listed == recordOf.end()) {
          boss = Boss::LeftOut;
          Report(file, n + 1, "boss " + bossName + " is not in the nodelist; its points are left out");
        } else {
          boss = Boss::Listed;
          bossRecord = listed->second;
        }
        continue;
      }
      int point = 0;
      if (fields.size() < 5) {
        Skip(file, n + 1, "too few fields (keyword, point, system, location and sysop needed)");
      } else if (!ParseNumber(fields[1], 1, point)) {
        Skip(file, n + 1, "bad point number \"" + fields[1] + "\"");
      } else if (boss == Boss::None) {
        Skip(file, n + 1, "point entry before any Boss line");
      } else if (FieldText(fields[4]).find_first_not_of(' ') == std::string::npos) {
        Skip(file, n + 1, "point without a sysop name");
      } else if (boss == Boss::LeftOut) {
        ++result.leftOut;
      } else if (!pointsSeen.insert({bossRecord, point}).second) {
        Skip(file, n + 1, "point " + std::to_string(point) + " of " + bossName + " is listed twice");
      } else {
        points.push_back({static_cast<int16_t>(bossRecord), static_cast<int16_t>(point),
                          FieldText(fields[4])});
      }
    }
  }

  std::vector<uint8_t> DataImage() const {
    std::vector<uint8_t> image =
        HeaderRecord(kNodeRecordSize, 0, static_cast<int16_t>(nodes.size() + 1));
    for (const NodeEntry& node : nodes) {
      std::string record = LengthPrefixed(RightAligned(node.net, kNodeNumberField), kNodeNumberField) +
                           LengthPrefixed(RightAligned(node.node, kNodeNumberField), kNodeNumberField) +
                           LengthPrefixed(node.systemName, kNodeSystemField);
      record.resize(kNodeLocationOffset, '\0');
      record += LengthPrefixed(node.location, kNodeLocationField);
      record.resize(kNodeSysopOffset, '\0');
      record += LengthPrefixed(node.sysop, kNodeSysopField);
      record.resize(kNodeRecordSize, '\0');
      image.insert(image.end(), record.begin(), record.end());
    }
    return image;
  }

  std::vector<IndexEntry> NumberEntries() const {
    std::vector<IndexEntry> entries;
    for (size_t i = 0; i < nodes.size(); ++i)
      entries.push_back({NumberKey(nodes[i].net, nodes[i].node), static_cast<int16_t>(i + 1)});
    SortIndexEntries(entries);
    return entries;
  }

  std::vector<IndexEntry> NameEntries() const {
    std::vector<IndexEntry> entries;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].sysop.find_first_not_of(' ') == std::string::npos) continue;
      entries.push_back({NameKey(nodes[i].sysop, 0), static_cast<int16_t>(i + 1)});
    }
    for (const PointEntry& point : points)
      entries.push_back({NameKey(point.sysop, point.point), point.bossRecord});
    SortIndexEntries(entries);
    return entries;
  }
};

struct OutputFile {
  std::string name;
  std::vector<uint8_t> bytes;
  std::string finalPath, tempPath;
};

bool WriteTemporary(OutputFile& file, std::string& error) {
  std::vector<char> pattern(file.finalPath.begin(), file.finalPath.end());
  const std::string suffix = ".XXXXXX";
  pattern.insert(pattern.end(), suffix.begin(), suffix.end());
  pattern.push_back('\0');
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = file.finalPath + ": cannot be created: " + std::strerror(errno);
    return false;
  }
  file.tempPath = pattern.data();
  fchmod(fd, 0644);
  size_t done = 0;
  while (done < file.bytes.size()) {
    const ssize_t wrote = write(fd, file.bytes.data() + done, file.bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  const bool ok = done == file.bytes.size() && fsync(fd) == 0;
  const int savedErrno = errno;
  if (close(fd) != 0 || !ok) {
    error = file.tempPath + ": cannot be written: " + std::strerror(ok ? errno : savedErrno);
    return false;
  }
  return true;
}

// All three complete under temporary names first, so a full disk or a crash never leaves a
// half-written index in place of a good one.
bool WriteOutputFiles(std::vector<OutputFile>& files, const std::string& directory,
                      std::string& error) {
  bool ok = true;
  for (OutputFile& file : files) {
    file.finalPath = (directory.empty() ? "." : directory) + "/" + file.name;
    if (ok) ok = WriteTemporary(file, error);
  }
  for (OutputFile& file : files) {
    if (ok && rename(file.tempPath.c_str(), file.finalPath.c_str()) != 0) {
      error = file.finalPath + ": cannot be replaced: " + std::strerror(errno);
      ok = false;
    }
    if (!ok && !file.tempPath.empty()) unlink(file.tempPath.c_str());
  }
  return ok;
}

}  // namespace

bool CompileNodelist(const CompileOptions& options, CompileResult& result) {
  result = CompileResult{};
  Compilation compilation{options, result, options.zone, {}, {}, {}, {}};

  std::vector<std::string> nodelistLines, pointsLines;
  if (!ReadLines(options.nodelistFile, nodelistLines, result.error)) return false;
  if (!options.pointsFile.empty() && !ReadLines(options.pointsFile, pointsLines, result.error))
    return false;
  compilation.ReadNodelist(nodelistLines);
  compilation.ReadPoints(pointsLines);
  result.zone = compilation.zone;
  result.nodes = static_cast<int>(compilation.nodes.size());
  result.points = static_cast<int>(compilation.points.size());

  if (compilation.nodes.empty()) {
    result.error = options.nodelistFile + ": no node entries" +
                   (result.zone != 0 ? " of zone " + std::to_string(result.zone) : std::string()) +
                   "; nothing written";
    return false;
  }
  if (compilation.nodes.size() > static_cast<size_t>(kLastRecordNumber)) {
    result.error = options.nodelistFile + ": " + std::to_string(result.nodes) +
                   " nodes need data records up to " + std::to_string(result.nodes) +
                   ", but record numbers end at " + std::to_string(kLastRecordNumber) +
                   "; nothing written (take one zone with --zone)";
    return false;
  }
  std::vector<OutputFile> files(3);
  files[0].name = "Nodelist.dat";
  files[0].bytes = compilation.DataImage();
  files[1].name = "Nodelist.k1";
  files[2].name = "Nodelist.k2";
  std::string reason;
  if (!BuildIndexImage(kNumberKeyLength, compilation.NumberEntries(), files[1].bytes, reason) ||
      !BuildIndexImage(kNameKeyLength, compilation.NameEntries(), files[2].bytes, reason)) {
    result.error = "the nodelist is too large: " + reason + "; nothing written";
    return false;
  }
  return WriteOutputFiles(files, options.outputDirectory, result.error);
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
