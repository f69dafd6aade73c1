// An area file of any bytes: at most 29 areas, names cut to 64 and directories at most 255 long
// (a longer one ends the start with a notice), JAM: lines taken as JAM bases, area 0 kept, and the
// list drawn only where it belongs.
#include "config/areas.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Program program;
  fuzz::WriteFile("KORVANE.ARE", std::string_view(reinterpret_cast<const char*>(data), size));
  const fuzz::Ending ending = program.Run([&](State& s) {
    s.config.settings.MailDirectory = "NETMAIL/";
    LoadAreas(s);
    const ConfigState& config = s.config;
    fuzz::Check(config.AreaCount >= 0 && config.AreaCount <= kMaxAreaFileLines, "area count out of range");
    fuzz::Check(config.AreaTable[0].name == "Mailarea" && config.AreaTable[0].directory == "NETMAIL/",
                "area 0 was overwritten");
    for (int i = 0; i < kAreaTableSize; ++i) {
      const AreaEntry& entry = config.AreaTable[i];
      fuzz::Check(entry.name.size() <= kAreaFieldWidth, "an area name longer than 64");
      fuzz::Check(entry.directory.size() <= kDirectoryLength, "an area directory longer than 255");
      if (i > config.AreaCount) fuzz::Check(entry.name.empty() && entry.directory.empty(), "an entry past the count");
      // A JAM base's path never keeps the prefix that named it; a directory never loses one.
      std::string prefix = entry.directory.substr(0, 4);
      for (char& c : prefix) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      if (entry.format == AreaFormat::MsgDirectory) fuzz::Check(prefix != "JAM:" || i == 0, "a JAM: area read as a directory");
    }
    std::string header;
    for (int row = 1; row <= 6; ++row) header += program.Row(row);
    ShowAreaList(s);
    std::string after;
    for (int row = 1; row <= 6; ++row) after += program.Row(row);
    fuzz::Check(after == header, "the area list drew into the header rows");
  });
  fuzz::Check(ending == fuzz::Ending::Returned || program.Row(1).find("directory longer than 255") != std::string::npos,
              "an area file ended the program");
  return 0;
}
