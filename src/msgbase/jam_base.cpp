#include "msgbase/jam_base.h"

#include <sys/stat.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include "msgbase/jam_format.h"
#include "msgbase/stored_message.h"

namespace {

using jam::MessageHeader;

JamResult Damage(JamBase& base, const std::string& why) {
  base.damaged = true;
  base.damage = why;
  return JamResult::Damaged;
}

bool PathExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The number of index record 0. A stored 0 would make message 0, which the callers take for "none".
uint32_t FirstNumber(const JamBase& base) { return base.baseMsgNum == 0 ? 1 : base.baseMsgNum; }

// The index position of a number; false outside the index.
bool PositionOf(const JamBase& base, uint32_t number, size_t& position) {
  const uint32_t first = FirstNumber(base);
  if (number < first || number - first >= base.index.size()) return false;
  position = number - first;
  return true;
}

// Reads the fixed header's words; a short file or another signature makes the base damaged.
JamResult ReadFixedHeader(JamBase& base) {
  uint8_t bytes[jam::kFixedHeaderUsed];
  jam::FixedHeader header;
  if (BinaryFileLength(base.jhr) < static_cast<long long>(jam::kFixedHeaderSize) ||
      !ReadBinaryAt(base.jhr, 0, bytes, sizeof bytes))
    return Damage(base, "the .jhr file is shorter than its fixed header");
  if (!jam::DecodeFixedHeader(bytes, header)) return Damage(base, "the .jhr file has no JAM signature");
  base.modCounter = header.modCounter;
  base.activeMsgs = header.activeMsgs;
  base.baseMsgNum = header.baseMsgNum;
  return JamResult::Ok;
}

// The whole .jdx; a partial record at its end (an append cut short) is left out.
JamResult ReadIndex(JamBase& base) {
  const long long length = BinaryFileLength(base.jdx);
  if (length < 0) return Damage(base, "the .jdx file cannot be read");
  const size_t records = static_cast<size_t>(length) / jam::kIndexRecordSize;
  if (records > 0xFFFFFFFFull - FirstNumber(base)) return Damage(base, "the .jdx file holds more numbers than there are");
  // Read straight into the records, whose two words are the file's on a little-endian host.
  static_assert(sizeof(JamIndexRecord) == jam::kIndexRecordSize);
  base.index.resize(records);
  if (!ReadBinaryAt(base.jdx, 0, base.index.data(), records * jam::kIndexRecordSize))
    return Damage(base, "the .jdx file cannot be read");
  if constexpr (std::endian::native != std::endian::little) {
    for (JamIndexRecord& record : base.index) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
      record = JamIndexRecord{jam::Get32(bytes), jam::Get32(bytes + 4)};
    }
  }
  return JamResult::Ok;
}

bool OpenPart(const JamBase& base, const char* extension, BinaryFile& file) {
  const std::string name = base.path + extension;
  if (base.writable) return OpenBinaryFile(name, BinaryOpen::ReadWrite, file);
  return OpenBinaryFile(name, BinaryOpen::ReadOnly, file);
}

enum class HeaderState { Killed, Deleted, Unreadable, Live };

// What the index record at `position` leads to; the fixed header part goes to *header when read.
HeaderState ProbeHeader(const JamBase& base, size_t position, MessageHeader* header = nullptr) {
  const uint32_t offset = base.index[position].headerOffset;
  if (offset == kJamNoHeader) return HeaderState::Killed;
  uint8_t bytes[jam::kHeaderSize];
  MessageHeader decoded;
  if (!ReadBinaryAt(base.jhr, offset, bytes, sizeof bytes) || !jam::DecodeMessageHeader(bytes, decoded))
    return HeaderState::Unreadable;
  if (header) *header = decoded;
  return (decoded.attribute & kJamDeleted) ? HeaderState::Deleted : HeaderState::Live;
}

bool Shown(HeaderState state) { return state == HeaderState::Live || state == HeaderState::Unreadable; }

bool WriteHeaderAt(const JamBase& base, uint32_t offset, const MessageHeader& header) {
  uint8_t bytes[jam::kHeaderSize];
  jam::EncodeMessageHeader(header, bytes);
  return WriteBinaryAt(base.jhr, offset, bytes, sizeof bytes);
}

