#include "console/error_display.h"

#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "platform/files.h"
#include "platform/keys.h"

namespace {

constexpr size_t kMaxLineRead = 80;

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

std::string ErrorText(State& state, EditorError n) {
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
  if (n != 0) {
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
