#include "editor/margin_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/error_display.h"
#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "util/text.h"

namespace {

constexpr int kWidestRightMargin = 255;
constexpr int kNarrowestTab = 2;
constexpr int kWidestTab = 32766;

// Asks on the prompt line and clears it afterwards; false when ^U interrupted the answer.
bool Ask(State& state, const char* request, std::string& answer) {
  ClearPrompt(state);
  ShowPrompt(state, request);
  answer.clear();
  ReadPromptLine(state, answer);
  ClearPrompt(state);
  return !state.editorConsole.Interrupted;
}

// A whole answer that is a decimal number (blanks around it allowed), in 16 bits.
bool ParseNumber(const std::string& text, int& value) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return false;
  size_t end = text.find_last_not_of(' ') + 1;
  bool negative = text[begin] == '-';
  if (negative) ++begin;
  if (begin == end) return false;
  long v = 0;
  for (size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > 32768) return false;
  }
  if (negative) v = -v;
  if (v > 32767) return false;
  value = static_cast<int>(v);
  return true;
}

// The last non-blank position, but never below floor.
int LastNonBlankFrom(const TextLine& line, int floor) {
  int p = line.capacity;
  while (p > floor && CharAt(line, p) == kBlank) --p;
  return p < floor ? floor : p;
}

// One run of ^B: `line` is the line being filled, `next` the one after it.
struct Paragraph {
  State& state;
  const int left;
  const int right;
  TextLine* line;
  TextLine* next;

  // Takes the next line out of the text; the one after it becomes next.
  void RemoveNext() {
    TextLine* blank = next;
    next = blank->next;
    UnlinkLine(state, blank);
    RetireLine(state, blank);
  }

  void Advance() {
    line = line->next;
    next = line ? line->next : nullptr;
    PollKeyboard(state);  // so that ^U can stop a long paragraph
  }

  // The line ends on the margin. A soft line emptied by filling goes, as Fill would remove it,
  // rather than stay in the paragraph as an empty line.
  void PassFullLine() {
    while (next && (next->flags & kSoftEnd) && IsBlankLine(*next)) RemoveNext();
    Advance();
  }

  bool Fail(EditorError error) {
    ShowError(state, error);
    return false;
  }

  // The line reaches past the right margin: its last words go to the start of the next line.
  bool Split(int last) {
    if (left != 1) line->flags &= ~kSoftEnd;
    int b = right;
    // A word that ends on the margin fits; only what follows it moves.
    if (CharAt(*line, b) != kBlank && CharAt(*line, b + 1) == kBlank) ++b;
    if (CharAt(*line, b) == kBlank) {
      while (b < line->capacity && CharAt(*line, b) == kBlank) ++b;
    } else {
      while (CharAt(*line, b) != kBlank && b > left) --b;
      if (b == left && CharAt(*line, b) != kBlank) return Fail(kErrCannotWrap);
      ++b;
    }
    const int length = last - b + 1;
    if (TextLine* after = line->next) {
      const int tail = LastNonBlank(*after, 0);
      const int textEnd = tail >= left ? tail : left - 1;
      if (!GrowLine(state, after, textEnd + length + 1)) return Fail(kErrNoMemory);
      if (textEnd >= left)
        std::memmove(&after->text[left + length + 1], &after->text[left], textEnd - left + 1);
      after->text[left + length] = kBlank;
      std::memcpy(&after->text[left], &line->text[b], length);
    } else {
      TextLine* fresh = NewLine(state, left + length);
      if (!fresh) return Fail(kErrNoMemory);
      fresh->flags = left == 1 ? kSoftEnd : 0;
      LinkAfter(state, line, fresh);
      std::memcpy(&fresh->text[left], &line->text[b], length);
    }
    BlankPositions(*line, b, last);
    Advance();
    return true;
  }

  // The line is short: the first word of the next soft-ended line comes up when it fits.
  // Lines that have become blank on the way are removed.
  bool Fill(int last) {
    while (next) {
      if (!(next->flags & kSoftEnd)) return false;
      if (!NormaliseLine(state, next)) return Fail(kErrNoMemory);
      if (left != 1) next->flags &= ~kSoftEnd;
      if (!IsBlankLine(*next)) break;
      RemoveNext();
    }
    if (!next) return false;
    // The word fits when last + 1 + its length <= right; k stops on the blank after it.
    const int room = right - last;
    int k = left;
    while (k - left + 1 < room && CharAt(*next, k) != kBlank) ++k;
    if (CharAt(*next, k) != kBlank) {
      Advance();
      return true;
    }
    const int length = k - left;
    if (!GrowLine(state, line, last + length + 1)) return Fail(kErrNoMemory);
    std::memcpy(&line->text[last + 2], &next->text[left], length);
    BlankPositions(*next, left, k - 1);
    return true;
  }
};

}  // namespace