bool WriteIndexAt(const JamBase& base, size_t position, JamIndexRecord record) {
  uint8_t bytes[jam::kIndexRecordSize];
  jam::Put32(bytes, record.receiverCrc);
  jam::Put32(bytes + 4, record.headerOffset);
  return WriteBinaryAt(base.jdx, static_cast<long long>(position * jam::kIndexRecordSize), bytes, sizeof bytes);
}

// Only ModCounter and ActiveMsgs change after a base is made; the other words and the reserved
// bytes stay as another program wrote them.
bool WriteCounters(const JamBase& base) {
  uint8_t bytes[8];
  jam::Put32(bytes, base.modCounter);
  jam::Put32(bytes + 4, base.activeMsgs);
  return WriteBinaryAt(base.jhr, 8, bytes, sizeof bytes);
}

// The names of the program compare in capitals, a..z only.
std::string Capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string WithoutTrailingNuls(std::string text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// The subfields into the message: names, subject and addresses to their fields (the first of
// each kind counts), everything else a control line in the order stored.
void TakeSubfields(const std::vector<jam::Subfield>& subfields, DecodedMessage& message) {
  bool seen[7] = {};
  for (const jam::Subfield& subfield : subfields) {
    const std::string data = WithoutTrailingNuls(subfield.data);
    if (subfield.id > kCtlSubject || subfield.id == kCtlMsgId || subfield.id == kCtlReplyId) {
      message.controlLines.push_back(ControlLine{subfield.id, data});
      continue;
    }
    if (seen[subfield.id]) continue;
    seen[subfield.id] = true;
    switch (subfield.id) {
      case kCtlOriginAddress: ParseFidoAddress(data, message.origin); break;
      case kCtlDestinationAddress: ParseFidoAddress(data, message.destination); break;
      case kCtlSenderName: message.fromName = data; break;
      case kCtlReceiverName: message.toName = data; break;
      case kCtlSubject: message.subject = data; break;
    }
  }
}

void TakeHeader(const MessageHeader& header, DecodedMessage& message) {
  message.dateWritten = header.dateWritten;
  message.dateReceived = header.dateReceived;
  message.attributes = header.attribute;
  message.timesRead = header.timesRead;
  message.replyTo = header.replyTo;
  message.reply1st = header.reply1st;
  message.replyNext = header.replyNext;
}

JamResult DamagedMessage(DecodedMessage& message, const std::string& why) {
  message.damaged = true;
  message.damage = why;
  return JamResult::Damaged;
}

// Reads the message at an index position whole, or without its text (which is only checked to be
// there); *header gets its fixed part.
enum class TextToo : bool { No, Yes };
JamResult ReadAt(const JamBase& base, size_t position, DecodedMessage& message, MessageHeader& header,
                 TextToo withText = TextToo::Yes) {
  const uint32_t offset = base.index[position].headerOffset;
  if (offset == kJamNoHeader) return JamResult::NoMessage;
  uint8_t bytes[jam::kHeaderSize];
  if (!ReadBinaryAt(base.jhr, offset, bytes, sizeof bytes))
    return DamagedMessage(message, "its header lies past the end of the .jhr file");
  if (!jam::DecodeMessageHeader(bytes, header)) return DamagedMessage(message, "its header has no JAM signature");
  if (header.attribute & kJamDeleted) return JamResult::NoMessage;
  TakeHeader(header, message);

  const long long headerEnd = static_cast<long long>(offset) + static_cast<long long>(jam::kHeaderSize);
  const long long jhrLength = BinaryFileLength(base.jhr);
  const bool subfieldsFit = header.subfieldLen <= jhrLength - headerEnd;
  std::vector<uint8_t> subfieldBytes(subfieldsFit ? header.subfieldLen : std::max(jhrLength - headerEnd, 0LL));
  std::vector<jam::Subfield> subfields;
  const long long got = ReadBinaryUpTo(base.jhr, headerEnd, subfieldBytes.data(), subfieldBytes.size());
  const bool whole = jam::DecodeSubfields(subfieldBytes.data(), got < 0 ? 0 : static_cast<size_t>(got), subfields);
  TakeSubfields(subfields, message);
  if (!subfieldsFit) return DamagedMessage(message, "its subfields run past the end of the .jhr file");
  if (!whole || got != static_cast<long long>(subfieldBytes.size()))
    return DamagedMessage(message, "a subfield is longer than its header");

  if (header.textLength == 0) return JamResult::Ok;
  if (!base.jdt.isOpen()) return DamagedMessage(message, "the .jdt file with its text is missing");
  const long long jdtLength = BinaryFileLength(base.jdt);
  if (withText == TextToo::No) {
    if (static_cast<long long>(header.textOffset) + header.textLength > jdtLength)
      return DamagedMessage(message, "its text runs past the end of the .jdt file");
    return JamResult::Ok;
  }
  const long long available = std::max(0LL, std::min<long long>(header.textLength, jdtLength - header.textOffset));
  message.text.resize(static_cast<size_t>(available));
  const long long read = ReadBinaryUpTo(base.jdt, header.textOffset, message.text.data(), message.text.size());
  message.text.resize(read < 0 ? 0 : static_cast<size_t>(read));
  if (message.text.size() < header.textLength) return DamagedMessage(message, "its text runs past the end of the .jdt file");
  return JamResult::Ok;
}

// The old header values that a refreshed base may have moved: under the lock, everything an
// update writes back is read again from disk first.
JamResult RefreshUnderLock(JamBase& base) {
  const uint32_t counter = base.modCounter;
  JamResult result = ReadFixedHeader(base);
  if (result != JamResult::Ok) return result;
  const long long indexLength = BinaryFileLength(base.jdx);
  if (base.modCounter != counter || indexLength != static_cast<long long>(base.index.size() * jam::kIndexRecordSize))
    result = ReadIndex(base);
  return result;
}

// One update of the base: the lock of .jhr's first byte, the base as it is on disk now, the body,
// and ModCounter + 1 when the body wrote something.
template <class Body>
JamResult Update(JamBase& base, Body body) {
  if (base.damaged) return JamResult::Damaged;
  if (!base.exists) return JamResult::NoMessage;
  if (!base.writable) return JamResult::ReadOnly;
  if (!LockFirstByte(base.jhr, base.lockWaitMs)) return JamResult::Locked;
  JamResult result = RefreshUnderLock(base);
  if (result == JamResult::Ok) result = body();
  if (result == JamResult::Ok) {
    ++base.modCounter;  // wraps to zero past FFFFFFFF, as the format wants
    if (!WriteCounters(base)) result = JamResult::WriteFailed;
  }
  UnlockFirstByte(base.jhr);
  return result;
}

// Reads the message at a position for an update: only a whole, live message is written back.
JamResult ReadForUpdate(JamBase& base, uint32_t number, size_t& position, DecodedMessage& message,
                        MessageHeader& header) {
  if (!PositionOf(base, number, position)) return JamResult::NoMessage;
  return ReadAt(base, position, message, header);
}

// INTL, FMPT and TOPT only say what the address fields hold; they fill what those lack.
bool TakeAddressLine(const ControlLine& line, FidoAddress& origin, FidoAddress& destination) {
  if (line.id != kCtlKludge) return false;
  const std::string& data = line.data;
  if (data.starts_with("INTL ")) {
    FidoAddress to, from;
    size_t length = 0;
    const std::string rest = data.substr(5);
    if (ReadFidoAddress(rest, to, length) == AddressReading::Read) {
      const size_t blank = rest.find(' ', length);
      if (blank != std::string::npos && ParseFidoAddress(rest.substr(blank + 1), from)) {
        if (origin.zone == 0) origin.zone = from.zone;
        if (destination.zone == 0) destination.zone = to.zone;
      }
    }
    return true;
  }
  for (const char* tag : {"FMPT", "TOPT"}) {
    if (!data.starts_with(tag) || (data.size() > 4 && data[4] != ' ')) continue;
    FidoAddress& address = tag[0] == 'F' ? origin : destination;
    if (address.point == 0) address.point = static_cast<int16_t>(std::atoi(data.c_str() + 4));
    return true;
  }
  return false;
}

bool HasAddress(const FidoAddress& address) { return address.zone || address.net || address.node || address.point; }

// A JAM text ends its lines with CR alone: the LF of a CR LF (or of a soft 141 LF) goes.
std::string JamText(const std::string& text) {
  std::string stored;
  stored.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const bool afterLineEnd = i > 0 && (text[i - 1] == '\r' || static_cast<uint8_t>(text[i - 1]) == 0x8D);
    if (text[i] == '\n' && afterLineEnd) continue;
    stored += text[i];
  }
  while (!stored.empty() && stored.back() == '\0') stored.pop_back();
  return stored;
}

