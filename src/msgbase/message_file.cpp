#include "msgbase/message_file.h"

#include <algorithm>
#include <vector>

#include "msgbase/area_directory.h"
#include "msgbase/stored_header.h"
#include "platform/files.h"

namespace {

// A new message of number n was found or written: the counters take it in.
void CountMessage(AreaCursor& area, int16_t n) {
  if (area.HighMessage == 0) {
    area.LowMessage = n;
    area.CurrentMessage = n;
  }
  area.HighMessage = n;
  if (area.MessageCount < kHighestMessageNumber) ++area.MessageCount;
}

std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? ".msg" : name.substr(dot);
}

FileResult WriteAndClose(Host& host, DosFile& file, const std::string& bytes) {
  const FileResult code = WriteFileBytes(host, file, bytes.data(), bytes.size());
  const FileResult closed = CloseFile(host, file);
  return code != kFileOk ? code : closed;
}

// A directory that refuses the file is no full directory: the user must be told why.
FileResult WithAccessDenied(const Host& host, FileResult code) {
  return code == kFileDirectoryFull && LastSystemErrorCode(host) == kDosAccessDenied ? kFileAccessDenied : code;
}

// Number 1 is where tossers keep their high-water mark, and a tosser exports only above the
// number its mark records: a new message goes above both and above the highest message.
int FirstNumberToTry(const AreaCursor& area) {
  return std::max<int>({area.HighMessage, area.highWaterNumber, 1}) + 1;
}

}  // namespace

std::string NewMessageExtension(State& state) {
  // The scan's highest number names the file to follow, and finding its spelling costs one probe.
  const std::string highestName = MessageFileName(state, state.msgbase.area.HighMessage);
  if (state.msgbase.area.HighMessage > 0 && FileExists(*state.host, highestName))
    return ExtensionOf(ResolvePath(*state.host, highestName));
  std::vector<DirEntry> entries;
  std::string extension = ".msg";
  if (ListMatchingEntries(*state.host, state.msgbase.area.MailDirectory + "*.MSG", entries) != kFileOk)
    return extension;
  int highest = 0;
  for (const DirEntry& entry : entries) {
    if (entry.attributes & kDirectoryAttribute) continue;
    const int number = MessageNumberOfName(entry.name);
    if (number <= highest) continue;
    highest = number;
    extension = ExtensionOf(entry.name);
  }
  return extension;
}

FileResult WriteNewMessageFile(State& state, std::string& extension, const std::string& bytes) {
  Host& host = *state.host;
  AreaCursor& area = state.msgbase.area;
  // Past the highest number there is none to take; the numbers never wrap to negative ones.
  for (int next = FirstNumberToTry(area); next <= kHighestMessageNumber && area.HighMessage >= 0; ++next) {
    const int16_t n = static_cast<int16_t>(next);
    const std::string name = area.MailDirectory + std::to_string(n) + extension;
    DosFile file;
    bool existed = false;
    FileResult code = CreateNewFile(host, name, file, &existed);
    if (existed) {
      // Another program's message: kept, counted, and now the highest, whose spelling new ones follow.
      CountMessage(area, n);
      extension = ExtensionOf(ResolvePath(host, name));
      continue;
    }
    if (code != kFileOk) return WithAccessDenied(host, code);
    code = WriteAndClose(host, file, bytes);
    if (code != kFileOk) {
      DeleteFile(host, name);  // never leave a half-written message for a tosser to send
      return code;
    }
    CountMessage(area, n);
    return kFileOk;
  }
  return kFileDirectoryFull;
}

FileResult ReplaceCurrentMessageFile(State& state, const std::string& bytes) {
  return WithAccessDenied(*state.host, ReplaceFileAtomically(*state.host, MessageFileName(state, state.msgbase.area.CurrentMessage),
                                                             bytes.data(), bytes.size()));
}

void ClearReplyLinks(std::string& bytes) {
  if (bytes.size() < kHeaderSize) return;
  uint8_t* header = reinterpret_cast<uint8_t*>(bytes.data());
  SetHeaderNumber(header, kHdrReplyTo, 0);
  SetHeaderNumber(header, kHdrNextReply, 0);
}
