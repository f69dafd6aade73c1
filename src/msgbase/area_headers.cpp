/*
 * Reads the current area's messages into one list in the order of their numbers. A directory is
 * listed, its numbers sorted, and each file then read by number; a JAM base is walked through its
 * index. Both depend on the area having been selected, and the JAM side on its base being open.
 */
#include "msgbase/area_headers.h"

#include <algorithm>
#include <string>

#include "msgbase/area_directory.h"
#include "msgbase/jam_base.h"
#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"

namespace {

void ReadDirectoryHeaders(State& state, std::vector<DecodedMessage>& messages) {
  const AreaCursor& area = state.msgbase.area;  // 1.MSG may be the tosser's mark, no message
  std::vector<DirEntry> entries;
  ListMatchingNames(*state.host, area.MailDirectory + "*.MSG", entries);
  std::vector<int> numbers;
  for (const DirEntry& entry : entries) {
    const int number = MessageNumberOfName(entry.name);
    // Above 0 leaves out names without a leading digit (0) and numbers beyond 32767 (-1). The mark
    // is looked for just at number 1.
    if (!(entry.attributes & kDirectoryAttribute) && number > 0 &&
        (number != 1 || !ReadHighWaterMark(state, nullptr)))
      numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  // 7.MSG and 007.MSG both give 7, and both would be read as 7.MSG. Sorting comes first because
  // unique drops neighbours alone.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::string bytes;
  for (int number : numbers) {
    if (ReadStoredMessage(state, static_cast<int16_t>(number), bytes) != kFileOk || bytes.size() < kHeaderSize) continue;
    DecodedMessage message;
    DecodeStoredMessage(bytes, message);
    message.number = static_cast<uint32_t>(number);
    // The links: the header's reply numbers, and the MSGID and REPLY lines of the text.
    const uint8_t* header = reinterpret_cast<const uint8_t*>(bytes.data());
    // The cast keeps a negative number from widening with its sign: -1 becomes 65535.
    message.replyTo = static_cast<uint16_t>(HeaderNumber(header, kHdrReplyTo));
    message.reply1st = static_cast<uint16_t>(HeaderNumber(header, kHdrNextReply));
    message.controlLines = TakeControlLines(message.text);
    messages.push_back(std::move(message));
  }
}

// The current base is open already (entering the area opened it).
void ReadJamHeaders(State& state, std::vector<DecodedMessage>& messages) {
  const JamBase& base = state.msgbase.jam;
  if (!base.exists) return;
  for (uint32_t n = JamNextMessage(base, 0); n != 0; n = JamNextMessage(base, n)) {
    DecodedMessage message;
    // One bad record does not end the walk; the next is sought from n.
    if (ReadJamMessage(base, n, message) != JamResult::Ok) continue;
    messages.push_back(std::move(message));
  }
}

}  // namespace

void ReadAreaHeaders(State& state, std::vector<DecodedMessage>& messages) {
  messages.clear();
  if (state.msgbase.area.format == AreaFormat::Jam)
    ReadJamHeaders(state, messages);
  else
    ReadDirectoryHeaders(state, messages);
}