// The stored form of a message: the fixed header part (without offsets and number), the
// subfields and the text.
struct StoredParts {
  MessageHeader header;
  std::string subfields, text;
};

StoredParts BuildStored(const DecodedMessage& message, uint32_t attributes) {
  StoredParts parts;
  std::string text = message.text;
  std::vector<ControlLine> lines = message.controlLines;
  for (ControlLine& line : TakeControlLines(text)) lines.push_back(std::move(line));
  FidoAddress origin = message.origin, destination = message.destination;
  std::vector<const ControlLine*> kept;
  for (const ControlLine& line : lines)
    if (!TakeAddressLine(line, origin, destination)) kept.push_back(&line);

  MessageHeader& header = parts.header;
  if (HasAddress(origin)) jam::AppendSubfield(parts.subfields, kCtlOriginAddress, FidoAddressText(origin));
  if ((attributes & kJamTypeNet) && HasAddress(destination))
    jam::AppendSubfield(parts.subfields, kCtlDestinationAddress, FidoAddressText(destination));
  jam::AppendSubfield(parts.subfields, kCtlSenderName, message.fromName);
  jam::AppendSubfield(parts.subfields, kCtlReceiverName, message.toName);
  jam::AppendSubfield(parts.subfields, kCtlSubject, message.subject);
  for (const ControlLine* line : kept) {
    jam::AppendSubfield(parts.subfields, line->id, line->data);
    if (line->id == kCtlMsgId && header.msgIdCrc == 0xFFFFFFFF) header.msgIdCrc = JamCrc(line->data);
    if (line->id == kCtlReplyId && header.replyCrc == 0xFFFFFFFF) header.replyCrc = JamCrc(line->data);
  }
  header.subfieldLen = static_cast<uint32_t>(parts.subfields.size());
  header.dateWritten = message.dateWritten;
  header.dateReceived = message.dateReceived;
  header.attribute = attributes & ~kJamDeleted;
  parts.text = JamText(text);
  header.textLength = static_cast<uint32_t>(parts.text.size());
  return parts;
}

