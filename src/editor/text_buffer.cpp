/*
 * Keeps the editor's text as a linked list of lines and keeps everything that points into it
 * valid. NewLine creates a line, editor.lines owns it and the Link functions join it to the text.
 * A line leaves through UnlinkLine followed by RetireLine, which moves it to the deleted lines, or
 * through DisposeLine, which frees it. Link changes and frees raise linkChanges, and
 * RecountLineNumbers relies on a remembered line while that counter stands still. LoadMessageText
 * pours a message into lines with the same operations.
 */
#include "editor/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "console/error_display.h"
#include "console/key_queue.h"
#include "util/charset.h"
#include "util/text.h"

namespace {

constexpr int kUnit = 16;               // free memory is counted in 16-byte units
constexpr long long kLineRecordBytes = 16;  // what a line record costs besides its buffer
constexpr int kLoadedLineLength = 80;
constexpr int kRecountPollEvery = 2048;  // lines between two looks at the keyboard

// Text starts at position 1 and byte 0 stays unused, so n positions need n + 1 bytes, rounded up
// to a multiple of 16: 15 gives 16, 16 gives 32, 80 gives 96. The result minus one becomes the
// line's capacity.
int BufferSizeFor(int n) { return ((n + 16) / 16) * 16; }

// Keeps about 4 KB free for the rest of the program. An exhausted budget (0 free) fails too:
// allocating then would not leave the reserve either.
bool ReserveAllows(const Host& host, long long neededUnits) {
  long long freeUnits = HostFreeMemory(host) / kUnit;
  if (freeUnits > 32767) return true;
  return freeUnits > neededUnits;
}

// The unlinked line sat right after its prev; it lay between topLine and currentLine when that
// prev is on the way from topLine to (not including) currentLine.
bool LayBetween(const EditWindow& window, const TextLine* line) {
  if (!line->prev) return false;
  for (const TextLine* l = window.topLine; l && l != window.currentLine; l = l->next)
    if (l == line->prev) return true;
  return false;
}

// Needs the line's own links to still name its former neighbours. A block end on the line moves
// inward, the begin to the next line and the end to the previous one. If there is no such line,
// that end becomes null and the block is hidden.
void LetBlockGo(EditorState& editor, const TextLine* line) {
  if (line == editor.BlockBegin && line == editor.BlockEnd) {
    editor.BlockBegin = editor.BlockEnd = nullptr;
    editor.BlockHidden = true;
  } else if (line == editor.BlockBegin) {
    editor.BlockBegin = line->next;
    if (!line->next) editor.BlockHidden = true;
  } else if (line == editor.BlockEnd) {
    editor.BlockEnd = line->prev;
    if (!line->prev) editor.BlockHidden = true;
  }
}

void LetWindowGo(EditWindow& window, TextLine* line) {
  if (line == window.topLine) {
    bool wasCurrent = window.topLine == window.currentLine;
    if (!line->prev) {
      // With no line above, the next line becomes the top, so a current line further down shows
      // one row higher: row 5 becomes 4.
      --window.cursorRow;
      if (wasCurrent) {
        window.currentLine = line->next;
        window.cursorRow = 1;
      }
      window.topLine = line->next;
    } else {
      if (wasCurrent) {
        window.currentLine = line->prev;
        window.cursorRow = 1;
      }
      // The line above fills the lost row, so a current line further down keeps its cursor row.
      window.topLine = line->prev;
    }
  } else if (line == window.currentLine) {
    if (!line->next) {
      window.currentLine = line->prev;
      --window.cursorRow;
    } else {
      window.currentLine = line->next;
    }
  } else if (LayBetween(window, line)) {
    // One row vanished above the cursor. Moving the current line one on keeps the cursor row; on
    // the last line there is nothing to move to, so the row drops by one instead.
    if (!window.currentLine->next)
      --window.cursorRow;
    else
      window.currentLine = window.currentLine->next;
  }
}

// The stack reuses the line's links: next leads to older lines, prev to newer ones. Room is made
// first, from the oldest end: with a limit of 3 and 3 lines stored, one is disposed of and the
// count returns to 3. The new line is stored whatever the limit, even 0.
void PushDeleted(State& state, TextLine* line) {
  DeletedLineStack& stack = state.editor.DeletedLines;
  while (stack.count >= state.editor.deletedLinesLimit && stack.oldest) {
    TextLine* oldest = stack.oldest;
    stack.oldest = oldest->prev;
    if (stack.oldest)
      stack.oldest->next = nullptr;
    else
      stack.newest = nullptr;
    --stack.count;
    DisposeLine(state, oldest);
  }
  line->prev = nullptr;
  line->next = stack.newest;
  if (stack.newest)
    stack.newest->prev = line;
  else
    stack.oldest = line;
  stack.newest = line;
  ++stack.count;
}

}  // namespace

