#include "msgbase/area_directory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"
#include "util/bits.h"
#include "util/text.h"

std::string MessageFileName(const State& state, int number) {
  return state.config.settings.MailDirectory + std::to_string(number) + ".MSG";
}

std::string LastReadFileName(const State& state) {
  return state.config.settings.MailDirectory + "LASTREAD";
}

int MessageNumberOfName(const std::string& fileName) {
  int number = 0;
  for (unsigned char ch : fileName) {
    if (ch < '0' || ch > '9') break;
    number = number * 10 + (ch - '0');
    if (number > 32767) return -1;
  }
  return number;
}

bool MessageFileOpens(State& state, int number) {
  DosFile file;
  if (OpenExistingFile(*state.host, MessageFileName(state, number), file) != kFileOk) return false;
  CloseFile(*state.host, file);
  return true;
}


namespace {

constexpr uint8_t kDirectoryBit = 0x10;
constexpr int kDosAccessDenied = 5;  // LastSystemErrorCode

[[noreturn]] void MailareaProblem(State& state) {
  ConsoleClearScreen(state);
  ConsoleWriteChar(state, 7);
  ConsoleWrite(state, "Mailarea problem with ");
  ConsoleWrite(state, state.config.settings.MailDirectory);
  ConsoleWriteLine(state, ". Is your directory definition");
  ConsoleWriteLine(state, "in KORVANES configfile or  KORVANE.ARE okay ?");
  ConsoleWriteLine(state, "Check the directory specification......");
  EndProgram(*state.host, 0, true);
}

// The count needs names only: a listing without the read-only bit saves a system call per file,
// and the count does not depend on their order.
void CountMessageFiles(State& state) {
  MsgbaseState& base = state.msgbase;
  int high = -1, low = 32000, count = 0;
  base.Scanned = StampDirectory(*state.host, state.config.settings.MailDirectory);  // before the listing
  std::vector<DirEntry> entries;
  ListMatchingNames(*state.host, state.config.settings.MailDirectory + "*.MSG", entries);
  for (const DirEntry& entry : entries) {
    if (entry.attributes & kDirectoryBit) continue;
    ++count;
    // The name as the directory search gives it (7-bit, at most 80 characters). A number beyond
    // 32767 is counted but takes no part in the numbering.
    std::string name = CutTo(entry.name, 80);
    for (char& ch : name) ch = static_cast<char>(static_cast<uint8_t>(ch) & 0x7F);
    int number = MessageNumberOfName(name);
    if (number >= 0) {
      high = std::max(high, number);
      low = std::min(low, number);
    }
  }
  base.HighMessage = static_cast<int16_t>(high);
  base.LowMessage = static_cast<int16_t>(low);
  // More files than 16 bits count (names beyond 32767, two spellings of a number) must not wrap
  // the count to an empty or negative area.
  base.MessageCount = static_cast<int16_t>(std::min(count, int{kHighestMessageNumber}));
}

// LASTREAD holds its number in its first two bytes; a shorter file cannot be read.
void ReadOrCreateLastRead(State& state) {
  Host& host = *state.host;
  MsgbaseState& base = state.msgbase;
  const std::string name = LastReadFileName(state);
  DosFile file;
  if (OpenExistingFile(host, name, file) == kFileOk) {
    uint8_t bytes[2];
    int code = ReadFileExact(host, file, bytes, sizeof bytes);
    CloseFile(host, file);
    if (code != kFileOk) IOErrorReport(state, code, "ScanArea");
    base.LastRead = HeaderNumber(bytes, 0);
    if (base.LastRead > base.HighMessage) base.LastRead = base.HighMessage;
    return;
  }
  base.LastRead = 0;
  // A LASTREAD that exists but cannot be written cannot be created anew either.
  const uint8_t zero[2] = {0, 0};
  if (FileExists(host, name) || ReplaceFileAtomically(host, name, zero, sizeof zero) != kFileOk)
    MailareaProblem(state);
}

}  // namespace

void ScanArea(State& state) {
  CountMessageFiles(state);
  ReadOrCreateLastRead(state);
  MsgbaseState& base = state.msgbase;
  if (base.MessageCount == 0) {
    base.HighMessage = 0;
    base.LowMessage = 0;
    base.LastRead = 0;
  }
}

void EnterArea(State& state) {
  ScanArea(state);
  MsgbaseState& base = state.msgbase;
  if (base.LastRead > base.HighMessage) base.LastRead = base.HighMessage;
  base.CurrentMessage = static_cast<int16_t>(std::max(base.LastRead, base.LowMessage) - 1);
  NextMessage(state);
}

void ShowNoMessages(State& state) {
  ConsoleClearScreen(state);
  ConsoleWrite(state, "NO MESSAGES in ");
  ConsoleWrite(state, state.config.AreaTable[state.config.CurrentArea].Name);
  ConsoleWrite(state, " !");
}

namespace {

// The next message file above the current number, up to the highest and one beyond it.
bool StepToNextFile(State& state) {
  MsgbaseState& base = state.msgbase;
  int current = base.CurrentMessage;
  if (current > base.HighMessage) current = base.HighMessage - 1;
  if (current < base.LowMessage) current = base.LowMessage - 1;
  for (int n = current + 1; n <= base.HighMessage; ++n) {
    if (MessageFileOpens(state, n)) {
      base.CurrentMessage = static_cast<int16_t>(n);
      return true;
    }
  }
  // A tosser adds new mail above the highest number; one probe past it finds that without a scan.
  if (base.HighMessage < kHighestMessageNumber && MessageFileOpens(state, base.HighMessage + 1)) {
    ++base.HighMessage;
    if (base.MessageCount < kHighestMessageNumber) ++base.MessageCount;
    base.CurrentMessage = base.HighMessage;
    return true;
  }
  return false;
}

// Mail that a tosser put beyond a gap is found only by counting again; the directory's stamp
// tells whether anything changed since the last count.
bool RecountWhenChanged(State& state) {
  MsgbaseState& base = state.msgbase;
  if (!DirectoryChangedSince(*state.host, state.config.settings.MailDirectory, base.Scanned)) return false;
  CountMessageFiles(state);
  if (base.MessageCount == 0) base.HighMessage = base.LowMessage = 0;
  return true;
}

}  // namespace