// Appends the text (none for an empty one) and the header; *headerOffset gets where it went.
JamResult AppendStored(JamBase& base, StoredParts& parts, bool textStored, uint32_t* headerOffset) {
  if (!textStored && !parts.text.empty()) {
    long long textOffset = 0;
    if (!AppendBinary(base.jdt, parts.text.data(), parts.text.size(), &textOffset) || textOffset > 0xFFFFFFFFLL)
      return JamResult::WriteFailed;
    parts.header.textOffset = static_cast<uint32_t>(textOffset);
  }
  std::string bytes(jam::kHeaderSize, '\0');
  jam::EncodeMessageHeader(parts.header, reinterpret_cast<uint8_t*>(bytes.data()));
  bytes += parts.subfields;
  long long offset = 0;
  if (!AppendBinary(base.jhr, bytes.data(), bytes.size(), &offset) || offset >= kJamNoHeader) return JamResult::WriteFailed;
  *headerOffset = static_cast<uint32_t>(offset);
  return JamResult::Ok;
}

// Links a new reply into its parent's chain: the parent's Reply1st, or the ReplyNext of the last
// reply before it. A chain that breaks off or runs in a circle takes the reply where it stops.
bool LinkReply(JamBase& base, uint32_t parent, uint32_t reply) {
  size_t position;
  MessageHeader header;
  if (!PositionOf(base, parent, position) || ProbeHeader(base, position, &header) != HeaderState::Live) return false;
  uint32_t MessageHeader::*link = &MessageHeader::reply1st;
  for (size_t steps = 0; steps <= base.index.size(); ++steps) {
    size_t next;
    MessageHeader nextHeader;
    const uint32_t linked = header.*link;
    if (linked == 0 || linked == reply || !PositionOf(base, linked, next) ||
        ProbeHeader(base, next, &nextHeader) != HeaderState::Live)
      break;
    position = next;
    header = nextHeader;
    link = &MessageHeader::replyNext;
  }
  header.*link = reply;
  return WriteHeaderAt(base, base.index[position].headerOffset, header);
}

