// Configuration settings and the area table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "state/charset.h"

// Directories are taken whole up to this length (Linux paths are long); a longer one is refused.
constexpr size_t kDirectoryLength = 255;

// Read once at start-up and never changed afterwards.
struct ConfigSettings {
  std::string UserName;       // at most 36, case kept
  std::string MailDirectory;  // at most kDirectoryLength; area 0's directory (the current one is AreaCursor's)
  int16_t PointNet = 9999;
  int16_t PointNode = 1;
  int16_t BossNet = 0;
  int16_t BossNode = 0;
  std::string Expert;      // at most 40
  bool ExpertMode = false;  // Expert == "ON"
  std::string NodeSearch;  // at most 40
  bool NodelistEnabled = false;  // NodeSearch not empty; cleared when the number index is missing
  int16_t RightMargin = 78;

  // "POINT ADDRESS z:net/node.point" switches on 4D addressing (FourDAddressing); without it the
  // point's messages are written as they always were.
  bool pointAddressGiven = false;
  int16_t pointZone = 0;
  int16_t pointNumber = 0;  // the own point number; 0 for a node
  std::string originText = "KORVANE point";  // "ORIGIN text", case kept
  std::string configurationFile;  // the file read last; the MSGID serial file sits beside it
  // CHARSET turns the full display on; WRITE CHARSET only chooses how new messages are stored.
  bool fullDisplay = false;
  CharsetId localCharset = CharsetId::Cp437;
  bool writeCharsetGiven = false;
  CharsetId writeCharset = CharsetId::Cp437;
  // "AREAS FROM file": the areas of the tosser's configuration come first. DIRECTORY MAIL keeps
  // area 0 only when the file names it.
  std::string areasFrom;
  bool mailDirectoryGiven = false;
};

// The classic table: area 0 and 29 lines of the area file, two columns of 15 rows. The table
// holds at least these entries and grows with a longer area file.
constexpr int kAreaTableSize = 30;
// Area numbers are 16-bit, as the prompt reads them.
constexpr int kMaxAreaNumber = 32767;

// How an area keeps its messages: one file per message in a directory, or a JAM base.
enum class AreaFormat : uint8_t { MsgDirectory, Jam };

struct AreaEntry {
  std::string name;       // at most 64; empty = not listed
  std::string directory;  // at most kDirectoryLength; ends with its separator, empty = current directory;
                          // for a JAM base its path without extension ("JAM:" taken off)
  AreaFormat format = AreaFormat::MsgDirectory;
  std::string tag{};      // the echo tag, for areas from the tosser's configuration
  bool netmail = false;
  bool readable = true;   // false for a base of a format this program does not read
};

struct ConfigState {
  ConfigSettings settings;
  std::vector<AreaEntry> AreaTable = std::vector<AreaEntry>(kAreaTableSize);
  int16_t AreaCount = 0;  // the highest area number: 0..kMaxAreaNumber
  std::string echoTossLog;  // the tosser's list of areas to scan, when its configuration names one
};
