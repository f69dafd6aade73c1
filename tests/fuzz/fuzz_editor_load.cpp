// A stored message text poured into the editor's lines, plain or quoted for a reply, then drawn
// and handed to saving. The lines must hold every character of the text in order, whatever
// the margin, and memory running out must leave a sound, shorter text.
//
// Input: one options byte (bit 0 quoting, bit 1 a small memory budget scaled by bits 2..7), one
// byte of right margin (signed), then the message text as a message file holds it.
#include <algorithm>
#include <cstring>

#include "editor/editor.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "fuzz_support.h"
#include "msgbase/stored_message.h"

namespace {

// The text as ReadMessage leaves it: up to its first NUL, at most kMaxMessageText bytes.
FUZZ_UNTRACED std::string_view StoredText(std::string_view file) {
  return file.substr(0, std::min(file.find('\0'), kMaxMessageText));
}

void FillMessageText(State& s, std::string_view text) { SetMessageText(s.msgbase, text); }

// The characters that must reach the lines: everything before the end of text but blanks and
// line ends, and with quoting also the quote marks, which loading both adds and drops.
// (Written into a sized string, not appended to: push_back is a traced call a byte.)
FUZZ_UNTRACED std::string Significant(std::string_view bytes, bool quoting) {
  std::string kept(bytes.size(), '\0');
  size_t length = 0;
  for (unsigned char c : bytes) {
    if (c == 0 || c == 26) break;
    if (c == ' ' || c == 13 || c == 10 || c == 141 || (quoting && c == '>')) continue;
    kept[length++] = static_cast<char>(c);
  }
  kept.resize(length);
  return kept;
}

// Walks the lines: links, capacities and blank padding sound; returns their text as loaded.
FUZZ_UNTRACED std::string CheckLines(State& s) {
  const EditWindow& window = CurrentWindow(s);
  const TextLine* first = FirstLineOfText(s);
  fuzz::Check(window.currentLine == first && window.topLine == first, "the cursor left the first line");
  fuzz::Check(window.column == 1 && window.cursorRow == 1, "the cursor was not put back");
  std::string text;
  for (const TextLine* line = first; line; line = line->next) {
    fuzz::Check(line->capacity % 16 == 15 && line->text.size() == size_t(line->capacity) + 1,
                "a line buffer of the wrong size");
    fuzz::Check(!line->next || line->next->prev == line, "a broken line link");
    text += LineTextForSaving(*line);
    text += '\r';
    (void)EndsSoft(*line);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MessageInput input;
  if (!fuzz::SplitMessageInput(data, size, input)) return 0;
  const uint8_t options = input.options;
  const bool quoting = (options & 1) != 0;
  const std::string_view text = StoredText(input.file);

  fuzz::Program program;
  // Enough Esc keys for every error the loading may show.
  for (int i = 0; i < 4; ++i) program.backend.keys.push_back(KeyStroke{27, 0x01});
  // Just above the editor's 4 KB reserve, up to room for about two hundred lines.
  if (options & 2) program.host.memoryBudget = 4300 + (options >> 2) * 400;
  const std::string wanted = Significant(text, quoting);
  program.Run([&](State& s) {
    s.config.settings.RightMargin = input.margin;
    if (!BeginEditing(s, EditorEntry{"REPLY A MESSAGE"})) return EndEditing(s);
    FillMessageText(s, text);
    const long long keysBefore = static_cast<long long>(program.backend.keys.size());
    LoadMessageText(s, quoting);
    const bool ranOut = static_cast<long long>(program.backend.keys.size()) < keysBefore;
    const std::string loaded = Significant(CheckLines(s), quoting);
    if (ranOut)
      fuzz::Check(wanted.compare(0, loaded.size(), loaded) == 0, "a cut-off load is not a prefix of the text");
    else
      fuzz::Check(loaded == wanted, "loading lost, added or reordered characters");
    program.backend.keys.clear();  // so that drawing does not give way to a waiting key
    UpdateEditorScreen(s);
    EndEditing(s);
  });
  fuzz::Check(program.host.memoryInUse == 0, "editor memory not given back");
  return 0;
}
