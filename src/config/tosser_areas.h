// The areas a point's tosser already knows, read from the tosser's own configuration, so that
// nobody types an area's directory twice: a crashmail prefs file (AREA, NETMAIL, LOCALAREA with
// DESCRIPTION) or a husky fidoconfig (EchoArea, NetmailArea, LocalArea, EchoAreaDefaults, include,
// EchoTossLog, with set, [variables] and if/ifdef blocks). The two are told apart by their
// keywords. Also the line that tells the fidoconfig tosser which areas to scan.
#pragma once
#include <string>
#include <vector>

#include "platform/host.h"

enum class TosserAreaFormat { Msg, Jam, Squish };

// One area as the tosser's configuration names it. Always: tag is not empty; a Msg path ends in
// '/' or '\'; a Jam or Squish path is the base name without extension; readable is false for
// Squish only.
struct TosserArea {
  std::string tag;
  std::string name;  // the description the file gives, else the tag
  TosserAreaFormat format = TosserAreaFormat::Msg;
  std::string path;
  std::string aka;  // the address the area uses, when the file gives one
  bool netmail = false;
  bool readable = true;
};

struct TosserAreas {
  std::vector<TosserArea> areas;  // in the order of the file (an included file where it is included)
  std::string echoTossLog;        // the fidoconfig's EchoTossLog path; empty when it names none
};

// Reads the areas of the tosser's configuration `fileName`. False when the file is missing or
// cannot be read, holds no area line, or holds a malformed one; `error` is then one line that
// names the file (and the line number of a malformed line), for the caller to show before it ends
// start-up. Areas without a message base (pass-through) and areas the tosser itself ignores
// (crashmail's UNCONFIRMED and DEFAULT templates) are left out.
bool ReadTosserAreas(Host& host, const std::string& fileName, TosserAreas& result, std::string& error);

// Appends `tag` as one line to the tosser's echo-toss log (created when missing), so that the
// tosser's next scan exports the area; a tag the log already holds is not added again. False, with
// a one-line `error` naming the log, when it cannot be written or the tag cannot be a line.
bool AppendEchoTossLog(Host& host, const std::string& logPath, const std::string& tag, std::string& error);