void DisposeLines(State& state, TextLine* first) {
  while (first) {
    // Read before the disposal, which frees the record that holds the link.
    TextLine* next = first->next;
    DisposeLine(state, first);
    first = next;
  }
}

EditWindow& CurrentWindow(State& state) { return *state.editor.currentWindow; }

// lastRow is inclusive, so the difference is one less than the window's height: height 18 at row 3
// gives lastRow 20 and 17 text rows.
int TextAreaRows(const EditWindow& window) { return window.lastRow - window.firstRow; }

void MoveViewDownOne(EditWindow& window) {
  if (window.cursorRow >= TextAreaRows(window))
    window.topLine = window.topLine->next;
  else
    ++window.cursorRow;
}

uint8_t CharAt(const TextLine& line, int position) {
  if (position < 1 || position > line.capacity) return kBlank;
  return line.text[position];
}

int LastNonBlank(const TextLine& line, int floor) {
  int p = line.capacity;
  while (p > floor && line.text[p] == kBlank) --p;
  return p < floor ? floor : p;
}

bool IsBlankLine(const TextLine& line) { return LastNonBlank(line, 0) == 0; }

bool IsWordChar(uint8_t c) {
  return c == '\'' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

CharClass ClassOf(uint8_t c) {
  if (c == kBlank) return kBlankClass;
  return IsWordChar(c) ? kWordClass : kOtherClass;
}

void BlankPositions(TextLine& line, int from, int to) {
  // Clipping can leave from greater than to, as with a cursor beyond the capacity; nothing is
  // written then.
  if (from < 1) from = 1;
  if (to > line.capacity) to = line.capacity;
  if (from <= to) std::memset(&line.text[from], kBlank, to - from + 1);
}

TextLine* FirstLineOf(TextLine* line) {
  while (line && line->prev) line = line->prev;
  return line;
}

TextLine* LastLineOf(TextLine* line) {
  while (line && line->next) line = line->next;
  return line;
}

bool IsSingleBlankText(const TextLine* line) {
  return line && !line->prev && !line->next && IsBlankLine(*line);
}

TextLine* NewLine(State& state, int n) {
  if (n < 0) n = 0;
  if (n > kMaxLineLength) return nullptr;
  if (!ReserveAllows(*state.host, (n + 4128) / kUnit)) return nullptr;
  int size = BufferSizeFor(n);
  auto owned = std::make_unique<TextLine>();
  // Taken before the owner moves into the map, where the address is also the key that DisposeLine
  // erases by.
  TextLine* line = owned.get();
  state.editor.lines.emplace(line, std::move(owned));
  line->text.assign(size, kBlank);
  line->capacity = static_cast<int16_t>(size - 1);
  HostNoteAllocation(*state.host, size + kLineRecordBytes);
  return line;
}

// Frees the record without mending its neighbours' links, so a line must be unlinked first unless
// its whole chain goes, as in DisposeLines. The size is reported before the erase because it is
// read from the line itself.
void DisposeLine(State& state, TextLine* line) {
  if (!line) return;
  ++state.editor.linkChanges;  // a later line may reuse the address of a remembered one
  HostNoteAllocation(*state.host, -(static_cast<long long>(line->text.size()) + kLineRecordBytes));
  state.editor.lines.erase(line);
}

// Growing a line of capacity 95 to 100 positions gives a 112-byte buffer and capacity 111. The
// resize may move the buffer, so addresses into text must be taken after this call; the TextLine
// itself stays where it is.
bool GrowLine(State& state, TextLine* line, int n) {
  if (line->capacity >= n) return true;
  if (n > kMaxLineLength || n <= 0) return false;
  int size = BufferSizeFor(n);
  if (!ReserveAllows(*state.host, (size + 4096) / kUnit)) return false;
  long long oldSize = static_cast<long long>(line->text.size());
  line->text.resize(size, kBlank);
  line->text.shrink_to_fit();
  line->capacity = static_cast<int16_t>(size - 1);
  HostNoteAllocation(*state.host, size - oldSize);
  return true;
}

void LinkAfter(State& state, TextLine* anchor, TextLine* line) { LinkChainAfter(state, anchor, line, line); }

void LinkChainAfter(State& state, TextLine* anchor, TextLine* first, TextLine* last) {
  ++state.editor.linkChanges;
  first->prev = anchor;
  // The anchor's old next line is needed here and for the back link, so anchor->next is
  // overwritten last.
  last->next = anchor->next;
  if (anchor->next) anchor->next->prev = last;
  anchor->next = first;
}

void LinkBefore(State& state, TextLine* anchor, TextLine* line) {
  ++state.editor.linkChanges;
  line->next = anchor;
  line->prev = anchor->prev;
  if (anchor->prev) anchor->prev->next = line;
  anchor->prev = line;
}

void UnlinkLine(State& state, TextLine* line) {
  ++state.editor.linkChanges;
  if (line->prev) line->prev->next = line->next;
  if (line->next) line->next->prev = line->prev;
}

bool InsertLineAfterCurrent(State& state, int n) {
  TextLine* line = NewLine(state, n);
  if (!line) return false;
  EditWindow& window = CurrentWindow(state);
  LinkAfter(state, window.currentLine, line);
  window.currentLine = line;
  MoveViewDownOne(window);
  return true;
}

// Must run before the neighbours of the unlinked line change, because the block and window steps
// read its old links. PushDeleted comes last since it overwrites them. WindowRing must not be
// null. A line with null links that was not part of the text, such as a copy, disturbs no window.
void RetireLine(State& state, TextLine* line) {
  EditorState& editor = state.editor;
  LetBlockGo(editor, line);
  EditWindow* window = editor.WindowRing;
  do {
    LetWindowGo(*window, line);
    window = window->next;
  } while (window != editor.WindowRing);
  for (TextLine*& marker : editor.Markers)
    if (marker == line) marker = nullptr;
  PushDeleted(state, line);
}

TextLine* TakeNewestDeletedLine(State& state) {
  DeletedLineStack& stack = state.editor.DeletedLines;
  TextLine* line = stack.newest;
  if (!line) return nullptr;
  stack.newest = line->next;
  if (stack.newest)
    stack.newest->prev = nullptr;
  else
    stack.oldest = nullptr;
  --stack.count;
  // Until now the links chained the deleted lines; cleared, they cannot lead from the text back
  // into the stack.
  line->next = line->prev = nullptr;
  return line;
}

bool JoinNextLine(State& state) {
  EditWindow& window = CurrentWindow(state);
  TextLine* current = window.currentLine;
  TextLine* next = current->next;
  if (!next) return false;
  // With floor 1 a blank next line counts as one position, so a single blank is copied. The copy
  // overwrites from the cursor column on, so callers put the cursor past the current line's text.
  int length = LastNonBlank(*next, 1);
  if (length + window.column > kMaxLineLength) {
    ShowError(state, kErrLineTooLong);
    return false;
  }
  // With column 11 and 5 characters the text fills 11..15; asking for 16 leaves one position
  // beyond it.
  if (!GrowLine(state, current, window.column + length)) {
    ShowError(state, kErrNoMemory);
    return false;
  }
  std::memcpy(&current->text[window.column], &next->text[1], length);
  UnlinkLine(state, next);
  RetireLine(state, next);
  return true;
}

void SyncCursorRows(State& state) {
  EditWindow* window = state.editor.WindowRing;
  do {
    int rows = TextAreaRows(*window);
    int row = 1;
    TextLine* line = window->topLine;
    while (line && line != window->currentLine) {
      line = line->next;
      if (row >= rows)
        window->topLine = window->topLine->next;
      else
        ++row;
    }
    if (!line) {  // the current line lay above the view: show it on top
      window->topLine = window->currentLine;
      row = 1;
    }
    window->cursorRow = static_cast<int16_t>(row);
    window = window->next;
  } while (window != state.editor.WindowRing);
}

namespace {

// The number of the window's current line, found by walking back to the first line and, while
// no line joined or left the text since the last count, also from the current line to the line
// counted then, both ways at once; none when a waiting key stopped the walk.
std::optional<int32_t> CountLineNumber(State& state, const EditWindow& window) {
  // An equal counter means the remembered line is still in the text under the same number.
  // Otherwise this is null and the walk goes back to the first line.
  const TextLine* remembered = window.countedAt == state.editor.linkChanges ? window.countedLine : nullptr;
  const TextLine* back = window.currentLine;
  const TextLine* ahead = window.currentLine;
  for (int32_t steps = 0;; ++steps) {
    if (back == remembered) return window.countedNumber + steps;
    // ahead can run off the end while remembered is null too, and two nulls must not count as a
    // match. back stops at the first line and needs no such test.
    if (ahead && ahead == remembered) return window.countedNumber - steps;
    if (!back->prev) return steps + 1;
    back = back->prev;
    if (ahead) ahead = ahead->next;
    if ((steps + 1) % kRecountPollEvery == 0 && KeyInterruptsUpdate(state)) return std::nullopt;
  }
}

}  // namespace

bool RecountLineNumbers(State& state) {
  EditWindow* window = state.editor.WindowRing;
  do {
    std::optional<int32_t> number = CountLineNumber(state, *window);
    // Windows counted before the key keep their results. If text and current lines stay the same,
    // the next call finds them without a step and goes on to the rest.
    if (!number) return false;
    window->lineNumber = *number;
    window->countedLine = window->currentLine;
    window->countedNumber = *number;
    window->countedAt = state.editor.linkChanges;
    window = window->next;
  } while (window != state.editor.WindowRing);
  return true;
}

EditWindow* OpenEditWindow(State& state, int firstRow, int height, const std::string& title, int row,
                           int column) {
  EditorState& editor = state.editor;
  if (editor.freeWindows <= 0) return nullptr;
  // Allocated before a window record is taken, so a failure leaves freeWindows as it was.
  TextLine* line = NewLine(state, 16);
  if (!line) return nullptr;
  EditWindow* window = &editor.windowRecords[kWindowRecords - editor.freeWindows];
  --editor.freeWindows;
  *window = EditWindow{};
  // A ring of one: joining WindowRing and becoming the current window are left to the caller.
  window->next = window->prev = window;
  window->title = title.substr(0, 80);
  window->firstRow = static_cast<int16_t>(firstRow);
  window->lastRow = static_cast<int16_t>(firstRow + height - 1);
  window->rightMargin = state.config.settings.RightMargin;
  window->cursorRow = static_cast<int16_t>(row);
  window->column = static_cast<int16_t>(column);
  window->topLine = window->currentLine = line;
  // Ids run up to 32766 and then start over at 0, staying within 16 bits.
  editor.nextWindowId = static_cast<int16_t>(editor.nextWindowId >= 32766 ? 0 : editor.nextWindowId + 1);
  window->id = editor.nextWindowId;
  return window;
}

namespace {

// The loading's cursor: writes at the column of the current line and moves on.
struct Loader {
  State& state;
  EditWindow& window;
  const std::vector<uint8_t>& source;  // ends with a NUL
  bool softReturns;  // 141 is the soft return in the editor's charset (CP437)

  // Counts from 1 like line positions. Outside the source it gives 0, so looking ahead past the
  // end reads as the end of the text.
  uint8_t At(size_t i) const { return i >= 1 && i <= source.size() ? source[i - 1] : 0; }
  bool IsSoftReturn(uint8_t c) const { return softReturns && c == kSoftReturn; }

  // room is how many positions the line must have before the write, and must be at least the
  // current column. When growth fails, nothing is written and the column stays.
  bool Put(uint8_t c, int room) {
    if (!GrowLine(state, window.currentLine, room)) return false;
    window.currentLine->text[window.column] = c;
    ++window.column;
    return true;
  }
  bool PutMark() { return Put(kBlank, window.column) && Put('>', window.column); }
  bool BreakLine() {
    if (!InsertLineAfterCurrent(state, kLoadedLineLength)) return false;
    window.column = 1;
    return true;
  }
  int WordLengthFrom(size_t i) const {
    int k = 0;
    for (uint8_t c = At(i); c != kBlank && c != 0 && !IsSoftReturn(c) && c != kCarriageReturn && c != kLineFeed;
         c = At(++i))
      ++k;
    return k;
  }
};

// MessageText, the shown message's, as the editor takes it: the text itself, or its conversion
// into buffer. In the full display a text without carriage returns keeps the lines its line feeds
// end, as it is shown, instead of running together into one paragraph.
const std::vector<uint8_t>& TextInEditorCharset(const State& state, std::vector<uint8_t>& buffer) {
  // The result refers either to MessageText or to buffer, so buffer must outlive it. The strlen
  // below depends on the stored text's closing NUL.
  const std::vector<uint8_t>& stored = state.msgbase.MessageText;
  if (!FullDisplayOn(state)) return stored;
  const auto* text = reinterpret_cast<const char*>(stored.data());
  const size_t length = std::strlen(text);
  const bool lineFeedsEndLines = std::memchr(text, '\r', length) == nullptr;
  const CharsetId from = state.reader.shownCharset;
  if (from == EditorCharset(state) && !lineFeedsEndLines) return stored;
  std::string converted = InEditorCharset(state, from, std::string(text, length));
  if (lineFeedsEndLines) std::replace(converted.begin(), converted.end(), '\n', '\r');
  // Cut at the first NUL, so that the one appended below is the single end mark.
  converted = converted.substr(0, converted.find('\0'));
  buffer.assign(converted.begin(), converted.end());
  buffer.push_back(0);
  return buffer;
}

}  // namespace

bool LoadMessageText(State& state, bool quoting) {
  EditWindow& window = CurrentWindow(state);
  std::vector<uint8_t> converted;
  Loader load{state, window, TextInEditorCharset(state, converted), HasSoftReturn(EditorCharset(state))};
  // Breaking lines moves the current line and the view. The saved values put the cursor back where
  // loading began, even when memory ran out halfway.
  TextLine* top = window.topLine;
  TextLine* current = window.currentLine;
  int16_t column = window.column;
  int16_t cursorRow = window.cursorRow;

  size_t i = 1;
  bool ok = true;
  if (quoting) {
    ok = load.PutMark();
    // A text that opens with its own " >" loses that blank, so " > x" becomes " >> x"; any other
    // text gets a blank after the mark.
    if (ok && load.At(i) == kBlank && load.At(i + 1) == '>')
      ++i;
    else if (ok)
      ok = load.Put(kBlank, window.column);
  }
  while (ok) {
    uint8_t c = load.At(i++);
    if (c == 0) c = kEndOfFile;
    if (c == kEndOfFile) break;
    if (c == kBlank) {
      if (load.IsSoftReturn(load.At(i))) ++i;
      if (load.At(i) == kLineFeed) ++i;
      // The blank would take the cursor column and the word the positions after it. With right
      // margin 70 and column 66, a word of 4 ends at 70 and fits; one of 5 would reach 71, so the
      // line breaks and the blank is dropped.
      if (window.column + load.WordLengthFrom(i) > window.rightMargin) {
        // Tells a wrapped line from one ended by a carriage return. Quoted lines go without it, as
        // the continuation starts with a mark of its own.
        if (!quoting) window.currentLine->flags |= kSoftEnd;
        ok = load.BreakLine();
        if (ok && quoting) {
          ok = load.PutMark();
          if (ok && load.At(i) != '>') ok = load.Put(kBlank, window.column);
        }
      } else {
        ok = load.Put(kBlank, window.column);
      }
    } else if (load.IsSoftReturn(c) || c == kLineFeed) {
      // Adds nothing by itself, so the characters on either side of it join.
      continue;
    } else if (c == kCarriageReturn) {
      ok = load.BreakLine();
      if (ok && quoting) {
        ok = load.PutMark();
        // A quoted line keeps its own marks: " >" + " > x" nests to " >> x". The line feed
        // must stand between, so that a line like "A > b" keeps its first character.
        if (!ok) break;
        if (load.At(i) == kLineFeed && load.At(i + 1) == kBlank && load.At(i + 2) == '>')
          i += 2;
        else if (load.At(i) == kBlank && load.At(i + 1) == '>')
          i += 1;
        else
          ok = load.Put(kBlank, window.column);
      }
    } else {
      ok = load.Put(c, window.column + 1);
    }
  }
  if (!ok) ShowError(state, kErrReadNoMemory);
  window.topLine = top;
  window.currentLine = current;
  window.column = column;
  window.cursorRow = cursorRow;
  return ok;
}

// Leaves no current window, so CurrentWindow must not be called until one is set again. With
// freeWindows at 0, OpenEditWindow refuses until the count is restored.
void ReleaseEditorText(State& state) {
  EditorState& editor = state.editor;
  for (const auto& [line, owned] : editor.lines)
    HostNoteAllocation(*state.host, -(static_cast<long long>(line->text.size()) + kLineRecordBytes));
  editor.lines.clear();
  ++editor.linkChanges;
  editor.DeletedLines = DeletedLineStack{};
  editor.currentWindow = editor.WindowRing = nullptr;
  editor.BlockBegin = editor.BlockEnd = nullptr;
  for (TextLine*& marker : editor.Markers) marker = nullptr;
  editor.freeWindows = 0;
}
