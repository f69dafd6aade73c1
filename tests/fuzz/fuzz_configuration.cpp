// A configuration file of any bytes: every line is offered to every keyword, nothing is ever an
// error but a directory longer than 255 characters, a malformed POINT ADDRESS, a number outside
// its keyword's range and an unknown charset name (each ends the start with a notice), values are
// cut to their widths, and a second reading gives the same settings.
#include "config/configuration.h"
#include "fuzz_support.h"

namespace {

bool SameSettings(const ConfigSettings& a, const ConfigSettings& b) {
  return a.UserName == b.UserName && a.MailDirectory == b.MailDirectory && a.PointNet == b.PointNet &&
         a.PointNode == b.PointNode && a.BossNet == b.BossNet && a.BossNode == b.BossNode &&
         a.Expert == b.Expert && a.ExpertMode == b.ExpertMode && a.NodeSearch == b.NodeSearch &&
         a.NodelistEnabled == b.NodelistEnabled && a.RightMargin == b.RightMargin &&
         a.pointAddressGiven == b.pointAddressGiven && a.pointZone == b.pointZone && a.pointNumber == b.pointNumber &&
         a.originText == b.originText && a.fullDisplay == b.fullDisplay && a.localCharset == b.localCharset &&
         a.writeCharsetGiven == b.writeCharsetGiven && a.writeCharset == b.writeCharset;
}

bool ScreenHolds(const fuzz::Program& program, const std::string& text) {
  std::string screen;
  for (int row = 1; row <= kScreenRows; ++row) screen += program.Row(row);
  return screen.find(text) != std::string::npos;
}

// The notices that may end the start; read off the screen only when the start did end.
bool Refused(const fuzz::Program& program) {
  const std::string notice = program.Row(1);
  return notice.find("directory longer than 255") != std::string::npos ||
         notice.find(": POINT ADDRESS ") != std::string::npos || ScreenHolds(program, ": not a number from ") ||
         ScreenHolds(program, ": unknown charset \"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Program program;
  fuzz::WriteFile("KORVANE.CFG", std::string_view(reinterpret_cast<const char*>(data), size));
  const fuzz::Ending ending = program.Run([](State& s) {
    ReadConfiguration(s, "KORVANE.CFG");
    const ConfigSettings first = s.config.settings;
    fuzz::Check(first.UserName.size() <= 36, "a user name longer than 36");
    fuzz::Check(first.MailDirectory.size() <= kDirectoryLength, "a directory longer than 255");
    fuzz::Check(first.Expert.size() <= 40 && first.NodeSearch.size() <= 40, "a setting longer than 40");
    fuzz::Check(first.ExpertMode == (first.Expert == "ON"), "expert mode not derived from its setting");
    fuzz::Check(first.NodelistEnabled == !first.NodeSearch.empty(), "nodelist switch not derived from its setting");
    s.config.settings.UserName = "left over";
    ReadConfiguration(s, "KORVANE.CFG");
    fuzz::Check(SameSettings(first, s.config.settings), "a second reading gave other settings");
  });
  fuzz::Check(ending == fuzz::Ending::Returned || Refused(program),
              "an existing configuration file ended the program");
  return 0;
}
