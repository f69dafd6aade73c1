#include "config/configuration.h"

#include "console/console.h"
#include "state/editor.h"
#include "platform/files.h"
#include "util/charset.h"
#include "util/datetime.h"
#include "util/fido_address.h"
#include "util/text.h"

namespace {

constexpr size_t kLineLength = 255;
// Lines are read this far, so that a directory that runs past the 255 characters is seen whole
// (and one that is too long is seen to be).
constexpr size_t kLongLineLength = 1024;
constexpr size_t kNameLength = 36;
constexpr size_t kValueLength = 40;

// Every keyword is tried on every line, in this order; the first one still sees the line in the
// case it was written, the later ones see it in capitals.
struct Keyword {
  const char* text;
  std::string ConfigSettings::* textSetting;
  int16_t ConfigSettings::* numberSetting;
  size_t maxLength;  // 0 for the directory: whole, or refused when longer than kDirectoryLength
  int16_t lowest, highest;  // a number's range: a value outside it (or no number) ends start-up
};
// A margin below 10 leaves the editor no room for a word; one above the longest line is no margin.
constexpr int16_t kLowestMargin = 10;
constexpr Keyword kKeywords[] = {
    {"POINT USERNAME", &ConfigSettings::UserName, nullptr, kNameLength, 0, 0},
    {"DIRECTORY MAIL", &ConfigSettings::MailDirectory, nullptr, 0, 0, 0},
    {"POINT NET", nullptr, &ConfigSettings::PointNet, 0, 0, 32767},
    {"POINT NODE", nullptr, &ConfigSettings::PointNode, 0, 0, 32767},
    {"BOSS NET", nullptr, &ConfigSettings::BossNet, 0, 0, 32767},
    {"BOSS NODE", nullptr, &ConfigSettings::BossNode, 0, 0, 32767},
    {"EXPERT", &ConfigSettings::Expert, nullptr, kValueLength, 0, 0},
    {"EXTERNAL NODESEARCH", &ConfigSettings::NodeSearch, nullptr, kValueLength, 0, 0},
    {"EDITOR RIGHTMARGIN", nullptr, &ConfigSettings::RightMargin, 0, kLowestMargin, kMaxLineLength},
};

// The text after the keyword and one more character, whatever that is; false when absent.
bool FindValue(std::string_view keyword, const std::string& line, std::string& value) {
  size_t at = line.find(keyword);
  if (at == std::string::npos) return false;
  size_t start = at + keyword.size() + 1;
  value = start < line.size() ? line.substr(start) : std::string();
  return true;
}

int DigitValue(char ch, int base) {
  int digit = -1;
  if (ch >= '0' && ch <= '9') digit = ch - '0';
  else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
  else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
  return digit < base ? digit : -1;
}

// The number the value starts with (decimal, or hexadecimal after '$'); false when it starts with
// no digit or the number is beyond 16 bits. What follows the number is passed over.
bool ReadNumber(const std::string& value, long& result) {
  size_t pos = 0;
  bool negative = pos < value.size() && value[pos] == '-';
  if (negative) ++pos;
  int base = 10;
  if (pos < value.size() && value[pos] == '$') {
    base = 16;
    ++pos;
  }
  const size_t first = pos;
  long magnitude = 0;
  for (int digit; pos < value.size() && (digit = DigitValue(value[pos], base)) >= 0; ++pos) {
    magnitude = magnitude * base + digit;
    if (magnitude > 32768) return false;
  }
  result = negative ? -magnitude : magnitude;
  return pos > first && result >= -32768 && result <= 32767;
}

// A line that names keyword at its start (after blanks), in any case, as the keywords that own
// their line (4D addressing, charsets) are written: the rest of the line, blanks around it
// removed; false for any other line.
bool LineOfKeyword(const std::string& line, const std::string& keyword, std::string& value) {
  const size_t from = line.find_first_not_of(' ');
  if (from == std::string::npos || line.size() - from < keyword.size()) return false;
  std::string head = line.substr(from, keyword.size());
  UpperCase(head);
  const size_t after = from + keyword.size();
  if (head != keyword || (after < line.size() && line[after] != ' ')) return false;
  const size_t start = line.find_first_not_of(' ', after);
  value = start == std::string::npos ? std::string() : line.substr(start);
  value.erase(value.find_last_not_of(' ') + 1);
  return true;
}

// "zone:net/node.point" (".point" may be left out); the empty text when it is well formed,
// otherwise what is wrong with it.
std::string ParsePointAddress(const std::string& value, ConfigSettings& settings) {
  FidoAddress a;
  size_t length = 0;
  const AddressReading reading = ReadFidoAddress(value, a, length);
  const size_t colon = value.find(':');
  if (reading == AddressReading::NotAnAddress || colon == std::string::npos || colon > length)
    return "not zone:net/node.point";
  if (reading == AddressReading::OutOfRange || a.zone == 0) return "number out of range";
  if (length != value.size()) return "text after the address";
  settings.pointAddressGiven = true;
  settings.pointZone = a.zone;
  settings.pointNumber = a.point;
  settings.PointNet = settings.BossNet = a.net;
  settings.PointNode = settings.BossNode = a.node;
  return std::string();
}

[[noreturn]] void CannotOpen(State& state, const std::string& fileName) {
  ConsoleWrite(state, "! " + TimeString(state) + " Can't open Korvanes Parameter File: " + fileName +
                          " !\x07");
  ConsoleLineEnd(state);
  EndProgram(*state.host, 3);
}

// A value from the file as a notice shows it: a control byte in it (a backspace, a line end) must
// not move the cursor over the notice.
std::string ShownValue(std::string value) {
  for (char& ch : value)
    if (static_cast<uint8_t>(ch) < ' ') ch = '?';
  return value;
}

[[noreturn]] void BadPointAddress(State& state, const std::string& fileName, int lineNumber,
                                  const std::string& value, const std::string& fault) {
  ConsoleWrite(state, "! " + fileName + " line " + std::to_string(lineNumber) + ": POINT ADDRESS " +
                          ShownValue(value) + ": " + fault + " !\x07");
  ConsoleLineEnd(state);
  EndProgram(*state.host, 3);
}

// The keywords of 4D addressing own their line: no classic keyword is looked for in it. Their
// values are taken after the whole file was read, so that POINT NET and POINT NODE lines cannot
// change the address.
bool TakeFourDLine(const std::string& line, std::string& pointAddress, int& pointAddressLine, int lineNumber,
                   ConfigSettings& settings) {
  std::string value;
  if (LineOfKeyword(line, "POINT ADDRESS", value)) {
    pointAddress = value;
    pointAddressLine = lineNumber;
    return true;
  }
  if (!LineOfKeyword(line, "ORIGIN", value)) return false;
  if (!value.empty()) settings.originText = value;
  return true;
}

// "AREAS FROM file" owns its line; the file's name keeps its case.
bool TakeAreasFromLine(const std::string& line, ConfigSettings& settings) {
  return LineOfKeyword(line, "AREAS FROM", settings.areasFrom);
}

// "CHARSET name" and "WRITE CHARSET name" own their line, as the 4D keywords do; an unknown name
// ends start-up. True when the line was one of them.
bool TakeCharsetLine(State& state, const std::string& fileName, int lineNumber, const std::string& line) {
  std::string name;
  const bool write = LineOfKeyword(line, "WRITE CHARSET", name);
  if (!write && !LineOfKeyword(line, "CHARSET", name)) return false;
  CharsetId id;
  if (!FindCharset(name, write, &id)) {
    ConsoleLineEnd(state);
    ConsoleWrite(state, fileName + " line " + std::to_string(lineNumber) + ": unknown charset \"" + ShownValue(name) +
                            "\"; known: " + KnownCharsetNames(write));
    ConsoleLineEnd(state);
    EndProgram(*state.host, 3);
  }
  ConfigSettings& settings = state.config.settings;
  if (write) {
    settings.writeCharsetGiven = true;
    settings.writeCharset = id;
  } else {
    settings.fullDisplay = true;
    settings.localCharset = id;
  }
  return true;
}

}  // namespace