JamResult CreateBase(JamBase& base, uint32_t date) {
  BinaryFile jhr;
  if (!OpenBinaryFile(base.path + ".jhr", BinaryOpen::CreateNew, jhr)) {
    if (errno != EEXIST) return JamResult::WriteFailed;
  } else {
    uint8_t bytes[jam::kFixedHeaderSize] = {};
    jam::FixedHeader fixed;
    fixed.dateCreated = date;
    jam::EncodeFixedHeader(fixed, bytes);
    // The last-read file too: other readers open all four files of a base.
    BinaryFile part;
    if (!WriteBinaryAt(jhr, 0, bytes, sizeof bytes)) return JamResult::WriteFailed;
    for (const char* extension : {".jdt", ".jdx", ".jlr"})
      if (!OpenBinaryFile(base.path + extension, BinaryOpen::CreateOrOpen, part)) return JamResult::WriteFailed;
  }
  // Made here or by another program a moment ago: opened as any base.
  const JamResult result = OpenJamBase(base.path, base);
  if (result == JamResult::Ok && !base.exists) return JamResult::WriteFailed;
  return result;
}

}  // namespace

JamResult OpenJamBase(const std::string& basePath, JamBase& base) {
  const std::string path = basePath;  // may be base.path itself, which the reset empties
  const int wait = base.lockWaitMs;
  base = JamBase{};
  base.lockWaitMs = wait;
  base.path = path;
  if (!PathExists(path + ".jhr")) {
    struct stat info;
    if (stat((path + ".jdx").c_str(), &info) == 0 && info.st_size > 0)
      return Damage(base, "the .jhr file with the headers is missing");
    return JamResult::Ok;
  }
  base.exists = true;
  base.writable = true;
  if (!OpenPart(base, ".jhr", base.jhr)) {
    base.writable = false;
    if (!OpenPart(base, ".jhr", base.jhr)) return Damage(base, "the .jhr file cannot be opened");
  }
  if (!OpenPart(base, ".jdx", base.jdx)) return Damage(base, "the .jdx index file is missing");
  JamResult result = ReadFixedHeader(base);
  if (result == JamResult::Ok) result = ReadIndex(base);
  // Without the texts the headers can still be listed; the base is not written into.
  if (result == JamResult::Ok && !OpenPart(base, ".jdt", base.jdt))
    return Damage(base, "the .jdt file with the texts is missing");
  return result;
}

JamResult RefreshJamBase(JamBase& base) {
  if (!base.exists || base.damaged) return OpenJamBase(base.path, base);
  return RefreshUnderLock(base);
}

uint32_t JamMessageCount(const JamBase& base) {
  // ActiveMsgs equal to the number of index records is taken at its word (a base without killed
  // records, the usual case) and saves a pass; any other value may be a tosser's mistake, so the
  // records are counted.
  if (base.activeMsgs == base.index.size()) return base.activeMsgs;
  uint32_t count = 0;
  for (const JamIndexRecord& record : base.index) count += record.headerOffset != kJamNoHeader;
  return count;
}

uint32_t JamNextMessage(const JamBase& base, uint32_t number) {
  const uint32_t first = FirstNumber(base);
  for (size_t position = number < first ? 0 : static_cast<size_t>(number - first) + 1; position < base.index.size();
       ++position)
    if (Shown(ProbeHeader(base, position))) return first + static_cast<uint32_t>(position);
  return 0;
}

uint32_t JamPreviousMessage(const JamBase& base, uint32_t number) {
  const uint32_t first = FirstNumber(base);
  if (number <= first || base.index.empty()) return 0;
  for (size_t position = std::min<size_t>(number - first, base.index.size()); position-- > 0;)
    if (Shown(ProbeHeader(base, position))) return first + static_cast<uint32_t>(position);
  return 0;
}

std::vector<uint32_t> JamIndexedNumbers(const JamBase& base) {
  std::vector<uint32_t> numbers;
  for (size_t position = 0; position < base.index.size(); ++position)
    if (base.index[position].headerOffset != kJamNoHeader) numbers.push_back(FirstNumber(base) + static_cast<uint32_t>(position));
  return numbers;
}

uint32_t JamLowMessage(const JamBase& base) { return JamNextMessage(base, 0); }