void NextMessage(State& state) {
  MsgbaseState& base = state.msgbase;
  base.MovedForward = true;
  if (base.MessageCount == 0 && (!RecountWhenChanged(state) || base.MessageCount == 0)) {
    ShowNoMessages(state);
    return;
  }
  if (StepToNextFile(state)) return;
  if (RecountWhenChanged(state) && base.MessageCount > 0 && StepToNextFile(state)) return;
  base.CurrentMessage = base.HighMessage;
}

void PreviousMessage(State& state) {
  MsgbaseState& base = state.msgbase;
  base.MovedForward = false;
  if (base.MessageCount == 0) {
    ShowNoMessages(state);
    return;
  }
  int current = base.CurrentMessage;
  if (current > base.HighMessage) current = base.HighMessage + 1;
  if (current < base.LowMessage) current = base.LowMessage + 1;
  const int lowest = std::max<int>(base.LowMessage, 0);
  for (int n = current - 1; n >= lowest; --n) {
    if (MessageFileOpens(state, n)) {
      base.CurrentMessage = static_cast<int16_t>(n);
      return;
    }
  }
  base.CurrentMessage = base.LowMessage;
}

void GotoMessage(State& state, int16_t typed) {
  MsgbaseState& base = state.msgbase;
  if (typed > base.HighMessage) typed = base.HighMessage;
  if (typed < base.LowMessage) typed = base.LowMessage;
  base.CurrentMessage = typed;
}

void ReadMessage(State& state) {
  Host& host = *state.host;
  MsgbaseState& base = state.msgbase;
  ConsoleClearRow(state, 25);
  ConsoleWrite(state, "Reading message........");
  state.reader.TextPage = 1;
  const std::string name = MessageFileName(state, base.CurrentMessage);
  DosFile file;
  if (OpenExistingFile(host, name, file) != kFileOk) {
    ConsoleClearScreen(state);
    ConsoleWrite(state, "Trouble with #");
    ConsoleWriteNumber(state, base.CurrentMessage);
    ConsoleWrite(state, " ");
    ConsoleWrite(state, name);
    return;
  }
  std::memset(base.MessageHeader, 0, sizeof base.MessageHeader);
  std::memset(base.MessageText, 0, sizeof base.MessageText);
  int code = ReadFileExact(host, file, base.MessageHeader, kHeaderSize);
  size_t got = 0;
  if (code == kFileOk) code = ReadFileBytes(host, file, base.MessageText, kMaxStoredText, &got);
  CloseFile(host, file);
  if (code != kFileOk) IOErrorReport(state, code, "ReadMessage");
  // The text ends at its first NUL; what a tosser left behind it is not part of the message.
  uint8_t* end = std::find(base.MessageText, base.MessageText + got, uint8_t{0});
  std::fill(end, base.MessageText + kMessageTextSize, uint8_t{0});
}

void MarkRead(State& state, int16_t number) {
  Host& host = *state.host;
  DosFile file;
  if (OpenExistingFile(host, MessageFileName(state, number), file) != kFileOk) return;
  uint8_t header[kHeaderSize];
  int code = ReadFileExact(host, file, header, kHeaderSize);
  if (code == kFileOk) {
    SetHeaderNumber(header, kHdrTimesRead, static_cast<int16_t>(HeaderNumber(header, kHdrTimesRead) + 1));
    std::string toName = state.msgbase.Fields.ToName;
    std::string userName = state.config.settings.UserName;
    UpperCase(toName);
    UpperCase(userName);
    if (toName == userName) {
      uint16_t attributes = HeaderAttributes(header);
      SetBit(attributes, kAttrReceived);
      SetHeaderAttributes(header, attributes);
    }
    // Only times read and the attributes change: writing back that span in place leaves the
    // rest of the file, the text above all, untouched whatever happens during the write.
    constexpr int kFrom = kHdrTimesRead, kTo = kHdrAttributes + 2;
    code = SeekFile(host, file, kFrom);
    if (code == kFileOk) code = WriteFileBytes(host, file, header + kFrom, kTo - kFrom);
  }
  int closed = CloseFile(host, file);
  if (code == kFileOk) code = closed;
  if (code != kFileOk) IOErrorReport(state, code, "MarkRead");
}

int SaveLastRead(State& state) {
  Host& host = *state.host;
  uint8_t bytes[2];
  SetHeaderNumber(bytes, 0, state.msgbase.LastRead);
  const std::string name = LastReadFileName(state);
  const int code = ReplaceFileAtomically(host, name, bytes, sizeof bytes);
  // A directory that refuses new files (shared, not ours to write) still lets its LASTREAD be
  // written: two bytes over the first two of the existing file never leave it shorter.
  if (code == kFileOk || LastSystemErrorCode(host) != kDosAccessDenied) return code;
  DosFile file;
  if (OpenExistingFile(host, name, file) != kFileOk) return code;
  int written = WriteFileBytes(host, file, bytes, sizeof bytes);
  const int closed = CloseFile(host, file);
  if (written == kFileOk) written = closed;
  return written == kFileOk ? kFileOk : code;
}

void WriteLastRead(State& state) {
  const int code = SaveLastRead(state);
  if (code != kFileOk) IOErrorReport(state, code, "ShowCurrent");
}