bool NormaliseLine(State& state, TextLine* line) {
  const int left = CurrentWindow(state).leftMargin;
  const int last = LastNonBlank(*line, 0);
  int write = 1;
  for (int read = 1; read <= last; ++read) {
    const uint8_t c = line->text[read];
    if (c == kBlank && (write == 1 || line->text[write - 1] == kBlank)) continue;
    line->text[write++] = c;
  }
  const int length = write - 1;
  BlankPositions(*line, write, last);
  if (left > line->capacity && !GrowLine(state, line, left)) return false;
  if (length == 0 || left == 1) return true;
  if (!GrowLine(state, line, left - 1 + length)) return false;
  std::memmove(&line->text[left], &line->text[1], length);
  BlankPositions(*line, 1, left - 1);
  return true;
}

void ReformatParagraph(State& state) {
  UpdateEditorScreen(state);
  EditWindow& window = CurrentWindow(state);
  Paragraph paragraph{state, window.leftMargin, window.rightMargin, window.currentLine, nullptr};
  TextLine* first = paragraph.line;
  if (first->prev && paragraph.left != 1) first->prev->flags &= ~kSoftEnd;
  if (paragraph.left == 1)
    first->flags |= kSoftEnd;
  else
    first->flags &= ~kSoftEnd;
  paragraph.next = first->next;
  for (;;) {
    if (!NormaliseLine(state, paragraph.line) || (paragraph.next && !NormaliseLine(state, paragraph.next))) {
      ShowError(state, kErrNoMemory);
      break;
    }
    const int last = LastNonBlankFrom(*paragraph.line, paragraph.left);
    bool goOn = true;
    if (last > paragraph.right)
      goOn = paragraph.Split(last);
    else if (last < paragraph.right)
      goOn = paragraph.Fill(last);
    else
      paragraph.PassFullLine();
    if (!goOn || !paragraph.line || !(paragraph.line->flags & kSoftEnd) || state.editorConsole.Interrupted) break;
  }
  SyncCursorRows(state);
}

void LeftMarginCommand(State& state) {
  std::string answer;
  if (!Ask(state, "New left margin [<RETURN> for cursor position]: ", answer)) return;
  EditWindow& window = CurrentWindow(state);
  const int v = answer.empty() ? window.column : StrToInt(answer);
  if (v <= 0) return;
  if (v < window.rightMargin)
    window.leftMargin = static_cast<int16_t>(v);
  else
    ShowError(state, kErrBadMargin);
}

void RightMarginCommand(State& state) {
  std::string answer;
  if (!Ask(state, "New right margin [<RETURN> for cursor position]: ", answer)) return;
  EditWindow& window = CurrentWindow(state);
  const int v = answer.empty() ? window.column : StrToInt(answer);
  if (v <= 0) return;
  if (v <= kWidestRightMargin && v > window.leftMargin)
    window.rightMargin = static_cast<int16_t>(v);
  else
    ShowError(state, kErrBadMargin);
}

void TabWidthCommand(State& state) {
  std::string answer;
  if (!Ask(state, "Tab width then [RETURN] for cursor column: ", answer)) return;
  int v = CurrentWindow(state).column - 1;
  if (!answer.empty() && !ParseNumber(answer, v)) return;
  if (v >= kNarrowestTab && v <= kWidestTab) state.editor.TabWidth = static_cast<int16_t>(v);
}

void CentreLineCommand(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine* line = window.currentLine;
  const int last = LastNonBlank(*line, 0);
  if (last == 0) return;
  int first = 1;
  while (first < line->capacity && line->text[first] == kBlank) ++first;
  const int n = last - first + 1;
  const int width = window.wordWrap ? window.rightMargin - window.leftMargin + 1 : window.rightMargin;
  int offset = (width - n) / 2 + 1;
  if (offset < 1) offset = 1;  // wider than the room: it starts at the margin
  const int start = window.wordWrap ? window.leftMargin + offset - 1 : offset;
  if (!GrowLine(state, line, start + n - 1)) {
    ShowError(state, kErrNoMemory);
    return;
  }
  const std::vector<uint8_t> text(line->text.begin() + first, line->text.begin() + last + 1);
  BlankPositions(*line, 1, line->capacity);
  std::memcpy(&line->text[start], text.data(), n);
}
