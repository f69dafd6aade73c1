/*
 * Moves text between files and the editor's lines, and carries out the marker, go-to and discard
 * prompts. Reading pours blocks of bytes in at the current window's cursor, which advances as it
 * goes and is put back afterwards. Writing walks the lines in WriteTextInto, which takes a file
 * already opened by its caller. The commands pass the choice between appending and creating to
 * WriteTextToFile in state.compose.appendFlag, so it must be set before each write.
 */
#include "editor/file_commands.h"

#include "console/error_display.h"
#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "editor/editor.h"
#include "editor/key_loop.h"
#include "editor/text_buffer.h"
#include "platform/files.h"
#include "util/charset.h"
#include "util/text.h"

namespace {

// Also sets how often reading looks for ^U: once after each block poured.
constexpr size_t kReadBlock = 512;
constexpr int kPollEveryLines = 32;
constexpr const char* kCarbonListFile = "Carbons";
constexpr const char* kNewMessageTitle = "ENTER NEW MESSAGE";
constexpr const char* kCarbonsTitle = "ENTER NEW MESSAGE (CARBONS)";
constexpr const char* kWait = "  [Wait]";

std::string AskText(State& state, const char* request) {
  ClearPrompt(state);
  ShowPrompt(state, request);
  std::string answer;
  ReadPromptLine(state, answer);
  return answer;
}

// A typed number: an optional '-' and a digit after the leading blanks.
bool IsNumber(const std::string& text) {
  // For empty or all-blank text p is npos, which fails the size test below, so no character is
  // read.
  size_t p = text.find_first_not_of(' ');
  if (p != std::string::npos && text[p] == '-') ++p;
  return p < text.size() && text[p] >= '0' && text[p] <= '9';
}

// Polls first, so that a ^U typed during a long loop is seen in the flag.
bool Interrupted(State& state) {
  PollKeyboard(state);
  return state.editorConsole.Interrupted;
}

// A failed write: 39 when the disk took fewer bytes than written, 6 for any other failure.
EditorError WriteError(State& state) {
  return LastSystemErrorCode(*state.host) == kDosDiskFull ? kErrDiskFull : kErrWriteFailed;
}

enum class Poured { More, Ended, Failed };

// Pours bytes in at the cursor; Ended at a Ctrl-Z.
Poured PourBytes(State& state, const uint8_t* bytes, size_t count) {
  EditWindow& window = CurrentWindow(state);
  const bool softReturns = HasSoftReturn(EditorCharset(state));
  for (size_t i = 0; i < count; ++i) {
    const uint8_t c = bytes[i];
    // Only the line feed breaks a line, so CR LF and a bare LF read alike.
    if (c == kCarriageReturn) continue;
    if (c == kEndOfFile) return Poured::Ended;
    if (c == kSoftReturn && softReturns) {
      // Marks the line before its line feed arrives and opens the next one. In a charset without
      // the soft return, the same byte is stored as a character.
      window.currentLine->flags |= kSoftEnd;
    } else if (c == kLineFeed) {
      if (!InsertLineAfterCurrent(state, 1)) {
        ShowError(state, kErrReadNoMemory);
        return Poured::Failed;
      }
      window.column = 1;
    } else {
      // The column may lie past the line's capacity, so the line must grow before the byte is
      // stored.
      if (!GrowLine(state, window.currentLine, window.column)) {
        ShowError(state, kErrReadNoMemory);
        return Poured::Failed;
      }
      window.currentLine->text[window.column] = c;
      ++window.column;
    }
  }
  return Poured::More;
}

// Reads the next block; false at the end of the file or after a failure, which is shown.
bool ReadBlock(State& state, DosFile& file, uint8_t (&block)[kReadBlock], size_t& got, bool& failed) {
  // End of file and failure both return false; failed tells them apart, and the error has already
  // been shown here.
  got = 0;
  const FileResult code = ReadFileBytes(*state.host, file, block, sizeof block, &got);
  failed = code != kFileOk;
  if (failed) ShowError(state, ErrorOf(code));
  return !failed && got > 0;
}

// Pours the file's bytes in at the cursor; false when it had to stop early.
bool PourFile(State& state, DosFile& file) {
  uint8_t block[kReadBlock];
  size_t got;
  bool failed;
  while (ReadBlock(state, file, block, got, failed)) {
    const Poured poured = PourBytes(state, block, got);
    // A Ctrl-Z is a normal end, so it returns true and whatever follows it in the file is ignored.
    if (poured != Poured::More) return poured == Poured::Ended;
    if (Interrupted(state)) return false;
  }
  return !failed;
}

// The full display reads a file of UTF-8 text into the local charset, any other file as bytes.
bool PourFileInLocalCharset(State& state, DosFile& file) {
  uint8_t block[kReadBlock];
  size_t got;
  bool failed;
  // Collects the whole file before converting, because a UTF-8 character may be split between two
  // blocks. Unlike in PourFile, a failed read therefore pours in nothing.
  std::string bytes;
  while (ReadBlock(state, file, block, got, failed)) bytes.append(reinterpret_cast<const char*>(block), got);
  if (failed) return false;
  // Cuts at the first Ctrl-Z, so bytes behind it don't affect the UTF-8 test. Without one, find
  // gives npos and the smaller value, the full size, is kept.
  bytes.resize(std::min(bytes.size(), bytes.find(static_cast<char>(kEndOfFile))));
  if (HoldsUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
    bytes = ConvertText(state.charsets, CharsetId::Utf8, LocalCharset(state), bytes);
  // Goes in by blocks again only to look for ^U between them; 1200 bytes go in as 512, 512 and
  // 176.
  for (size_t at = 0; at < bytes.size(); at += kReadBlock) {
    const size_t count = std::min(kReadBlock, bytes.size() - at);
    if (PourBytes(state, reinterpret_cast<const uint8_t*>(bytes.data()) + at, count) == Poured::Failed) return false;
    if (Interrupted(state)) return false;
  }
  return true;
}

// The whole text (appended with appendFlag) written by WriteTextInto. Errors are shown.
void WriteTextToFile(State& state, const std::string& fileName) {
  if (fileName.empty()) return;
  Host& host = *state.host;
  DosFile file;
  FileResult code = state.compose.appendFlag ? OpenExistingFile(host, fileName, file) : CreateFile(host, fileName, file);
  if (code == kFileOk && state.compose.appendFlag) code = SeekFileEnd(host, file);
  if (code != kFileOk) {
    file = DosFile{};  // closed before the error waits for Esc
    const DosError system = LastSystemErrorCode(host);
    ShowError(state, system != kDosNone ? ErrorOf(system) : ErrorOf(code));
    return;
  }
  EditorError error = WriteTextInto(state, file, true);
  // The file is closed even after a failed write, and the write's error is kept over one from
  // closing.
  const FileResult closed = CloseFile(host, file);
  if (error == kErrNone) error = ErrorOf(closed);
  ShowError(state, error);
}

void WriteCarbonList(State& state) {
  CurrentWindow(state).title = kCarbonsTitle;
  // An earlier ^K W may have left the flag set; the list is to be written anew, not extended.
  state.compose.appendFlag = false;
  ShowPrompt(state, kWait);
  WriteTextToFile(state, kCarbonListFile);
}

}  // namespace

EditorError WriteTextInto(State& state, DosFile& file, bool watchInterrupt) {
  Host& host = *state.host;
  int lines = 0;
  // Where 141 is a letter, a soft end is written as a line feed alone.
  const char* softEnd = HasSoftReturn(EditorCharset(state)) ? kSoftLineEnd : "\n";
  for (const TextLine* line = FirstLineOfText(state); line; line = line->next) {
    std::string bytes = LineTextForSaving(*line);
    // The last line gets no line end, so reading the file back doesn't add an empty line.
    if (line->next) bytes += EndsSoft(*line) ? softEnd : kHardLineEnd;
    if (WriteFileBytes(host, file, bytes.data(), bytes.size()) != kFileOk) return WriteError(state);
    if (watchInterrupt && ++lines % kPollEveryLines == 0 && Interrupted(state)) break;
  }
  if (WriteFileBytes(host, file, "\x1a\x1a", 2) != kFileOk) return WriteError(state);
  return kErrNone;
}

void ReadFileCommand(State& state) {
  const std::string name = AskText(state, "Read file: ");
  ClearPrompt(state);
  ShowPrompt(state, kWait);
  if (name.empty()) return;
  DosFile file;
  const FileResult code = OpenExistingFile(*state.host, name, file);
  if (code != kFileOk) {
    ShowError(state, ErrorOf(code));
    return;
  }
  EditWindow& window = CurrentWindow(state);
  // A text of one blank line takes the file directly; otherwise the file starts on a new line, so
  // it doesn't overwrite the current one.
  if (!IsSingleBlankText(window.currentLine) && !InsertLineAfterCurrent(state, 1)) {
    ShowError(state, kErrReadNoMemory);
    return;
  }
  // Saved after the insertion, so the cursor returns to where the reading began and not to the end
  // of what was read.
  TextLine* top = window.topLine;
  TextLine* current = window.currentLine;
  const int16_t column = window.column;
  const int16_t cursorRow = window.cursorRow;
  // What was read before a failure stays.
  if (FullDisplayOn(state))
    PourFileInLocalCharset(state, file);
  else
    PourFile(state, file);
  window.topLine = top;
  window.currentLine = current;
  window.column = column;
  window.cursorRow = cursorRow;
  SyncCursorRows(state);
}

void WriteFileCommand(State& state) {
  // Once carbon copies are chosen, ^K W rewrites the list without asking for a name.
  if (state.compose.request.CarbonCopy) {
    WriteCarbonList(state);
    return;
  }
  const std::string name = AskText(state, "Write to file: ");
  state.compose.appendFlag = false;
  if (name.empty()) return;
  if (FileOpens(*state.host, name)) {
    uint8_t answer = 0;
    if (!AskEditorQuestion(state, "File exists, Append, Erase or Quit ? [a,e,Q]: ", answer)) return;
    if (answer == 'A')
      state.compose.appendFlag = true;
    else if (answer != 'E')
      return;
  } else {
    ShowPrompt(state, kWait);
  }
  WriteTextToFile(state, name);
}

void CarbonCopiesCommand(State& state) {
  const std::string& title = CurrentWindow(state).title;
  // WriteCarbonList changes the title to the second one, so that must pass too for the command to
  // work again.
  if (title != kNewMessageTitle && title != kCarbonsTitle) {
    ClearPrompt(state);
    ShowPrompt(state, "You can't do that here ! Hit any Key....");
    HostBell(*state.host);
    HostBell(*state.host);
    ReadSecondKey(state);  // any key, or ^U
    ClearPrompt(state);
    return;
  }
  uint8_t answer = 0;
  const bool answered = AskEditorQuestion(state, "Carbon copies ! Okay ? [Y,n] : ", answer);
  ClearPrompt(state);
  // Any answer other than N counts as yes; leaving the question unanswered does not.
  if (!answered || answer == 'N') return;
  state.compose.request.CarbonCopy = true;
  WriteCarbonList(state);
}

void DiscardCommand(State& state) {
  ClearPrompt(state);
  uint8_t answer = 0;
  if (AskEditorQuestion(state, state.editor.discardQuestion, answer) && answer == 'Y') LeaveEditor(state);
}

void SetMarker(State& state, int n) {
  if (n < 1 || n > kMarkerCount) {
    ShowError(state, kErrBadMarker);
    return;
  }
  // Keeps the line's address, not its number, so the marker stays with its line when others are
  // inserted above it.
  state.editor.Markers[n] = CurrentWindow(state).currentLine;
}

void JumpToMarker(State& state, int n) {
  if (n < 1 || n > kMarkerCount) {
    ShowError(state, kErrBadMarker);
    return;
  }
  // The marked line may be gone, so the pointer is only compared until a window's text proves to
  // hold it.
  TextLine* marked = state.editor.Markers[n];
  if (!marked) {
    ShowError(state, kErrMarkerNotSet);
    return;
  }
  // The windows form a ring, so the search ends when it comes round to its start.
  EditWindow* window = state.editor.WindowRing;
  do {
    for (TextLine* line = FirstLineOf(window->currentLine); line; line = line->next) {
      if (line != marked) continue;
      state.editor.currentWindow = window;
      window->topLine = window->currentLine = marked;
      window->cursorRow = 1;
      return;
    }
    window = window->next;
  } while (window != state.editor.WindowRing);
  ShowError(state, kErrMarkerGone);
}

void SetMarkerCommand(State& state) {
  const std::string answer = AskText(state, "Marker number to set: ");
  // Text that isn't a number is dropped silently, while a number out of range, such as 12, reaches
  // SetMarker and shows its error.
  if (IsNumber(answer)) SetMarker(state, StrToInt(answer));
}

void JumpToMarkerCommand(State& state) {
  const int n = StrToInt(AskText(state, "Jump to marker number: "));
  ClearPrompt(state);
  // Out-of-range numbers are ignored here, so JumpToMarker's range error doesn't arise from this
  // prompt.
  if (n >= 1 && n <= kMarkerCount) JumpToMarker(state, n);
}

void GotoLineCommand(State& state) {
  const int n = StrToInt(AskText(state, "Goto line number: "));
  ClearPrompt(state);
  if (state.editorConsole.Interrupted || n <= 0) return;
  EditWindow& window = CurrentWindow(state);
  window.topLine = window.currentLine = FirstLineOf(window.currentLine);
  window.cursorRow = 1;
  for (int i = 1; i < n && window.currentLine->next; ++i) window.topLine = window.currentLine = window.currentLine->next;
}

void GotoColumnCommand(State& state) {
  const int n = StrToInt(AskText(state, "Goto column number: "));
  ClearPrompt(state);
  // The column never passes the longest line a text can hold.
  if (n >= 1) CurrentWindow(state).column = static_cast<int16_t>(n > kMaxColumn ? kMaxColumn : n);
}
