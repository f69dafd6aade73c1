#include "msgbase/area_counts.h"

#include <string>
#include <vector>

#include "msgbase/area_directory.h"
#include "msgbase/jam_base.h"
#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"
#include "util/text.h"

namespace {

bool SameName(std::string a, std::string b) {
  UpperCase(a);
  UpperCase(b);
  return a == b;
}

void CountDirectory(State& state, const AreaEntry& entry, AreaCounts& counts) {
  Host& host = *state.host;
  std::string bytes;
  int lastRead = 0;
  if (ReadFileStart(host, entry.directory + "LASTREAD", bytes, 2) == kFileOk && bytes.size() == 2)
    lastRead = HeaderNumber(reinterpret_cast<const uint8_t*>(bytes.data()), 0);
  std::vector<DirEntry> entries;
  ListMatchingNames(host, entry.directory + "*.MSG", entries);
  for (const DirEntry& file : entries) {
    if (file.attributes & kDirectoryAttribute) continue;
    const int number = MessageNumberOfName(file.name);
    if (number < 0) continue;
    const bool unread = number > lastRead;
    if (!unread && number != 1) {
      ++counts.messages;
      continue;
    }
    // Unread ones are read for their addressee, the header alone; number 1 may be the tosser's
    // mark, no message.
    DecodedMessage message;
    if (ReadFileStart(host, entry.directory + file.name, bytes, kHeaderSize) != kFileOk) continue;
    DecodeStoredMessage(bytes, message);
    if (number == 1 && IsHighWaterSubject(message.subject)) continue;
    ++counts.messages;
    if (!unread) continue;
    ++counts.unread;
    if (SameName(message.toName, state.config.settings.UserName)) counts.toUser = true;
  }
}

void CountJamBase(State& state, const AreaEntry& entry, AreaCounts& counts) {
  JamBase base;
  // The configured path may differ in case from the files, as the host finds them.
  const std::string resolved = ResolvePath(*state.host, entry.directory + ".jhr");
  const std::string path = resolved.size() >= 4 ? resolved.substr(0, resolved.size() - 4) : entry.directory;
  if (OpenJamBase(path, base) != JamResult::Ok || base.damaged) {
    counts.readable = base.damaged ? false : counts.readable;
    return;
  }
  if (!base.exists) return;
  counts.messages = static_cast<int>(JamMessageCount(base));
  const uint32_t lastRead = GetJamLastRead(base, state.config.settings.UserName).lastRead;
  for (uint32_t n = JamNextMessage(base, lastRead); n != 0; n = JamNextMessage(base, n)) {
    ++counts.unread;
    DecodedMessage message;
    if (ReadJamMessage(base, n, message) == JamResult::Ok && SameName(message.toName, state.config.settings.UserName))
      counts.toUser = true;
  }
}

}  // namespace

AreaCounts CountArea(State& state, const AreaEntry& entry) {
  AreaCounts counts;
  counts.readable = entry.readable;
  if (!entry.readable) return counts;
  if (entry.format == AreaFormat::Jam)
    CountJamBase(state, entry, counts);
  else
    CountDirectory(state, entry, counts);
  return counts;
}
