/*
 * Converts JAM records between raw bytes and structs. The decoders check the signature before
 * touching their output, so a false result leaves the header as it was; the encoders write that
 * signature themselves. Both directions of the message header walk one table, so they agree on the
 * field order. Only DecodeSubfields is told a size: the other functions rely on the caller for a
 * buffer that is long enough.
 */
#include "msgbase/jam_format.h"

#include <cstring>

namespace jam {

bool HasSignature(const uint8_t* p) { return std::memcmp(p, kSignature, 4) == 0; }

bool DecodeFixedHeader(const uint8_t* bytes, FixedHeader& header) {
  if (!HasSignature(bytes)) return false;
  header.dateCreated = Get32(bytes + 4);
  header.modCounter = Get32(bytes + 8);
  header.activeMsgs = Get32(bytes + 12);
  header.passwordCrc = Get32(bytes + 16);
  header.baseMsgNum = Get32(bytes + 20);
  return true;
}

void EncodeFixedHeader(const FixedHeader& header, uint8_t* bytes) {
  std::memcpy(bytes, kSignature, 4);
  Put32(bytes + 4, header.dateCreated);
  Put32(bytes + 8, header.modCounter);
  Put32(bytes + 12, header.activeMsgs);
  Put32(bytes + 16, header.passwordCrc);
  Put32(bytes + 20, header.baseMsgNum);
}

namespace {
// The 32-bit words of the fixed message part from offset 8 on, in their stored order.
uint32_t MessageHeader::*const kWords[] = {
    &MessageHeader::subfieldLen,   &MessageHeader::timesRead,     &MessageHeader::msgIdCrc,
    &MessageHeader::replyCrc,      &MessageHeader::replyTo,       &MessageHeader::reply1st,
    &MessageHeader::replyNext,     &MessageHeader::dateWritten,   &MessageHeader::dateReceived,
    &MessageHeader::dateProcessed, &MessageHeader::messageNumber, &MessageHeader::attribute,
    &MessageHeader::attribute2,    &MessageHeader::textOffset,    &MessageHeader::textLength,
    &MessageHeader::passwordCrc,   &MessageHeader::cost,
};
// Seventeen words give 8 + 4 * 17 = 76, so a word added or dropped here stops the build.
static_assert(8 + 4 * std::size(kWords) == kHeaderSize);
}  // namespace

bool DecodeMessageHeader(const uint8_t* bytes, MessageHeader& header) {
  if (!HasSignature(bytes)) return false;
  header.revision = Get16(bytes + 4);
  for (size_t i = 0; i < std::size(kWords); ++i) header.*kWords[i] = Get32(bytes + 8 + 4 * i);
  return true;
}

void EncodeMessageHeader(const MessageHeader& header, uint8_t* bytes) {
  std::memcpy(bytes, kSignature, 4);
  Put16(bytes + 4, header.revision);
  // Decoding skips these two bytes; zeroing them keeps leftovers of the caller's buffer out of the
  // record.
  Put16(bytes + 6, 0);
  for (size_t i = 0; i < std::size(kWords); ++i) Put32(bytes + 8 + 4 * i, header.*kWords[i]);
}

// Appends to subfields without clearing it first. Zero size is valid and adds nothing.
bool DecodeSubfields(const uint8_t* bytes, size_t size, std::vector<Subfield>& subfields) {
  size_t at = 0;
  while (at < size) {
    if (size - at < kSubfieldHeaderSize) return false;
    const uint16_t id = Get16(bytes + at);
    const uint32_t length = Get32(bytes + at + 4);
    at += kSubfieldHeaderSize;
    // Compared with what remains, since at + length could wrap where size_t has 32 bits. With size
    // 20 and a first length of 4, at goes 0, 8, 12; the next header fills the last 8 bytes, so its
    // length must be 0.
    if (length > size - at) return false;
    subfields.push_back(Subfield{id, std::string(reinterpret_cast<const char*>(bytes + at), length)});
    at += length;
  }
  return true;
}

void AppendSubfield(std::string& bytes, uint16_t id, const std::string& data) {
  uint8_t head[kSubfieldHeaderSize];
  Put16(head, id);
  Put16(head + 2, 0);
  Put32(head + 4, static_cast<uint32_t>(data.size()));
  bytes.append(reinterpret_cast<const char*>(head), sizeof head);
  bytes += data;
}

}  // namespace jam