void DirectoryTooLong(State& state, const std::string& fileName, int lineNumber) {
  ConsoleWrite(state, fileName + " line " + std::to_string(lineNumber) + ": directory longer than " +
                          std::to_string(kDirectoryLength) + " characters");
  ConsoleLineEnd(state);
  EndProgram(*state.host, 3);
}

namespace {

// What ExtractTextValue and ExtractNumberValue take from a line already in the case the keyword
// sees it in.
void TakeTextValue(std::string_view keyword, const std::string& line, std::string& setting, size_t maxLength) {
  std::string value;
  if (!FindValue(keyword, line, value)) return;
  size_t first = value.find_first_not_of(' ');
  value.erase(0, first == std::string::npos ? value.size() : first);
  setting = CutTo(value, maxLength);
}

// A number taken as 0, a net of "abc" or a margin of 0, leaves a point sending from 0/1 or an
// editor that takes no word: a value that is no number of its range ends start-up instead.
[[noreturn]] void BadNumber(State& state, const std::string& fileName, int lineNumber, const Keyword& keyword,
                            const std::string& value) {
  ConsoleWrite(state, "! " + fileName + " line " + std::to_string(lineNumber) + ": " + keyword.text + " " +
                          ShownValue(value) + ": not a number from " + std::to_string(keyword.lowest) + " to " +
                          std::to_string(keyword.highest) + " !\x07");
  ConsoleLineEnd(state);
  EndProgram(*state.host, 3);
}

void TakeNumberValue(State& state, const std::string& fileName, int lineNumber, const Keyword& keyword,
                     const std::string& line) {
  std::string value;
  if (!FindValue(keyword.text, line, value)) return;
  size_t blanks = 0;
  while (blanks + 1 < value.size() && value[blanks] == ' ') ++blanks;
  value.erase(0, blanks);
  if (value.empty()) return;
  long number = 0;
  if (!ReadNumber(value, number) || number < keyword.lowest || number > keyword.highest)
    BadNumber(state, fileName, lineNumber, keyword, value);
  state.config.settings.*keyword.numberSetting = static_cast<int16_t>(number);
}

}  // namespace

