#include "config/tosser_areas.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/files.h"
#include "util/fido_address.h"

namespace {

// Far beyond any real configuration line; a longer area line is refused rather than cut.
constexpr size_t kLongestLine = 16384;
// Includes nested deeper than this are taken for a loop the path comparison did not see.
constexpr int kDeepestInclude = 16;
// The message base of a fidoconfig area whose line gives no -b (nor EchoAreaDefaults): fidoconfig
// itself takes such an area for a *.MSG directory.
constexpr TosserAreaFormat kFidoconfigDefaultFormat = TosserAreaFormat::Msg;

enum class TosserKind { Unknown, Crashmail, Fidoconfig };

// A text from a file as a one-line error shows it: no control byte may move the cursor.
std::string Shown(std::string text) {
  for (char& ch : text)
    if (static_cast<uint8_t>(ch) < ' ') ch = '?';
  return text;
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The words of a line: runs of non-blanks, or a "quoted text" taken whole without its quotes.
// commentMark, when not 0, ends the line where it starts a word outside quotes and is followed by
// a blank or the line's end (so "C#" and "#1" stay words). A quote left open runs to the line's
// end, as the tosser reads it.
std::vector<std::string> Words(const std::string& line, char commentMark) {
  std::vector<std::string> words;
  size_t p = 0;
  while (true) {
    while (p < line.size() && IsBlank(line[p])) ++p;
    if (p >= line.size()) break;
    if (commentMark != 0 && line[p] == commentMark && (p + 1 == line.size() || IsBlank(line[p + 1]))) break;
    if (line[p] == '"') {
      const size_t close = line.find('"', p + 1);
      if (close == std::string::npos) {
        words.push_back(line.substr(p + 1));
        break;
      }
      words.push_back(line.substr(p + 1, close - p - 1));
      p = close + 1;
      continue;
    }
    const size_t start = p;
    while (p < line.size() && !IsBlank(line[p])) ++p;
    words.push_back(line.substr(start, p - start));
  }
  return words;
}

bool IsAddress(const std::string& word) {
  FidoAddress address;
  size_t length = 0;
  return ReadFidoAddress(word, address, length) != AddressReading::NotAnAddress && length == word.size();
}

std::string DirectoryPath(std::string path) {
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

// The folder part of a file name, with its separator ("" for a bare name).
std::string FolderOf(const std::string& fileName) {
  const size_t cut = fileName.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
}

enum class Opening { Opened, Missing, Unreadable, NotAFile };

// A tosser's configuration is often the system's, readable by the point's user but not writable,
// so it is opened for reading only (a text file of the program's own asks for both).
Opening OpenForReading(Host& host, const std::string& fileName, TextReader& reader) {
  reader.buffer.clear();
  reader.pos = 0;
  reader.atEnd = false;
  reader.file = DosFile{};
  const std::string hostPath = ResolvePath(host, fileName);
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Opening::Missing : Opening::Unreadable;
  reader.file.fd = fd;
  reader.file.hostPath = hostPath;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return Opening::NotAFile;
  return Opening::Opened;
}

std::string OpeningError(Opening opening, const std::string& fileName) {
  const std::string shown = Shown(fileName);
  switch (opening) {
    case Opening::Missing:
      return "Can't open the tosser's configuration " + shown + ": no such file";
    case Opening::Unreadable:
      return "Can't open the tosser's configuration " + shown + ": not readable";
    case Opening::NotAFile:
      return "Can't open the tosser's configuration " + shown + ": not a file";
    case Opening::Opened:
      break;
  }
  return std::string();
}

// What reading one configuration (its included files too) has gathered so far.
struct Reading {
  Host& host;
  TosserAreas& result;
  std::string error{};
  TosserKind kind = TosserKind::Unknown;
  bool sawAreaLine = false;
  std::vector<std::string> echoDefaults{};  // fidoconfig: the option words of EchoAreaDefaults
  std::vector<std::string> openFiles{};     // host paths of the files being read, outermost first
  // fidoconfig: what `set` defined, and the if/ifdef blocks the line is in, innermost last.
  std::vector<std::pair<std::string, std::string>> variables{};
  struct Branch {
    bool outerActive, anyTaken, active;
  };
  std::vector<Branch> branches{};
  // crashmail: the area whose DESCRIPTION and UNCONFIRMED lines may still follow.
  std::optional<TosserArea> pending{};
  bool pendingKept = false;
};

// Where one line comes from, for its error.
struct LineAt {
  const std::string& fileName;
  int number;
};

bool Malformed(Reading& reading, const LineAt& at, const std::string& what) {
  reading.error = Shown(at.fileName) + " line " + std::to_string(at.number) + ": " + what;
  return false;
}

void FlushPending(Reading& reading) {
  if (reading.pending && reading.pendingKept) reading.result.areas.push_back(*reading.pending);
  reading.pending.reset();
}

bool IsAreaKeyword(const std::string& word) {
  static constexpr const char* kAreaWords[] = {"AREA", "NETMAIL", "LOCALAREA", "ECHOAREA", "NETMAILAREA", "NETAREA"};
  for (const char* areaWord : kAreaWords)
    if (SameWord(word, areaWord)) return true;
  return false;
}

// Which tosser a line's keyword belongs to, Unknown when it tells nothing. A LOCALAREA line is
// either's: crashmail gives an address after the tag, fidoconfig a path.
TosserKind KindOfLine(const std::vector<std::string>& words) {
  static constexpr const char* kCrashmailWords[] = {"AREA", "NETMAIL"};
  static constexpr const char* kFidoconfigWords[] = {"ECHOAREA", "NETMAILAREA", "NETAREA", "ECHOAREADEFAULTS",
                                                     "INCLUDE", "ECHOTOSSLOG", "SET", "IF", "IFDEF",
                                                     "IFNDEF", "ELSE", "ELSEIF", "ENDIF"};
  for (const char* word : kCrashmailWords)
    if (SameWord(words[0], word)) return TosserKind::Crashmail;
  for (const char* word : kFidoconfigWords)
    if (SameWord(words[0], word)) return TosserKind::Fidoconfig;
  if (SameWord(words[0], "LOCALAREA") && words.size() >= 3)
    return IsAddress(words[2]) ? TosserKind::Crashmail : TosserKind::Fidoconfig;
  return TosserKind::Unknown;
}

// crashmail: AREA|NETMAIL|LOCALAREA tag aka [MSG|JAM path], then DESCRIPTION "text" and
// UNCONFIRMED lines that belong to it.
bool TakeCrashmailLine(Reading& reading, const LineAt& at, const std::vector<std::string>& words) {
  const std::string& keyword = words[0];
  if (SameWord(keyword, "DESCRIPTION")) {
    if (reading.pending && words.size() >= 2 && !words[1].empty()) reading.pending->name = words[1];
    return true;
  }
  if (SameWord(keyword, "UNCONFIRMED")) {
    reading.pendingKept = false;  // the tosser treats the area as not there
    return true;
  }
  const bool netmail = SameWord(keyword, "NETMAIL");
  if (!netmail && !SameWord(keyword, "AREA") && !SameWord(keyword, "LOCALAREA")) return true;
  FlushPending(reading);
  reading.sawAreaLine = true;
  if (words.size() < 3) return Malformed(reading, at, keyword + " needs a tag and an address");
  if (!IsAddress(words[2])) return Malformed(reading, at, keyword + " " + Shown(words[2]) + ": not an address");
  if (words[1].empty()) return Malformed(reading, at, keyword + " with an empty tag");
  TosserArea area;
  area.tag = words[1];
  area.name = words[1];
  area.aka = words[2];
  area.netmail = netmail;
  // A template for new areas (its path holds %-codes) stores no mail of its own.
  const bool isTemplate = SameWord(area.tag, "DEFAULT") ||
                          (area.tag.size() > 8 && SameWord(std::string_view(area.tag).substr(0, 8), "DEFAULT_"));
  reading.pendingKept = words.size() >= 4 && !isTemplate;  // without a message base: pass-through
  if (words.size() >= 4) {
    if (SameWord(words[3], "MSG"))
      area.format = TosserAreaFormat::Msg;
    else if (SameWord(words[3], "JAM"))
      area.format = TosserAreaFormat::Jam;
    else
      return Malformed(reading, at, keyword + " " + Shown(area.tag) + ": unknown message base " + Shown(words[3]));
    if (words.size() < 5 || words[4].empty())
      return Malformed(reading, at, keyword + " " + Shown(area.tag) + ": " + words[3] + " without a path");
    area.path = area.format == TosserAreaFormat::Msg ? DirectoryPath(words[4]) : words[4];
  }
  reading.pending = area;
  return true;
}

bool ReadFile(Reading& reading, const std::string& fileName, int depth);

// The value word after the option at options[i] (-b, -d, -a), or a malformed line.
bool OptionValue(Reading& reading, const LineAt& at, const std::string& area, const std::vector<std::string>& options,
                 size_t& i, std::string& value) {
  if (i + 1 >= options.size()) return Malformed(reading, at, area + ": " + options[i] + " without a value");
  value = options[++i];
  return true;
}

// fidoconfig: EchoArea|LocalArea|NetmailArea tag path [-b Msg|Jam|Squish] [-d "text"] [-a aka] ...
bool TakeFidoconfigArea(Reading& reading, const LineAt& at, const std::vector<std::string>& words, bool netmail) {
  reading.sawAreaLine = true;
  if (words.size() < 3 || words[2].empty()) return Malformed(reading, at, words[0] + " needs a tag and a path");
  if (words[1].empty()) return Malformed(reading, at, words[0] + " with an empty tag");
  if (SameWord(words[2], "Passthrough")) return true;  // no message base to read
  std::vector<std::string> options;
  if (!netmail) options = reading.echoDefaults;  // the area's own options come after, and win
  options.insert(options.end(), words.begin() + 3, words.end());
  TosserArea area;
  area.tag = words[1];
  area.format = kFidoconfigDefaultFormat;
  area.netmail = netmail;
  const std::string named = words[0] + " " + Shown(area.tag);
  std::string description;
  for (size_t i = 0; i < options.size(); ++i) {
    std::string value;
    if (SameWord(options[i], "-b")) {
      if (!OptionValue(reading, at, named, options, i, value)) return false;
      if (SameWord(value, "Msg"))
        area.format = TosserAreaFormat::Msg;
      else if (SameWord(value, "Jam"))
        area.format = TosserAreaFormat::Jam;
      else if (SameWord(value, "Squish"))
        area.format = TosserAreaFormat::Squish;
      else
        return Malformed(reading, at, named + ": unknown message base " + Shown(value));
    } else if (SameWord(options[i], "-d")) {
      if (!OptionValue(reading, at, named, options, i, description)) return false;
    } else if (SameWord(options[i], "-a")) {
      if (!OptionValue(reading, at, named, options, i, area.aka)) return false;
    }
  }
  area.name = description.empty() ? area.tag : description;
  area.path = area.format == TosserAreaFormat::Msg ? DirectoryPath(words[2]) : words[2];
  area.readable = area.format != TosserAreaFormat::Squish;
  reading.result.areas.push_back(area);
  return true;
}

bool TakeFidoconfigLine(Reading& reading, const LineAt& at, const std::vector<std::string>& words, int depth) {
  const std::string& keyword = words[0];
  if (SameWord(keyword, "EchoArea") || SameWord(keyword, "LocalArea"))
    return TakeFidoconfigArea(reading, at, words, false);
  if (SameWord(keyword, "NetmailArea") || SameWord(keyword, "NetArea")) {
    reading.echoDefaults.clear();  // defaults hold until the next netmail area
    return TakeFidoconfigArea(reading, at, words, true);
  }
  if (SameWord(keyword, "EchoAreaDefaults")) {
    reading.echoDefaults.assign(words.begin() + 1, words.end());
    if (reading.echoDefaults.size() == 1 && SameWord(reading.echoDefaults[0], "OFF")) reading.echoDefaults.clear();
    return true;
  }
  if (SameWord(keyword, "EchoTossLog")) {
    if (words.size() < 2) return Malformed(reading, at, "EchoTossLog without a path");
    reading.result.echoTossLog = words[1];
    return true;
  }
  if (SameWord(keyword, "include")) {
    if (words.size() < 2) return Malformed(reading, at, "include without a file");
    const std::string included = IsAbsolute(words[1]) ? words[1] : FolderOf(at.fileName) + words[1];
    if (depth >= kDeepestInclude) return Malformed(reading, at, "include " + Shown(included) + ": nested too deep");
    const std::string hostPath = ResolvePath(reading.host, included);
    for (const std::string& open : reading.openFiles)
      if (open == hostPath) return Malformed(reading, at, "include " + Shown(included) + ": includes itself");
    return ReadFile(reading, included, depth + 1);
  }
  return true;
}

// A fidoconfig variable: one `set` made (names in any case), the system's kind, or the environment's.
bool LookUpVariable(const Reading& reading, const std::string& name, std::string& value) {
  for (auto it = reading.variables.rbegin(); it != reading.variables.rend(); ++it)
    if (SameWord(it->first, name)) {
      value = it->second;
      return true;
    }
  if (SameWord(name, "OS")) {
    value = "UNIX";
    return true;
  }
  const char* environment = name.empty() ? nullptr : std::getenv(name.c_str());
  if (environment) value = environment;
  return environment != nullptr;
}

// The line with each [name] of a known variable replaced by its value; an unknown one stays.
std::string Expanded(const Reading& reading, const std::string& line) {
  std::string out;
  size_t p = 0;
  while (p < line.size()) {
    const size_t open = line.find('[', p);
    const size_t close = open == std::string::npos ? std::string::npos : line.find(']', open + 1);
    std::string value;
    if (close == std::string::npos) break;
    out.append(line, p, open - p);
    if (LookUpVariable(reading, line.substr(open + 1, close - open - 1), value)) {
      out += value;
      p = close + 1;
    } else {
      out += '[';
      p = open + 1;
    }
  }
  return out + line.substr(std::min(p, line.size()));
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The words after the keyword, as one text.
std::string Rest(const std::vector<std::string>& words) {
  std::string rest;
  for (size_t i = 1; i < words.size(); ++i) rest += (i > 1 ? " " : "") + words[i];
  return rest;
}

bool Active(const Reading& reading) { return reading.branches.empty() || reading.branches.back().active; }

// The condition of `if` and `elseif`: [not] a==b or a!=b, compared in any case.
bool Condition(Reading& reading, const LineAt& at, const std::vector<std::string>& words, bool& holds) {
  std::string text = Rest(words);
  const bool negated = text.size() > 4 && SameWord(std::string_view(text).substr(0, 4), "not ");
  if (negated) text.erase(0, 4);
  size_t op = text.find("==");
  const bool equal = op != std::string::npos;
  if (!equal) op = text.find("!=");
  if (op == std::string::npos) return Malformed(reading, at, words[0] + " without == or !=");
  holds = SameWord(Trimmed(text.substr(0, op)), Trimmed(text.substr(op + 2))) == equal;
  if (negated) holds = !holds;
  return true;
}

// if, ifdef, ifndef, elseif, else, endif and set. *taken tells whether the line was one of them.
bool TakeDirective(Reading& reading, const LineAt& at, const std::vector<std::string>& words, bool* taken) {
  const std::string& keyword = words[0];
  *taken = true;
  bool holds = false;
  std::string value;
  if (SameWord(keyword, "if") || SameWord(keyword, "ifdef") || SameWord(keyword, "ifndef")) {
    if (SameWord(keyword, "if")) {
      if (!Condition(reading, at, words, holds)) return false;
    } else {
      if (words.size() < 2) return Malformed(reading, at, keyword + " without a name");
      holds = LookUpVariable(reading, words[1], value) == SameWord(keyword, "ifdef");
    }
    const bool outer = Active(reading);
    reading.branches.push_back({outer, holds, outer && holds});
    return true;
  }
  if (SameWord(keyword, "elseif") || SameWord(keyword, "else") || SameWord(keyword, "endif")) {
    if (reading.branches.empty()) return Malformed(reading, at, keyword + " without if");
    Reading::Branch& branch = reading.branches.back();
    if (SameWord(keyword, "endif")) {
      reading.branches.pop_back();
      return true;
    }
    holds = true;
    if (SameWord(keyword, "elseif") && !Condition(reading, at, words, holds)) return false;
    branch.active = branch.outerActive && !branch.anyTaken && holds;
    branch.anyTaken = branch.anyTaken || holds;
    return true;
  }
  if (SameWord(keyword, "set")) {
    if (!Active(reading)) return true;
    const std::string text = Rest(words);
    const size_t equals = text.find('=');
    if (equals == std::string::npos || Trimmed(text.substr(0, equals)).empty())
      return Malformed(reading, at, "set without name=value");
    reading.variables.emplace_back(Trimmed(text.substr(0, equals)), Trimmed(text.substr(equals + 1)));
    return true;
  }
  *taken = false;
  return true;
}

bool ReadFile(Reading& reading, const std::string& fileName, int depth) {
  TextReader reader;
  const Opening opening = OpenForReading(reading.host, fileName, reader);
  if (opening != Opening::Opened) {
    reading.error = OpeningError(opening, fileName);
    return false;
  }
  reading.openFiles.push_back(reader.file.hostPath);
  std::string line;
  for (int number = 1; ReadTextLine(reading.host, reader, line, kLongestLine); ++number) {
    const LineAt at{fileName, number};
    // crashmail comments are lines from ';'; fidoconfig's are lines from '#' and '#' words.
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';' || line[first] == '#') continue;
    if (reading.kind == TosserKind::Unknown) {
      const std::vector<std::string> seen = Words(line, '#');
      if (seen.empty() || (reading.kind = KindOfLine(seen)) == TosserKind::Unknown) continue;
    }
    const bool crashmail = reading.kind == TosserKind::Crashmail;
    const std::vector<std::string> words = crashmail ? Words(line, 0) : Words(Expanded(reading, line), '#');
    if (words.empty()) continue;
    if (!crashmail) {
      bool directive = false;
      if (!TakeDirective(reading, at, words, &directive)) return false;
      if (directive || !Active(reading)) continue;
    }
    if (IsAreaKeyword(words[0]) && line.size() >= kLongestLine)
      return Malformed(reading, at, words[0] + ": line too long");
    const bool taken =
        crashmail ? TakeCrashmailLine(reading, at, words) : TakeFidoconfigLine(reading, at, words, depth);
    if (!taken) return false;
  }
  reading.openFiles.pop_back();
  return true;
}

bool LogListsTag(const std::string& log, const std::string& tag) {
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string_view line(log.data() + start, end - start);
    while (!line.empty() && (line.back() == '\r' || IsBlank(line.back()))) line.remove_suffix(1);
    if (SameWord(line, tag)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool ReadTosserAreas(Host& host, const std::string& fileName, TosserAreas& result, std::string& error) {
  result = TosserAreas{};
  Reading reading{host, result};
  const bool read = ReadFile(reading, fileName, 0);
  FlushPending(reading);
  if (read && !reading.branches.empty())
    reading.error = Shown(fileName) + ": if without endif";
  else if (read && !reading.sawAreaLine)
    reading.error = "No area line in the tosser's configuration " + Shown(fileName);
  error = reading.error;
  if (!error.empty()) result = TosserAreas{};
  return error.empty();
}

bool AppendEchoTossLog(Host& host, const std::string& logPath, const std::string& tag, std::string& error) {
  error.clear();
  const std::string cannot = "Can't write the echo-toss log " + Shown(logPath);
  if (tag.empty() || tag.find_first_of(std::string("\r\n\x1a\0", 4)) != std::string::npos) {
    error = cannot + ": the tag \"" + Shown(tag) + "\" is no line";
    return false;
  }
  DosFile file;
  FileResult result = OpenExistingFile(host, logPath, file);
  if (result == kFileNotFound) {
    bool existed = false;
    result = CreateNewFile(host, logPath, file, &existed);
    if (result != kFileOk && existed) result = OpenExistingFile(host, logPath, file);  // made meanwhile, or read-only
  }
  if (result != kFileOk) {
    error = cannot;
    return false;
  }
  const long long size = FileSizeOf(host, file);
  std::string held(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size < 0 || (size > 0 && ReadFileAt(host, file, 0, held.data(), held.size()) != kFileOk)) {
    error = cannot;
    return false;
  }
  // The tosser scans each listed area once; a tag already there needs no second line.
  const bool listed = LogListsTag(held, tag);
  const std::string added = (held.empty() || held.back() == '\n' ? "" : "\n") + tag + "\n";
  if ((!listed && (SeekFileEnd(host, file) != kFileOk ||
                   WriteFileBytes(host, file, added.data(), added.size()) != kFileOk)) ||
      CloseFile(host, file) != kFileOk) {
    error = cannot;
    return false;
  }
  return true;
}
