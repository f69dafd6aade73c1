/*
 * Finds and replaces text from the cursor on, in either direction. The prompting commands store
 * the search text, the replacement and the option string in state.editor.search; Find and Replace
 * read only that, so a repeat needs no new questions. Each run parses the options afresh, builds a
 * pattern and moves the window to every match it handles. The search functions return null both at
 * the end of the text and after ^U, so their callers test Interrupted to tell the two apart.
 */
#include "editor/search_commands.h"

#include <climits>
#include <cstring>

#include "console/error_display.h"
#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "editor/cursor_commands.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/keys.h"
#include "util/text.h"

namespace {

constexpr size_t kKeptLength = 80;

struct SearchOptions {
  bool wholeText = false;   // G
  bool backward = false;    // B
  bool ignoreCase = false;  // U
  bool wholeWords = false;  // W
  bool noQuestion = false;  // N
  int count = 1;            // the first run of digits; 0 or too large gives 1
};

// Expects capitals, which AskOptions provides. Letters may come in any order and unknown ones are
// ignored: "GN12X3" gives the whole text, no question and a count of 12.
SearchOptions ReadOptions(const std::string& options) {
  SearchOptions o;
  for (char c : options) {
    if (c == 'G') o.wholeText = true;
    if (c == 'B') o.backward = true;
    if (c == 'U') o.ignoreCase = true;
    if (c == 'W') o.wholeWords = true;
    if (c == 'N') o.noQuestion = true;
  }
  size_t digit = options.find_first_of("0123456789");
  if (digit != std::string::npos) {
    long value = 0;
    // Digits are no longer added once the value passes 32767, so a long run cannot overflow.
    // "99999" ends as 99999, fails the range test below and leaves the count at 1.
    for (size_t i = digit; i < options.size() && options[i] >= '0' && options[i] <= '9'; ++i)
      if (value <= 32767) value = value * 10 + (options[i] - '0');
    if (value >= 1 && value <= 32767) o.count = static_cast<int>(value);
  }
  return o;
}

uint8_t Folded(uint8_t c, bool ignoreCase) {
  return ignoreCase && c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

// With ignoreCase the pattern is put in capitals once here, because MatchesAt folds only the
// characters of the line.
SearchPattern PatternOf(const std::string& text, const SearchOptions& o) {
  SearchPattern pattern{text, o.ignoreCase, o.wholeWords};
  if (o.ignoreCase) UpperCase(pattern.text);
  return pattern;
}

// The pattern lies wholly inside the line at column.
bool MatchesAt(const TextLine& line, int column, const SearchPattern& pattern) {
  const int n = static_cast<int>(pattern.text.size());
  const uint8_t* at = &line.text[column];
  for (int i = 0; i < n; ++i)
    if (Folded(at[i], pattern.ignoreCase) != static_cast<uint8_t>(pattern.text[i])) return false;
  if (!pattern.wholeWords) return true;
  // Both ends of the line count as word boundaries. In "concat cat" the pattern "cat" fails at
  // column 4, after an 'n', and matches at column 8, after a blank.
  if (column > 1 && !IsDelimiter(line.text[column - 1])) return false;
  const int end = column + n - 1;
  return end == line.capacity || IsDelimiter(line.text[end + 1]);
}

// Between two lines the keyboard is looked at, so that ^U stops a long search.
bool SearchGoesOn(State& state) {
  PollKeyboard(state);
  return !state.editorConsole.Interrupted;
}

// Option G: a search from the start of the text, or from its end when it goes backwards.
void GoToTextEdge(State& state, bool backward) {
  if (backward)
    TextEndCommand(state);
  else
    TextStartCommand(state);
}

TextLine* Search(State& state, TextLine* line, const SearchPattern& pattern, int& column, bool backward) {
  return backward ? SearchBackward(state, line, pattern, column) : SearchForward(state, line, pattern, column);
}

// Error messages start on a clean prompt line rather than behind " [Searching]".
void ShowSearchError(State& state, EditorError error) {
  ClearPrompt(state);
  ShowError(state, error);
}

// Asks for a kept text: an empty answer keeps the last one. False when ^U interrupted the answer
// or when no text is left.
bool AskKeptText(State& state, const char* request, std::string& kept) {
  ClearPrompt(state);
  ShowPrompt(state, request);
  std::string answer;
  ReadPromptLine(state, answer);
  if (state.editorConsole.Interrupted) return false;
  // Since an empty answer means the earlier text, a replacement cannot be set to nothing here.
  if (!answer.empty()) kept = CutTo(answer, kKeptLength);
  return !kept.empty();
}

// Unlike the kept texts, an empty answer does replace the old options: the search then runs
// forward once, from the cursor, with exact case.
bool AskOptions(State& state) {
  ClearPrompt(state);
  ShowPrompt(state, "Options (G,B,U,W,N,no): ");
  std::string answer;
  ReadPromptLine(state, answer);
  if (state.editorConsole.Interrupted) return false;
  UpperCase(answer);
  state.editor.search.options = CutTo(answer, kKeptLength);
  ShowPrompt(state, " [Searching]");
  return true;
}

// The question on one occurrence, the cursor on it. False when the replace is to end: ^U or Esc.
bool AskReplaceHere(State& state, bool& replace) {
  EditorConsoleState& console = state.editorConsole;
  SyncCursorRows(state);
  ClearPrompt(state);
  ShowPrompt(state, "<Replace ? (y,n)>:");
  console.CursorDirty = true;  // back from the prompt line onto the match
  if (!WaitForEditorKey(state, EditorDraw::WholeUpdate)) return false;
  bool extended = false;
  uint8_t key = ReadEditorKey(state, &extended);
  if (extended) key = 0;  // no answer
  ClearPrompt(state);
  // Any key but y, ^U and Esc skips this occurrence and lets the replace go on.
  replace = key == 'Y' || key == 'y';
  return key != kCtrlU && key != kEsc;
}

// Puts `with` in the place of the f characters at column; false when the line cannot grow.
bool ReplaceAt(State& state, TextLine* line, int column, int f, const std::string& with) {
  const int r = static_cast<int>(with.size());
  const int from = column + f;  // the first character after the occurrence
  // Only the text up to the last non-blank moves, so trailing blanks do not make the line grow.
  // Putting 5 characters for 3 at column 5, with the last non-blank at 10, needs 12 positions and
  // moves 8..10 to 10..12.
  if (r > f) {
    int last = LastNonBlank(*line, 0);
    // The occurrence may itself end in blanks and reach past the last non-blank; the tail is then
    // empty and its length must come out as 0, not negative.
    if (last < from - 1) last = from - 1;
    if (!GrowLine(state, line, last + r - f)) return false;
    std::memmove(&line->text[column + r], &line->text[from], last - from + 1);
  } else if (r < f) {
    // The rest of the line closes up and the freed end is blanked. With capacity 20, putting 3
    // characters for 5 at column 4 moves 9..20 to 7..18 and blanks 19..20.
    std::memmove(&line->text[column + r], &line->text[from], line->capacity - from + 1);
    BlankPositions(*line, line->capacity - (f - r) + 1, line->capacity);
  }
  std::memcpy(&line->text[column], with.data(), r);
  return true;
}

}  // namespace

// Digits, letters, '~', control codes and codes above 126 belong to words. The underscore is a
// delimiter, so "a_b" holds two whole words.
bool IsDelimiter(uint8_t c) {
  return (c >= 32 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 125);
}

TextLine* SearchForward(State& state, TextLine* line, const SearchPattern& pattern, int& column) {
  const int n = static_cast<int>(pattern.text.size());
  int c = column < 1 ? 1 : column;
  for (;;) {
    // A match does not run across a line end. A line shorter than the pattern is passed over the
    // same way.
    if (c + n - 1 > line->capacity) {
      if (!SearchGoesOn(state)) return nullptr;
      line = line->next;
      if (!line) return nullptr;
      c = 1;
      continue;
    }
    if (MatchesAt(*line, c, pattern)) {
      column = c;
      return line;
    }
    ++c;
  }
}

TextLine* SearchBackward(State& state, TextLine* line, const SearchPattern& pattern, int& column) {
  const int n = static_cast<int>(pattern.text.size());
  int c = column;
  // The last column where the pattern still fits: 76 for 5 characters in a capacity of 80. On a
  // line shorter than the pattern this is below 1, which sends the loop to the line before.
  if (c > line->capacity - n + 1) c = line->capacity - n + 1;
  for (;;) {
    if (c < 1) {
      if (!SearchGoesOn(state)) return nullptr;
      line = line->prev;
      if (!line) return nullptr;
      c = line->capacity - n + 1;
      continue;
    }
    if (MatchesAt(*line, c, pattern)) {
      column = c;
      return line;
    }
    --c;
  }
}

void Find(State& state) {
  EditorSearchState& kept = state.editor.search;
  if (kept.searchText.empty()) return;
  kept.lastWasReplace = false;
  UpdateEditorScreen(state);
  const SearchOptions o = ReadOptions(kept.options);
  if (o.wholeText) GoToTextEdge(state, o.backward);
  const SearchPattern pattern = PatternOf(kept.searchText, o);
  const int n = static_cast<int>(pattern.text.size());
  for (int i = 0; i < o.count; ++i) {
    EditWindow& window = CurrentWindow(state);
    // Going backward, the cursor rests on the start of the last match, so starting there would
    // find it again. From column 1 this gives 0 and the search moves to the previous line.
    int column = o.backward ? window.column - 1 : window.column;
    TextLine* found = Search(state, window.currentLine, pattern, column, o.backward);
    if (!found) {
      if (!state.editorConsole.Interrupted) ShowSearchError(state, kErrNotFound);
      return;
    }
    window.topLine = window.currentLine = found;
    window.cursorRow = 1;
    // The next search starts behind this match, so matches do not overlap: "aa" in "aaaa" is found
    // at columns 1 and 3.
    if (!o.backward) column += n;
    window.column = static_cast<int16_t>(column < 1 ? 1 : column);
    SyncCursorRows(state);
  }
}

void Replace(State& state) {
  EditorSearchState& kept = state.editor.search;
  if (kept.searchText.empty() || kept.replacementText.empty()) return;
  kept.lastWasReplace = true;
  const SearchOptions o = ReadOptions(kept.options);
  int count = o.count;
  if (o.wholeText) {
    GoToTextEdge(state, o.backward);
    count = INT_MAX;  // every occurrence
  }
  const SearchPattern pattern = PatternOf(kept.searchText, o);
  const std::string& with = kept.replacementText;
  const int f = static_cast<int>(pattern.text.size());
  const int r = static_cast<int>(with.size());
  int found = 0;
  // The count covers occurrences found, not replacements made: a refused one uses up a round too.
  for (int i = 0; i < count; ++i) {
    EditWindow& window = CurrentWindow(state);
    int column = o.backward ? window.column - 1 : window.column;
    TextLine* line = Search(state, window.currentLine, pattern, column, o.backward);
    if (!line) {
      if (state.editorConsole.Interrupted) return;
      break;
    }
    ++found;
    window.topLine = window.currentLine = line;
    window.column = static_cast<int16_t>(column);
    window.cursorRow = 1;
    bool replace = true;
    if (!o.noQuestion) {
      if (!AskReplaceHere(state, replace)) return;
    } else if (state.editorConsole.Interrupted) {
      return;
    }
    if (replace && !ReplaceAt(state, line, column, f, with)) {
      SyncCursorRows(state);
      ShowSearchError(state, kErrNoMemory);
      return;
    }
    if (o.backward) continue;
    // Going on behind the inserted text keeps the search out of it; otherwise replacing "a" with
    // "aa" would find its own result again.
    const int after = column + (replace ? r : f);
    if (after <= line->capacity) {
      window.column = static_cast<int16_t>(after);
    } else if (line->next) {
      window.currentLine = line->next;
      window.column = 1;
      SyncCursorRows(state);
    } else {
      window.column = line->capacity;
      break;
    }
  }
  SyncCursorRows(state);
  // Unlike Find, running out of matches before the count is reached is no error once one was
  // found.
  if (found == 0) ShowSearchError(state, kErrNotFound);
  EmptyTypeAhead(state);
}

// Answers are kept as they are given: ^U at the options leaves the new search text stored beside
// the old options, and a later repeat uses both.
void FindCommand(State& state) {
  if (!AskKeptText(state, "Search for: ", state.editor.search.searchText)) return;
  if (!AskOptions(state)) return;
  Find(state);
}

void ReplaceCommand(State& state) {
  EditorSearchState& kept = state.editor.search;
  if (!AskKeptText(state, "Search for: ", kept.searchText)) return;
  if (!AskKeptText(state, "Replace with: ", kept.replacementText)) return;
  if (!AskOptions(state)) return;
  Replace(state);
}

// With option G kept, a repeat starts again from the edge of the text, not from the cursor.
void RepeatSearchCommand(State& state) {
  if (state.editor.search.lastWasReplace)
    Replace(state);
  else
    Find(state);
}
