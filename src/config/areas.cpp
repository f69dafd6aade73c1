#include "config/areas.h"

#include <string_view>

#include "config/configuration.h"
#include "config/tosser_areas.h"
#include "console/console.h"
#include "platform/files.h"
#include "util/text.h"

namespace {

constexpr size_t kAreaLineWidth = 80;
constexpr size_t kLongLineLength = 1024;  // far enough to see a directory that is too long
constexpr size_t kClassicDirectoryWidth = 40;

// The 80 characters of a line leave a directory of 40 characters a 40-character name; a longer
// directory moves the end of the line on by its extra characters.
std::string AreaLineOf(const std::string& wholeLine) {
  const size_t blank = wholeLine.find(' ');
  const size_t directory = blank == std::string::npos ? 0 : blank;
  // A 50-character directory gives 10 extra, so 90 characters of the line are kept.
  const size_t extra = directory > kClassicDirectoryWidth ? directory - kClassicDirectoryWidth : 0;
  return CutTo(wholeLine, kAreaLineWidth + extra);
}

constexpr std::string_view kJamPrefix = "JAM:";

}  // namespace

void TakeAreaFormat(AreaEntry& entry) {
  std::string prefix = entry.directory.substr(0, kJamPrefix.size());
  UpperCase(prefix);
  if (prefix != kJamPrefix) return;
  entry.format = AreaFormat::Jam;
  entry.directory.erase(0, kJamPrefix.size());
}

AreaEntry ParseAreaLine(const std::string& line) {
  AreaEntry entry;
  size_t blank = line.find(' ');
  if (blank == std::string::npos) {
    entry.name = line;
  } else {
    entry.directory = line.substr(0, blank);
    entry.name = line.substr(blank + 1);
  }
  size_t first = 0;
  while (first + 1 < entry.name.size() && entry.name[first] == ' ') ++first;
  entry.name.erase(0, first);
  entry.name = CutTo(entry.name, kAreaFieldWidth);
  entry.directory = CutTo(entry.directory, kDirectoryLength);
  TakeAreaFormat(entry);
  return entry;
}

namespace {

AreaEntry EntryOfTosserArea(const TosserArea& area) {
  AreaEntry entry;
  entry.name = CutTo(area.name, kAreaFieldWidth);
  entry.directory = area.path;
  entry.format = area.format == TosserAreaFormat::Jam ? AreaFormat::Jam : AreaFormat::MsgDirectory;
  entry.tag = area.tag;
  entry.netmail = area.netmail;
  entry.readable = area.readable;
  return entry;
}

void AddArea(ConfigState& config, const AreaEntry& entry) {
  ++config.AreaCount;
  if (config.AreaTable.size() <= static_cast<size_t>(config.AreaCount)) config.AreaTable.emplace_back();
  config.AreaTable[config.AreaCount] = entry;
}

[[noreturn]] void TosserAreasUnusable(State& state, const std::string& error) {
  ConsoleWrite(state, error);
  ConsoleLineEnd(state);
  EndProgram(*state.host, 3);
}

// The tosser's netmail area is area 0 unless the configuration names DIRECTORY MAIL; the other
// areas follow in the order of the tosser's file.
void AddTosserAreas(State& state) {
  ConfigState& config = state.config;
  TosserAreas tosser;
  std::string error;
  if (!ReadTosserAreas(*state.host, config.settings.areasFrom, tosser, error)) TosserAreasUnusable(state, error);
  config.echoTossLog = tosser.echoTossLog;
  bool areaZeroTaken = config.settings.mailDirectoryGiven;
  for (const TosserArea& area : tosser.areas) {
    if (!areaZeroTaken && area.netmail && area.readable) {
      config.AreaTable[0] = EntryOfTosserArea(area);
      areaZeroTaken = true;
    } else if (config.AreaCount < kMaxAreaFileLines) {
      AddArea(config, EntryOfTosserArea(area));
    }
  }
}

}  // namespace

