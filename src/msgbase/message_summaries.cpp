#include "msgbase/message_summaries.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "msgbase/area_directory.h"
#include "msgbase/jam_area.h"
#include "msgbase/jam_base.h"
#include "msgbase/stored_header.h"
#include "platform/files.h"

namespace {

// The summaries kept belong to the area they were read in; any other area starts afresh.
AreaSummaries& SummariesOfCurrentArea(State& state) {
  AreaSummaries& kept = state.msgbase.summaries;
  const AreaCursor& area = state.msgbase.area;
  if (kept.areaNumber != area.CurrentArea || kept.directory != area.MailDirectory || kept.format != area.format) {
    kept = AreaSummaries{};
    kept.areaNumber = area.CurrentArea;
    kept.directory = area.MailDirectory;
    kept.format = area.format;
  }
  return kept;
}

// 1.MSG may be the tosser's mark, no message.
std::vector<uint32_t> DirectoryNumbers(State& state, AreaSummaries& kept) {
  kept.stamp = StampDirectory(*state.host, kept.directory);  // before the listing
  std::vector<DirEntry> files;
  ListMatchingNames(*state.host, kept.directory + "*.MSG", files);
  std::vector<uint32_t> numbers;
  for (const DirEntry& file : files) {
    const int number = MessageNumberOfName(file.name);
    if (!(file.attributes & kDirectoryAttribute) && number > 0) numbers.push_back(static_cast<uint32_t>(number));
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  if (!numbers.empty() && numbers.front() == 1 && ReadHighWaterMark(state, nullptr)) numbers.erase(numbers.begin());
  return numbers;
}

MessageSummary NotYetRead(uint32_t number) {
  MessageSummary summary;
  summary.number = number;
  return summary;
}

// The new numbers, each with the summary kept of it when there is one.
void TakeNumbers(AreaSummaries& kept, const std::vector<uint32_t>& numbers) {
  std::vector<MessageSummary> entries;
  entries.reserve(numbers.size());
  auto old = kept.entries.begin();
  for (uint32_t number : numbers) {
    while (old != kept.entries.end() && old->number < number) ++old;
    if (old != kept.entries.end() && old->number == number)
      entries.push_back(std::move(*old));
    else
      entries.push_back(NotYetRead(number));
  }
  kept.entries = std::move(entries);
  kept.listed = true;
}

void ListDirectoryWhenChanged(State& state, AreaSummaries& kept) {
  if (kept.listed && !DirectoryChangedSince(*state.host, kept.directory, kept.stamp)) return;
  TakeNumbers(kept, DirectoryNumbers(state, kept));
}

// Every update of a JAM base raises its ModCounter, and a replaced message keeps its number: a
// moved counter makes every summary old.
void ListJamWhenChanged(State& state, AreaSummaries& kept) {
  RefreshJamArea(state);
  const JamBase& base = state.msgbase.jam;
  if (kept.listed && kept.modCounter == base.modCounter) return;
  kept.entries.clear();
  kept.modCounter = base.modCounter;
  TakeNumbers(kept, JamIndexedNumbers(base));
}

// MSGID and REPLY: the first line of each kind counts.
struct LinkLines {
  bool msgIdSeen = false, replySeen = false;
  void Take(const ControlLine& line, MessageSummary& summary) {
    if (line.id == kCtlMsgId && !msgIdSeen) {
      msgIdSeen = true;
      summary.msgId = line.data;
    } else if (line.id == kCtlReplyId && !replySeen) {
      replySeen = true;
      summary.replyId = line.data;
    }
  }
};

bool EndsLine(char byte) { return byte == '\r' || static_cast<uint8_t>(byte) == 0x8D || byte == '\n' || byte == '\0'; }

// A header and the start of a text, which holds the usual leading control lines several times over.
constexpr size_t kFirstRead = 4096;

// The header, and the control lines at the start of the text: tossers and editors put MSGID and
// REPLY there. More of the file is read only while those lines go on.
bool ReadDirectorySummary(State& state, MessageSummary& summary) {
  Host& host = *state.host;
  DosFile file;
  if (OpenExistingFile(host, MessageFileName(state, static_cast<int>(summary.number)), file) != kFileOk) return false;
  std::string bytes;
  bool ended = false;
  auto readMore = [&] {
    const size_t had = bytes.size(), want = std::max(kFirstRead, had);  // doubling: each byte is scanned about once
    bytes.resize(had + want);
    size_t got = 0;
    const FileResult code = ReadFileBytes(host, file, bytes.data() + had, want, &got);
    bytes.resize(had + got);
    ended = got < want || bytes.size() >= kHeaderSize + kMaxMessageText;
    return code == kFileOk;
  };
  if (!readMore() || bytes.size() < kHeaderSize) return false;
  const ShownMessage header = DecodeStoredHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
  summary.fromName = header.fromName;
  summary.toName = header.toName;
  summary.subject = header.subject;
  summary.dateWritten = header.dateWritten;
  summary.replyTo = static_cast<uint16_t>(header.replyTo);
  summary.reply1st = static_cast<uint16_t>(header.nextReply);
  LinkLines links;
  for (size_t at = kHeaderSize;;) {
    if (at < bytes.size() && bytes[at] != '\x01') break;
    size_t end = at;
    while (end < bytes.size() && !EndsLine(bytes[end])) ++end;
    // The whole line and the byte after its end (the LF of a CR LF) must have been read.
    if (end + 1 >= bytes.size() && !ended) {
      if (!readMore()) break;
      continue;
    }
    if (at >= bytes.size()) break;
    links.Take(ControlLineFromText(std::string_view(bytes).substr(at, end - at)), summary);
    if (end >= bytes.size() || bytes[end] == '\0') break;
    at = end + (bytes[end] == '\n' ? 0 : 1);
    if (at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return true;
}

bool ReadJamSummary(State& state, MessageSummary& summary) {
  DecodedMessage message;
  if (ReadJamMessageHeader(state.msgbase.jam, summary.number, message) != JamResult::Ok) return false;
  summary.fromName = std::move(message.fromName);
  summary.toName = std::move(message.toName);
  summary.subject = std::move(message.subject);
  summary.dateWritten = message.dateWritten;
  summary.replyTo = message.replyTo;
  summary.reply1st = message.reply1st;
  LinkLines links;
  for (const ControlLine& line : message.controlLines) links.Take(line, summary);
  return true;
}

}  // namespace

std::vector<MessageSummary>& ListedMessages(State& state) {
  AreaSummaries& kept = SummariesOfCurrentArea(state);
  if (kept.format == AreaFormat::Jam)
    ListJamWhenChanged(state, kept);
  else
    ListDirectoryWhenChanged(state, kept);
  return kept.entries;
}

void ReadSummaries(State& state, size_t from, size_t count) {
  std::vector<MessageSummary>& entries = SummariesOfCurrentArea(state).entries;
  const bool jam = state.msgbase.area.format == AreaFormat::Jam;
  for (size_t at = from; at < entries.size() && at - from < count;) {
    MessageSummary& entry = entries[at];
    if (!entry.read) entry.read = jam ? ReadJamSummary(state, entry) : ReadDirectorySummary(state, entry);
    if (entry.read)
      ++at;
    else
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

size_t EntryAtOrAbove(const std::vector<MessageSummary>& entries, uint32_t number) {
  return static_cast<size_t>(
      std::lower_bound(entries.begin(), entries.end(), number,
                       [](const MessageSummary& entry, uint32_t n) { return entry.number < n; }) -
      entries.begin());
}

void DropSummaries(State& state) { state.msgbase.summaries = AreaSummaries{}; }

void KeepSummariesOverOwnCount(State& state, uint32_t counterBefore) {
  AreaSummaries& kept = SummariesOfCurrentArea(state);
  const uint32_t now = state.msgbase.jam.modCounter;
  if (kept.format == AreaFormat::Jam && kept.listed && kept.modCounter == counterBefore && now == counterBefore + 1)
    kept.modCounter = now;
}

void ForgetSummary(State& state, int number) {
  AreaSummaries& kept = SummariesOfCurrentArea(state);
  kept.listed = false;
  if (number <= 0) return;
  std::vector<MessageSummary>& entries = kept.entries;
  const size_t at = EntryAtOrAbove(entries, static_cast<uint32_t>(number));
  if (at < entries.size() && entries[at].number == static_cast<uint32_t>(number))
    entries[at] = NotYetRead(entries[at].number);
}