uint32_t JamHighMessage(const JamBase& base) { return JamPreviousMessage(base, 0xFFFFFFFF); }

bool JamMessageExists(const JamBase& base, uint32_t number) {
  size_t position;
  return PositionOf(base, number, position) && Shown(ProbeHeader(base, position));
}

namespace {

JamResult ReadNumbered(const JamBase& base, uint32_t number, DecodedMessage& message, TextToo withText) {
  message = DecodedMessage{};
  message.number = number;
  size_t position;
  if (!PositionOf(base, number, position)) return JamResult::NoMessage;
  MessageHeader header;
  const JamResult result = ReadAt(base, position, message, header, withText);
  if (result == JamResult::Ok && base.damaged) return DamagedMessage(message, base.damage);
  return result;
}

}  // namespace

JamResult ReadJamMessage(const JamBase& base, uint32_t number, DecodedMessage& message) {
  return ReadNumbered(base, number, message, TextToo::Yes);
}

JamResult ReadJamMessageHeader(const JamBase& base, uint32_t number, DecodedMessage& message) {
  return ReadNumbered(base, number, message, TextToo::No);
}

JamResult MarkJamMessageRead(JamBase& base, uint32_t number, const std::string& userName) {
  return Update(base, [&] {
    size_t position;
    DecodedMessage message;
    MessageHeader header;
    const JamResult result = ReadForUpdate(base, number, position, message, header);
    if (result != JamResult::Ok) return result;
    ++header.timesRead;
    if (Capitals(message.toName) == Capitals(userName)) header.attribute |= kJamRead;
    return WriteHeaderAt(base, base.index[position].headerOffset, header) ? JamResult::Ok : JamResult::WriteFailed;
  });
}

JamResult WriteJamMessage(JamBase& base, const DecodedMessage& message, JamMessageKind kind, bool moved,
                          uint32_t* number) {
  if (base.damaged) return JamResult::Damaged;
  if (!base.exists) {
    const JamResult created = CreateBase(base, message.dateWritten);
    if (created != JamResult::Ok) return created;
  }
  const uint32_t type = kind == JamMessageKind::Netmail ? kJamTypeNet : kJamTypeEcho;
  const uint32_t kept = moved ? message.attributes & ~(kJamTypeNet | kJamTypeEcho | kJamTypeLocal) : message.attributes;
  StoredParts parts = BuildStored(message, kept | type | (moved ? 0u : static_cast<uint32_t>(kJamLocal)));
  return Update(base, [&] {
    const uint32_t newNumber = FirstNumber(base) + static_cast<uint32_t>(base.index.size());
    parts.header.messageNumber = newNumber;
    parts.header.timesRead = moved ? message.timesRead : 0;
    size_t parentPosition;
    const bool parentLives = message.replyTo != 0 && PositionOf(base, message.replyTo, parentPosition) &&
                             ProbeHeader(base, parentPosition) == HeaderState::Live;
    parts.header.replyTo = parentLives ? message.replyTo : 0;
    uint32_t headerOffset = 0;
    JamResult result = AppendStored(base, parts, false, &headerOffset);
    if (result != JamResult::Ok) return result;
    const JamIndexRecord record{JamCrc(message.toName), headerOffset};
    if (!WriteIndexAt(base, base.index.size(), record)) return JamResult::WriteFailed;
    base.index.push_back(record);
    ++base.activeMsgs;
    if (number) *number = newNumber;
    // The message stands without its thread link; a link that cannot be written loses no mail.
    if (parentLives) LinkReply(base, message.replyTo, newNumber);
    return JamResult::Ok;
  });
}

