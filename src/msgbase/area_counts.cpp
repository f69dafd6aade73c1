/*
 * Counts an area's messages and looks for unread mail to the user, in two steps that share one
 * AreaCounts. The count leaves behind what the look starts from: the names of the unread files for
 * a directory, the last-read number for a JAM base. So the look needs counts taken from the same
 * entry. The area comes from the entry passed in, and the current area in the state stays as it
 * is.
 */
#include "msgbase/area_counts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "msgbase/area_directory.h"
#include "msgbase/jam_base.h"
#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"
#include "util/text.h"

namespace {

// Both names are taken by value because UpperCase changes its argument in place.
bool SameName(std::string a, std::string b) {
  UpperCase(a);
  UpperCase(b);
  return a == b;
}

// Stops after kHeaderSize bytes: names and subject lie there, so long texts are not loaded.
bool ReadStoredHeader(Host& host, const std::string& name, DecodedMessage& message) {
  std::string bytes;
  if (ReadFileStart(host, name, bytes, kHeaderSize) != kFileOk) return false;
  DecodeStoredMessage(bytes, message);
  return true;
}

void CountDirectory(State& state, const AreaEntry& entry, AreaCounts& counts) {
  Host& host = *state.host;
  // Listed first: the host keeps what the listing learnt, so LASTREAD is then found without
  // another one.
  std::vector<DirEntry> entries;
  ListMatchingNames(host, entry.directory + "*.MSG", entries);
  std::string bytes;
  int lastRead = 0;
  // A missing or one-byte LASTREAD leaves 0, which makes every number from 1 up unread.
  if (ReadFileStart(host, entry.directory + "LASTREAD", bytes, 2) == kFileOk && bytes.size() == 2)
    lastRead = HeaderNumber(reinterpret_cast<const uint8_t*>(bytes.data()), 0);
  for (DirEntry& file : entries) {
    if (file.attributes & kDirectoryAttribute) continue;
    const int number = MessageNumberOfName(file.name);
    // A number beyond 32767 comes back as -1 and is left out. With lastRead 5, the files 3, 5 and
    // 9 give three messages and one unread.
    if (number < 0) continue;
    // Number 1 may be the tosser's high-water mark, no message.
    DecodedMessage message;
    // Other numbers are counted without being opened. A 1.MSG that cannot be read is left out like
    // the mark.
    if (number == 1 && (!ReadStoredHeader(host, entry.directory + file.name, message) ||
                        IsHighWaterSubject(message.subject)))
      continue;
    ++counts.messages;
    if (number <= lastRead) continue;
    ++counts.unread;
    counts.unreadFiles.push_back(std::move(file.name));
  }
}

// A JAM base's unread messages: the index records above the last-read number that are not killed.
int UnreadJamRecords(const JamBase& base, uint32_t lastRead) {
  const std::vector<uint32_t> numbers = JamIndexedNumbers(base);
  return static_cast<int>(std::count_if(numbers.begin(), numbers.end(), [lastRead](uint32_t n) { return n > lastRead; }));
}

// The base opened for counting: false when there is nothing to count (no base yet, or a damaged one,
// which also makes the counts unreadable).
bool OpenJamForCounts(State& state, const AreaEntry& entry, JamBase& base, AreaCounts& counts) {
  // The configured path may differ in case from the files, as the host finds them.
  const std::string resolved = ResolvePath(*state.host, entry.directory + ".jhr");
  // Takes the four characters of ".jhr" off again, since OpenJamBase gets the path without an
  // extension.
  const std::string path = resolved.size() >= 4 ? resolved.substr(0, resolved.size() - 4) : entry.directory;
  if (OpenJamBase(path, base) != JamResult::Ok || base.damaged) {
    counts.readable = base.damaged ? false : counts.readable;
    return false;
  }
  return base.exists;
}

// When the base does not open, the counts keep their zeros.
void CountJamBase(State& state, const AreaEntry& entry, AreaCounts& counts) {
  JamBase base;
  if (!OpenJamForCounts(state, entry, base, counts)) return;
  counts.messages = static_cast<int>(JamMessageCount(base));
  counts.jamLastRead = GetJamLastRead(base, state.config.settings.UserName).lastRead;
  counts.unread = UnreadJamRecords(base, counts.jamLastRead);
}

// Opens the base anew, as the one used for counting was local to CountJamBase. A header that
// cannot be read is passed over and the walk goes on.
bool JamMailToUser(State& state, const AreaEntry& entry, AreaCounts& counts) {
  JamBase base;
  if (!OpenJamForCounts(state, entry, base, counts)) return false;
  for (uint32_t n = JamNextMessage(base, counts.jamLastRead); n != 0; n = JamNextMessage(base, n)) {
    DecodedMessage message;
    if (ReadJamMessageHeader(base, n, message) == JamResult::Ok &&
        SameName(message.toName, state.config.settings.UserName))
      return true;
  }
  return false;
}

bool DirectoryMailToUser(State& state, const AreaEntry& entry, const AreaCounts& counts) {
  for (const std::string& file : counts.unreadFiles) {
    DecodedMessage message;
    if (ReadStoredHeader(*state.host, entry.directory + file, message) &&
        SameName(message.toName, state.config.settings.UserName))
      return true;
  }
  return false;
}

}  // namespace

AreaCounts CountAreaMessages(State& state, const AreaEntry& entry) {
  AreaCounts counts;
  counts.readable = entry.readable;
  if (!entry.readable) return counts;
  if (entry.format == AreaFormat::Jam)
    CountJamBase(state, entry, counts);
  else
    CountDirectory(state, entry, counts);
  return counts;
}

// markKnown is set before the early return, so an area with nothing unread also counts as looked
// at and a second call costs nothing.
void LookForMailToUser(State& state, const AreaEntry& entry, AreaCounts& counts) {
  if (counts.markKnown) return;
  counts.markKnown = true;
  if (!counts.readable || counts.unread == 0) return;
  counts.toUser = entry.format == AreaFormat::Jam ? JamMailToUser(state, entry, counts)
                                                  : DirectoryMailToUser(state, entry, counts);
}

AreaCounts CountArea(State& state, const AreaEntry& entry) {
  AreaCounts counts = CountAreaMessages(state, entry);
  LookForMailToUser(state, entry, counts);
  return counts;
}
