#include "msgbase/area_directory.h"

#include <algorithm>
#include <string>
#include <vector>

#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "util/bits.h"
#include "util/text.h"

void SelectArea(State& state, int number) {
  AreaCursor& area = state.msgbase.area;
  const AreaEntry& entry = state.config.AreaTable[number];
  area.CurrentArea = static_cast<int16_t>(number);
  area.MailDirectory = entry.directory;
  area.name = entry.name;
  area.format = entry.format;
}

std::string MessageFileName(const State& state, int number) {
  return state.msgbase.area.MailDirectory + std::to_string(number) + ".MSG";
}

std::string LastReadFileName(const State& state) {
  return state.msgbase.area.MailDirectory + "LASTREAD";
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

bool IsHighWaterSubject(std::string subject) {
  UpperCase(subject);
  return subject.find("HIGHWATER") != std::string::npos || subject.find("HIGH WATER") != std::string::npos;
}

FileResult ReadFileStart(Host& host, const std::string& name, std::string& bytes, size_t limit) {
  DosFile file;
  FileResult code = OpenExistingFile(host, name, file);
  if (code != kFileOk) return code;
  bytes.assign(std::min(static_cast<size_t>(std::max(FileSizeOf(host, file), 0LL)), limit), '\0');
  size_t got = 0;
  code = ReadFileBytes(host, file, bytes.data(), bytes.size(), &got);
  bytes.resize(got);
  return code;
}

bool ReadHighWaterMark(State& state, int16_t* recorded) {
  DosFile file;
  uint8_t header[kHeaderSize];
  if (OpenExistingFile(*state.host, MessageFileName(state, 1), file) != kFileOk ||
      ReadFileExact(*state.host, file, header, kHeaderSize) != kFileOk ||
      !IsHighWaterSubject(HeaderText(header, kHdrSubject, kSubjectWidth)))
    return false;
  if (recorded) *recorded = HeaderNumber(header, kHdrReplyTo);
  return true;
}

// A tosser may write its mark into 1.MSG at any time, so number 1 is looked at each time.
bool MessageFileOpens(State& state, int number) {
  if (!FileOpens(*state.host, MessageFileName(state, number))) return false;
  return number != 1 || !ReadHighWaterMark(state, nullptr);
}


namespace {

// The count needs names only: a listing without the read-only bit saves a system call per file,
// and the count does not depend on their order.
void CountMessageFiles(State& state) {
  AreaCursor& area = state.msgbase.area;
  int high = -1, low = 32000, lowAboveOne = 32000, count = 0;
  area.scanned = StampDirectory(*state.host, area.MailDirectory);  // before the listing
  std::vector<DirEntry> entries;
  ListMatchingNames(*state.host, area.MailDirectory + "*.MSG", entries);
  for (const DirEntry& entry : entries) {
    if (entry.attributes & kDirectoryAttribute) continue;
    ++count;
    // The name as the directory search gives it (7-bit, at most 80 characters). A number beyond
    // 32767 is counted but takes no part in the numbering.
    std::string name = CutTo(entry.name, 80);
    for (char& ch : name) ch = static_cast<char>(static_cast<uint8_t>(ch) & 0x7F);
    int number = MessageNumberOfName(name);
    if (number >= 0) {
      high = std::max(high, number);
      low = std::min(low, number);
      if (number > 1) lowAboveOne = std::min(lowAboveOne, number);
    }
  }
  // The tosser's mark is its own, not a message.
  area.highWaterNumber = 0;
  if (low == 1 && ReadHighWaterMark(state, &area.highWaterNumber)) {
    --count;
    low = lowAboveOne;
    if (count == 0) high = -1;
  }
  area.HighMessage = static_cast<int16_t>(high);
  area.LowMessage = static_cast<int16_t>(low);
  // More files than 16 bits count (names beyond 32767, two spellings of a number) must not wrap
  // the count to an empty or negative area.
  area.MessageCount = static_cast<int16_t>(std::min(count, int{kHighestMessageNumber}));
}

// LASTREAD holds its number in its first two bytes; a shorter one (a crash of another program)
// counts as nothing read and is replaced at the next write.
AreaResult ReadOrCreateLastRead(State& state) {
  Host& host = *state.host;
  AreaCursor& area = state.msgbase.area;
  const std::string name = LastReadFileName(state);
  DosFile file;
  if (OpenExistingFile(host, name, file) == kFileOk) {
    uint8_t bytes[2];
    const FileResult code = ReadFileExact(host, file, bytes, sizeof bytes);
    if (code == kFileReadPastEnd) bytes[0] = bytes[1] = 0;
    else if (code != kFileOk) return AreaResult{AreaProblem::LastReadUnreadable, code};
    area.LastRead = HeaderNumber(bytes, 0);
    if (area.LastRead > area.HighMessage) area.LastRead = area.HighMessage;
    return AreaResult{};
  }
  area.LastRead = 0;
  // A LASTREAD that exists but cannot be written cannot be created anew either.
  const uint8_t zero[2] = {0, 0};
  if (FileExists(host, name) || ReplaceFileAtomically(host, name, zero, sizeof zero) != kFileOk)
    return AreaResult{AreaProblem::NoLastRead, kFileOk, LastSystemErrorCode(host) == kDosAccessDenied};
  return AreaResult{};
}

}  // namespace

AreaResult ScanDirectoryArea(State& state) {
  CountMessageFiles(state);
  const AreaResult result = ReadOrCreateLastRead(state);
  if (result.problem != AreaProblem::None) return result;
  AreaCursor& area = state.msgbase.area;
  if (area.MessageCount == 0) {
    area.HighMessage = 0;
    area.LowMessage = 0;
    area.LastRead = 0;
  }
  return result;
}


namespace {

// The next message file above the current number, up to the highest and one beyond it.
bool StepToNextFile(State& state) {
  AreaCursor& area = state.msgbase.area;
  int current = area.CurrentMessage;
  if (current > area.HighMessage) current = area.HighMessage - 1;
  if (current < area.LowMessage) current = area.LowMessage - 1;
  for (int n = current + 1; n <= area.HighMessage; ++n) {
    if (MessageFileOpens(state, n)) {
      area.CurrentMessage = static_cast<int16_t>(n);
      return true;
    }
  }
  // A tosser adds new mail above the highest number; one probe past it finds that without a scan.
  if (area.HighMessage < kHighestMessageNumber && MessageFileOpens(state, area.HighMessage + 1)) {
    ++area.HighMessage;
    if (area.MessageCount < kHighestMessageNumber) ++area.MessageCount;
    area.CurrentMessage = area.HighMessage;
    return true;
  }
  return false;
}

// Mail that a tosser put beyond a gap is found only by counting again; the directory's stamp
// tells whether anything changed since the last count.
bool RecountWhenChanged(State& state) {
  AreaCursor& area = state.msgbase.area;
  if (!DirectoryChangedSince(*state.host, area.MailDirectory, area.scanned)) return false;
  CountMessageFiles(state);
  if (area.MessageCount == 0) area.HighMessage = area.LowMessage = 0;
  return true;
}

}  // namespace

void NextDirectoryMessage(State& state) {
  MsgbaseState& base = state.msgbase;
  AreaCursor& area = base.area;
  base.MovedForward = true;
  if (area.MessageCount == 0 && (!RecountWhenChanged(state) || area.MessageCount == 0)) return;
  if (StepToNextFile(state)) return;
  if (RecountWhenChanged(state) && area.MessageCount > 0 && StepToNextFile(state)) return;
  area.CurrentMessage = area.HighMessage;
}

void PreviousDirectoryMessage(State& state) {
  MsgbaseState& base = state.msgbase;
  AreaCursor& area = base.area;
  base.MovedForward = false;
  if (area.MessageCount == 0) return;
  int current = area.CurrentMessage;
  if (current > area.HighMessage) current = area.HighMessage + 1;
  if (current < area.LowMessage) current = area.LowMessage + 1;
  const int lowest = std::max<int>(area.LowMessage, 0);
  for (int n = current - 1; n >= lowest; --n) {
    if (MessageFileOpens(state, n)) {
      area.CurrentMessage = static_cast<int16_t>(n);
      return;
    }
  }
  area.CurrentMessage = area.LowMessage;
}

void RecountDirectoryWhenChanged(State& state) { RecountWhenChanged(state); }

FileResult ReadDirectoryMessage(State& state) {
  Host& host = *state.host;
  MsgbaseState& base = state.msgbase;
  AreaCursor& area = base.area;
  const std::string name = MessageFileName(state, area.CurrentMessage);
  base.current = ShownMessage{};
  base.MessageText.assign(1, 0);
  base.textCut = false;
  base.shown = ShownFile::Missing;
  base.shownFileSize = 0;
  DosFile file;
  if (!MessageFileOpens(state, area.CurrentMessage) || OpenExistingFile(host, name, file) != kFileOk)
    return kFileOk;  // Missing: shown as trouble, and no I/O error
  base.shownFileSize = FileSizeOf(host, file);
  if (base.shownFileSize < kHeaderSize) {
    base.shown = ShownFile::Damaged;
    return kFileOk;
  }
  // The whole text is read, up to the ceiling; it ends at its first NUL, and what a tosser left
  // behind that is not part of the message.
  const long long textSize = std::min<long long>(base.shownFileSize - kHeaderSize, kMaxMessageText + 1);
  std::string text(static_cast<size_t>(textSize), '\0');
  size_t got = 0;
  uint8_t header[kHeaderSize];
  FileResult code = ReadFileExact(host, file, header, kHeaderSize);
  if (code == kFileOk) code = ReadFileBytes(host, file, text.data(), text.size(), &got);
  if (code != kFileOk) return code;
  base.current = DecodeStoredHeader(header);
  text.resize(got);
  SetMessageText(base, text);
  base.textCut = MessageTextLength(base) > kMaxMessageText;
  if (base.textCut) SetMessageText(base, text.substr(0, kMaxMessageText));
  base.shown = ShownFile::Whole;
  return kFileOk;
}

FileResult ReadStoredMessage(State& state, int16_t number, std::string& bytes) {
  return ReadFileStart(*state.host, MessageFileName(state, number), bytes);
}

FileResult MarkDirectoryMessageRead(State& state, int16_t number) {
  Host& host = *state.host;
  DosFile file;
  if (OpenExistingFile(host, MessageFileName(state, number), file) != kFileOk) return kFileOk;
  uint8_t header[kHeaderSize];
  FileResult code = ReadFileExact(host, file, header, kHeaderSize);
  if (code == kFileReadPastEnd) return kFileOk;  // damaged: nothing is written into it
  if (code == kFileOk) {
    SetHeaderNumber(header, kHdrTimesRead, static_cast<int16_t>(HeaderNumber(header, kHdrTimesRead) + 1));
    std::string toName = state.msgbase.fields.ToName;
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
  const FileResult closed = CloseFile(host, file);
  return code == kFileOk ? closed : code;
}

int LinkDirectoryReply(State& state, const std::string& storedBytes, int16_t number) {
  if (storedBytes.size() < kHeaderSize) return 0;
  const int original = HeaderNumber(reinterpret_cast<const uint8_t*>(storedBytes.data()), kHdrReplyTo);
  if (original <= 0 || original == number) return 0;
  Host& host = *state.host;
  DosFile file;
  if (OpenExistingFile(host, MessageFileName(state, static_cast<int16_t>(original)), file) != kFileOk) return 0;
  uint8_t header[kHeaderSize];
  bool linked = false;
  // The header has room for one reply: the first one stays; a damaged file gets nothing written.
  if (ReadFileExact(host, file, header, kHeaderSize) == kFileOk && HeaderNumber(header, kHdrNextReply) == 0) {
    SetHeaderNumber(header, kHdrNextReply, number);
    linked = SeekFile(host, file, kHdrNextReply) == kFileOk && WriteFileBytes(host, file, header + kHdrNextReply, 2) == kFileOk;
  }
  CloseFile(host, file);
  return linked ? original : 0;
}

FileResult SaveDirectoryLastRead(State& state) {
  Host& host = *state.host;
  uint8_t bytes[2];
  SetHeaderNumber(bytes, 0, state.msgbase.area.LastRead);
  const std::string name = LastReadFileName(state);
  const FileResult code = ReplaceFileAtomically(host, name, bytes, sizeof bytes);
  // A directory that refuses new files (shared, not ours to write) still lets its LASTREAD be
  // written: two bytes over the first two of the existing file never leave it shorter.
  if (code == kFileOk || LastSystemErrorCode(host) != kDosAccessDenied) return code;
  DosFile file;
  if (OpenExistingFile(host, name, file) != kFileOk) return code;
  FileResult written = WriteFileBytes(host, file, bytes, sizeof bytes);
  const FileResult closed = CloseFile(host, file);
  if (written == kFileOk) written = closed;
  return written == kFileOk ? kFileOk : code;
}
