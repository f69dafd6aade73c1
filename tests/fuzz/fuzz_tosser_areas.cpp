// A tosser's configuration of any bytes (also as the file it may include): the areas read keep
// their record's rules, a refusal is one line with no control byte and leaves no area, and
// nothing ends the program or stays open.
#include "config/tosser_areas.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Program program;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFile("tosser.cfg", bytes);
  fuzz::WriteFile("inc", bytes);
  const fuzz::Ending ending = program.Run([&](State& s) {
    TosserAreas read;
    std::string error;
    if (!ReadTosserAreas(*s.host, "tosser.cfg", read, error)) {
      fuzz::Check(!error.empty() && read.areas.empty() && read.echoTossLog.empty(), "a refusal left areas");
      for (char ch : error) fuzz::Check(static_cast<uint8_t>(ch) >= ' ', "a control byte in the error line");
      return;
    }
    fuzz::Check(error.empty(), "an error with the areas");
    for (const TosserArea& area : read.areas) {
      fuzz::Check(!area.tag.empty() && !area.name.empty(), "an area without a tag or name");
      fuzz::Check(area.readable == (area.format != TosserAreaFormat::Squish), "readable is not the format's");
      if (area.format == TosserAreaFormat::Msg)
        fuzz::Check(!area.path.empty() && (area.path.back() == '/' || area.path.back() == '\\'),
                    "a *.MSG path without its separator");
    }
  });
  fuzz::Check(ending == fuzz::Ending::Returned, "reading a tosser's configuration ended the program");
  return 0;
}
