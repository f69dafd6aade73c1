#include "config/configuration.h"

#include "console/console.h"
#include "platform/files.h"
#include "util/datetime.h"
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
};
constexpr Keyword kKeywords[] = {
    {"POINT USERNAME", &ConfigSettings::UserName, nullptr, kNameLength},
    {"DIRECTORY MAIL", &ConfigSettings::MailDirectory, nullptr, 0},
    {"POINT NET", nullptr, &ConfigSettings::PointNet, 0},
    {"POINT NODE", nullptr, &ConfigSettings::PointNode, 0},
    {"BOSS NET", nullptr, &ConfigSettings::BossNet, 0},
    {"BOSS NODE", nullptr, &ConfigSettings::BossNode, 0},
    {"EXPERT", &ConfigSettings::Expert, nullptr, kValueLength},
    {"EXTERNAL NODESEARCH", &ConfigSettings::NodeSearch, nullptr, kValueLength},
    {"EDITOR RIGHTMARGIN", nullptr, &ConfigSettings::RightMargin, 0},
};

// The text after the keyword and one more character, whatever that is; false when absent.
bool FindValue(const std::string& keyword, const std::string& line, std::string& value) {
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

// Stores the number the value starts with (0 when it starts with no digit); a number out of
// range stores nothing.
void StoreNumber(const std::string& value, int16_t& setting) {
  size_t pos = 0;
  bool negative = pos < value.size() && value[pos] == '-';
  if (negative) ++pos;
  int base = 10;
  if (pos < value.size() && value[pos] == '$') {
    base = 16;
    ++pos;
  }
  long magnitude = 0;
  for (int digit; pos < value.size() && (digit = DigitValue(value[pos], base)) >= 0; ++pos) {
    magnitude = magnitude * base + digit;
    if (magnitude > 32768) return;
  }
  long result = negative ? -magnitude : magnitude;
  if (result < -32768 || result > 32767) return;
  setting = static_cast<int16_t>(result);
}

[[noreturn]] void CannotOpen(State& state, const std::string& fileName) {
  ConsoleWrite(state, "! " + TimeString(state) + " Can't open Korvanes Parameter File: " + fileName +
                          " !\x07");
  ConsoleLineEnd(state);
  EndProgram(*state.host, 3);
}

}  // namespace

void DirectoryTooLong(State& state, const std::string& fileName, int lineNumber) {
  ConsoleWrite(state, fileName + " line " + std::to_string(lineNumber) + ": directory longer than " +
                          std::to_string(kDirectoryLength) + " characters");
  ConsoleLineEnd(state);
  EndProgram(*state.host, 3);
}

void ExtractTextValue(const std::string& keyword, std::string& line, std::string& setting,
                      size_t maxLength) {
  if (keyword != "POINT USERNAME" && keyword != "BANNER") UpperCase(line);
  std::string value;
  if (!FindValue(keyword, line, value)) return;
  size_t first = value.find_first_not_of(' ');
  value.erase(0, first == std::string::npos ? value.size() : first);
  setting = CutTo(value, maxLength);
}

void ExtractNumberValue(const std::string& keyword, std::string& line, int16_t& setting) {
  UpperCase(line);
  std::string value;
  if (!FindValue(keyword, line, value)) return;
  size_t blanks = 0;
  while (blanks + 1 < value.size() && value[blanks] == ' ') ++blanks;
  value.erase(0, blanks);
  if (value.empty()) return;
  StoreNumber(value, setting);
}

void ReadConfiguration(State& state, const std::string& fileName) {
  ConfigSettings& settings = state.config.settings;
  settings = ConfigSettings{};
  TextReader reader;
  if (OpenTextFile(*state.host, fileName, reader) != kFileOk) CannotOpen(state, fileName);

  std::string wholeLine;
  for (int lineNumber = 1; ReadTextLine(*state.host, reader, wholeLine, kLongLineLength); ++lineNumber) {
    if (!wholeLine.empty() && wholeLine[0] == ';') wholeLine.clear();
    std::string line = CutTo(wholeLine, kLineLength);
    for (const Keyword& keyword : kKeywords) {
      if (keyword.numberSetting) {
        ExtractNumberValue(keyword.text, line, settings.*keyword.numberSetting);
      } else if (keyword.maxLength > 0) {
        ExtractTextValue(keyword.text, line, settings.*keyword.textSetting, keyword.maxLength);
      } else {
        ExtractTextValue(keyword.text, wholeLine, settings.*keyword.textSetting, kLongLineLength);
        if ((settings.*keyword.textSetting).size() > kDirectoryLength) DirectoryTooLong(state, fileName, lineNumber);
      }
    }
  }
  settings.ExpertMode = settings.Expert == "ON";
  settings.NodelistEnabled = !settings.NodeSearch.empty();
}
