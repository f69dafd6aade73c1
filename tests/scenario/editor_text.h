// Filling the editor with a prepared text, for the tests and the benchmarks (no test framework
// here: the benchmarks include it too).
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/text_buffer.h"

// Replaces the editor's text with these lines, each given these line flags (the cursor on the
// first, column 1).
inline void SetEditorText(State& state, const std::vector<std::string>& lines, uint16_t flags = 0) {
  EditWindow& window = CurrentWindow(state);
  DisposeLines(state, FirstLineOf(window.currentLine));
  TextLine* previous = nullptr;
  TextLine* first = nullptr;
  for (const std::string& text : lines) {
    TextLine* line = NewLine(state, static_cast<int>(text.size()));
    std::memcpy(&line->text[1], text.data(), text.size());
    line->flags = flags;
    if (previous)
      LinkAfter(state, previous, line);
    else
      first = line;
    previous = line;
  }
  window.topLine = window.currentLine = first;
  window.cursorRow = 1;
  window.column = 1;
}
