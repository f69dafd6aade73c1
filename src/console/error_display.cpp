#include "console/error_display.h"

#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "platform/files.h"
#include "platform/keys.h"

namespace {

constexpr size_t kMaxLineRead = 80;

// The message file's texts are found by the code's own number, so each mapping must keep it.
template <typename... Codes>
constexpr bool KeepsNumbers(Codes... codes) {
  return ((static_cast<int>(ErrorOf(codes)) == static_cast<int>(codes)) && ...);
}
static_assert(KeepsNumbers(kFileOk, kFileNotFound, kFileNotOpenInput, kFileNotOpenOutput, kFileNotOpen,
                           kFileAccessDenied, kNoMoreFiles, kFileReadPastEnd, kFileDiskWriteError,
                           kFileDirectoryFull, kFileTooManyOpen, kFileCloseFailed));
static_assert(KeepsNumbers(kDosNone, kDosFileNotFound, kDosPathNotFound, kDosTooManyOpen, kDosAccessDenied,
                           kDosInvalidHandle, kDosNoMoreFiles, kDosDiskFull, kDosFileExists, kDosGeneralFailure));

// The number a line carries: the digits that start it, within its first three characters.
int LineNumberOf(const std::string& line) {
  int number = 0;
  for (size_t i = 0; i < 3 && i < line.size(); ++i) {
    uint8_t c = line[i];
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

std::string ErrorText(State& state, EditorError error) {
  const int n = static_cast<int>(error);  // the number the message file's lines start with
  TextReader reader;
  if (OpenTextFile(*state.host, kErrorMessageFile, reader) == kFileOk) {
    std::string line;
    while (ReadTextLine(*state.host, reader, line, kMaxLineRead)) {
      if (n != 0 && LineNumberOf(line) == n) return line.size() > 3 ? line.substr(3) : std::string();
    }
  }
  return "  Error " + std::to_string(n) + " - Message file not found";
}

void ShowError(State& state, EditorError n) {
  EmptyTypeAhead(state);
  if (n != kErrNone) {
    std::string text = ErrorText(state, n) + " - Press <Esc>";
    if (text.size() > kPromptWidth) text.resize(kPromptWidth);
    ShowPrompt(state, text);
    // Shown once before the first wait: the keys the wait drops clear the prompt line behind
    // the message, and the message must stay on the screen until Esc.
    RunScreenRedraw(state);
    do {
      WaitForEditorKey(state, EditorDraw::AsShown);
    } while (ReadQueuedKey(state) != kEsc);
  }
  EmptyTypeAhead(state);
  state.editorConsole.CursorDirty = true;
}