void LoadAreas(State& state) {
  ConfigState& config = state.config;
  config.AreaTable.assign(kAreaTableSize, AreaEntry{});
  config.AreaTable[0] = AreaEntry{"Mailarea", config.settings.MailDirectory};
  TakeAreaFormat(config.AreaTable[0]);
  config.AreaCount = 0;
  config.echoTossLog.clear();
  if (!config.settings.areasFrom.empty()) AddTosserAreas(state);
  TextReader reader;
  if (OpenTextFile(*state.host, "KORVANE.ARE", reader) != kFileOk) return;
  std::string line;
  for (int lineNumber = 1; config.AreaCount < kMaxAreaFileLines &&
                           ReadTextLine(*state.host, reader, line, kLongLineLength); ++lineNumber) {
    if (const size_t blank = line.find(' '); blank != std::string::npos && blank > kDirectoryLength)
      DirectoryTooLong(state, "KORVANE.ARE", lineNumber);
    AddArea(config, ParseAreaLine(AreaLineOf(line)));
  }
}

bool EchomailArea(const State& state, int number) {
  const AreaEntry& entry = state.config.AreaTable[number];
  return number > 0 && !entry.tag.empty() && !entry.netmail;
}

void LogEchomailWritten(State& state, int number) {
  if (state.config.echoTossLog.empty() || !EchomailArea(state, number)) return;
  std::string error;
  if (AppendEchoTossLog(*state.host, state.config.echoTossLog, state.config.AreaTable[number].tag, error)) return;
  // The message is saved but will not be exported until the tosser scans all areas: the user
  // must see that before the reader's screen comes back.
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, "\a");
  ConsoleWriteGlyphs(state, error + " ! Hit any key....");
  ConsoleLowIntensity(state);
  ReadConsoleKey(state);
}

namespace {

void ShowAreaEntry(State& state, int number, int column, int row) {
  const AreaEntry& entry = state.config.AreaTable[number];
  if (entry.name.empty()) return;
  ConsoleGotoXY(state, column, row);
  if (number < 10) ConsoleWrite(state, " ");
  ConsoleWriteNumber(state, number);
  ConsoleWrite(state, ": ");
  ConsoleWrite(state, entry.name);
}

constexpr int kListFirstRow = 7;
constexpr int kClassicListRows = kAreaTableSize / 2;

}  // namespace

bool AreasFitClassicList(const State& state) { return state.config.AreaCount < kAreaTableSize; }

void ShowAreaList(State& state) {
  ConsoleClearRows(state, kListFirstRow, state.layout.bottomRow);
  for (int i = 0; i < kClassicListRows; ++i) {
    for (int column = 0; column < 2; ++column) {
      const int number = 2 * i + column;
      if (number <= state.config.AreaCount) ShowAreaEntry(state, number, column == 0 ? 1 : 40, kListFirstRow + i);
    }
  }
}

int ParseAreaNumber(const std::string& line, bool* empty) {
  size_t from = line.find_first_not_of(' ');
  *empty = from == std::string::npos;
  if (*empty) return 0;
  size_t to = line.find(' ', from);
  std::string word = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
  size_t digits = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  if (digits == word.size()) return 0;
  long value = 0;
  for (size_t i = digits; i < word.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(word[i]);
    if (ch < '0' || ch > '9') return 0;
    value = value * 10 + (ch - '0');
    // Stopping here keeps value from overflowing on long input; 32768 itself passes because
    // "-32768" is valid, and the last test refuses it without the minus.
    if (value > 32768) return 0;
  }
  if (word[0] == '-') value = -value;
  return (value < -32768 || value > 32767) ? 0 : static_cast<int>(value);
}

namespace {

// Blank lines are passed over: the input goes on until a line holds a word.
int ReadAreaNumber(State& state) {
  for (;;) {
    bool empty = false;
    // The line end is not echoed: on row 25 it would scroll the list up.
    int number = ParseAreaNumber(ReadConsoleLine(state, kConsoleLineCapacity, false), &empty);
    if (!empty) return number;
  }
}

}  // namespace

int AskAreaNumber(State& state) {
  const ConfigState& config = state.config;
  ShowAreaList(state);
  ConsoleHighIntensity(state);
  for (;;) {
    ConsoleClearRow(state, state.layout.bottomRow);
    ConsoleWrite(state, "Areanumber: ");
    const int number = ReadAreaNumber(state);
    if (number < 0 || number > config.AreaCount) continue;
    if (config.AreaTable[number].readable) return number;
    ConsoleClearRow(state, state.layout.bottomRow - 1);
    ConsoleWrite(state, config.AreaTable[number].name + ": a Squish base, which this program does not read");
  }
}
