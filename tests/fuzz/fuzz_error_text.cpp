// An error message file of any bytes, looked up by number and shown on the editor's prompt line.
//
// Input: the error number, then the file.
#include "console/error_display.h"
#include "console/prompt_line.h"
#include "fuzz_support.h"
#include "platform/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const EditorError number = static_cast<EditorError>(data[0]);
  fuzz::Program program;
  fuzz::WriteFile(kErrorMessageFile, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  program.backend.keys.push_back(KeyStroke{kEsc, kScanEsc});
  const fuzz::Ending ending = program.Run([&](State& s) {
    for (EditorError n : {number, static_cast<EditorError>(data[0] + 1), static_cast<EditorError>(255)}) {
      const std::string text = ErrorText(s, n);
      fuzz::Check(text.size() <= 80, "an error text longer than 80");
    }
    ShowError(s, number);
  });
  fuzz::Check(ending == fuzz::Ending::Returned, "an error message file ended the program");
  return 0;
}