JamResult ReplaceJamMessage(JamBase& base, uint32_t number, const DecodedMessage& message) {
  return Update(base, [&] {
    size_t position;
    DecodedMessage old;
    MessageHeader oldHeader;
    const JamResult result = ReadForUpdate(base, number, position, old, oldHeader);
    if (result != JamResult::Ok) return result;
    const uint32_t types = kJamTypeNet | kJamTypeEcho | kJamTypeLocal;
    StoredParts parts = BuildStored(message, (message.attributes & ~types) | (oldHeader.attribute & types));
    MessageHeader& header = parts.header;
    header.timesRead = oldHeader.timesRead;
    header.replyTo = oldHeader.replyTo;
    header.reply1st = oldHeader.reply1st;
    header.replyNext = oldHeader.replyNext;
    header.dateProcessed = oldHeader.dateProcessed;
    header.messageNumber = oldHeader.messageNumber;
    header.passwordCrc = oldHeader.passwordCrc;
    header.cost = oldHeader.cost;
    const bool sameText = parts.text == old.text;
    if (sameText) header.textOffset = oldHeader.textOffset;
    uint32_t headerOffset = 0;
    const JamResult appended = AppendStored(base, parts, sameText, &headerOffset);
    if (appended != JamResult::Ok) return appended;
    const uint32_t oldOffset = base.index[position].headerOffset;
    const JamIndexRecord record{JamCrc(message.toName), headerOffset};
    if (!WriteIndexAt(base, position, record)) return JamResult::WriteFailed;
    base.index[position] = record;
    // The old header gives up its text, which the new one may share.
    oldHeader.attribute |= kJamDeleted;
    oldHeader.textLength = 0;
    return WriteHeaderAt(base, oldOffset, oldHeader) ? JamResult::Ok : JamResult::WriteFailed;
  });
}

JamResult RemoveJamMessage(JamBase& base, uint32_t number) {
  return Update(base, [&] {
    size_t position;
    DecodedMessage message;
    MessageHeader header;
    const JamResult result = ReadForUpdate(base, number, position, message, header);
    if (result != JamResult::Ok) return result;
    header.attribute |= kJamDeleted;
    if (!WriteHeaderAt(base, base.index[position].headerOffset, header)) return JamResult::WriteFailed;
    const JamIndexRecord killed{kJamNoHeader, kJamNoHeader};
    if (!WriteIndexAt(base, position, killed)) return JamResult::WriteFailed;
    base.index[position] = killed;
    if (base.activeMsgs > 0) --base.activeMsgs;
    return JamResult::Ok;
  });
}

uint32_t JamCrc(std::string_view text) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  uint32_t crc = 0xFFFFFFFF;
  for (char ch : text) {
    uint8_t byte = static_cast<uint8_t>(ch);
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
    crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}

namespace {
// *.MSG header bit -> JAM bit. Bit 10 has no meaning, and the return receipt (13), the audit
// request (14) and the update request (15) have no JAM bit.
struct AttributePair {
  int storedBit;
  uint32_t jamBit;
};
constexpr AttributePair kAttributePairs[] = {
    {kAttrPrivate, kJamPrivate},         {kAttrCrash, kJamCrash},          {kAttrReceived, kJamRead},
    {kAttrSent, kJamSent},               {kAttrFileAttached, kJamFileAttach}, {kAttrInTransit, kJamInTransit},
    {kAttrOrphan, kJamOrphan},           {kAttrKillSent, kJamKillSent},    {kAttrLocal, kJamLocal},
    {kAttrHold, kJamHold},               {kAttrFileRequest, kJamFileRequest}, {kAttrReceiptRequest, kJamReceiptRequest},
};
}  // namespace

uint32_t JamAttributesFromStored(uint16_t storedBits) {
  uint32_t bits = 0;
  for (const AttributePair& pair : kAttributePairs)
    if (storedBits & (1u << pair.storedBit)) bits |= pair.jamBit;
  return bits;
}

uint16_t StoredAttributesFromJam(uint32_t jamBits) {
  uint16_t bits = 0;
  for (const AttributePair& pair : kAttributePairs)
    if (jamBits & pair.jamBit) bits |= static_cast<uint16_t>(1u << pair.storedBit);
  return bits;
}

JamResult RemoveDamagedJamMessage(JamBase& base, uint32_t number) {
  return Update(base, [&] {
    size_t position;
    DecodedMessage message;
    MessageHeader header;
    if (!PositionOf(base, number, position)) return JamResult::NoMessage;
    const JamResult result = ReadAt(base, position, message, header);
    if (result != JamResult::Damaged) return result == JamResult::Ok ? JamResult::NoMessage : result;
    const JamIndexRecord killed{kJamNoHeader, kJamNoHeader};
    if (!WriteIndexAt(base, position, killed)) return JamResult::WriteFailed;
    base.index[position] = killed;
    if (base.activeMsgs > 0) --base.activeMsgs;
    return JamResult::Ok;
  });
}