void ExtractTextValue(const std::string& keyword, std::string& line, std::string& setting,
                      size_t maxLength) {
  if (keyword != "POINT USERNAME" && keyword != "BANNER") UpperCase(line);
  TakeTextValue(keyword, line, setting, maxLength);
}


void ReadConfiguration(State& state, const std::string& fileName) {
  ConfigSettings& settings = state.config.settings;
  settings = ConfigSettings{};
  TextReader reader;
  if (OpenTextFile(*state.host, fileName, reader) != kFileOk) CannotOpen(state, fileName);

  settings.configurationFile = fileName;
  std::string wholeLine, pointAddress;
  int pointAddressLine = 0;
  for (int lineNumber = 1; ReadTextLine(*state.host, reader, wholeLine, kLongLineLength); ++lineNumber) {
    if (!wholeLine.empty() && wholeLine[0] == ';') wholeLine.clear();
    std::string line = CutTo(wholeLine, kLineLength);
    if (TakeFourDLine(line, pointAddress, pointAddressLine, lineNumber, settings)) continue;
    if (TakeCharsetLine(state, fileName, lineNumber, line)) continue;
    if (TakeAreasFromLine(wholeLine, settings)) continue;
    for (const Keyword& keyword : kKeywords) {
      if (keyword.numberSetting) {
        TakeNumberValue(state, fileName, lineNumber, keyword, line);
      } else if (keyword.maxLength > 0) {
        TakeTextValue(keyword.text, line, settings.*keyword.textSetting, keyword.maxLength);
      } else {
        TakeTextValue(keyword.text, wholeLine, settings.*keyword.textSetting, kLongLineLength);
        std::string named;
        if (keyword.textSetting == &ConfigSettings::MailDirectory && FindValue(keyword.text, wholeLine, named))
          settings.mailDirectoryGiven = true;
        if ((settings.*keyword.textSetting).size() > kDirectoryLength) DirectoryTooLong(state, fileName, lineNumber);
      }
      // Once, not once a keyword: every keyword after the first sees the line in capitals.
      if (&keyword == &kKeywords[0]) {
        UpperCase(line);
        UpperCase(wholeLine);
      }
    }
  }
  settings.ExpertMode = settings.Expert == "ON";
  settings.NodelistEnabled = !settings.NodeSearch.empty();
  if (pointAddressLine == 0) return;
  const std::string fault = ParsePointAddress(pointAddress, settings);
  if (!fault.empty()) BadPointAddress(state, fileName, pointAddressLine, pointAddress, fault);
}
