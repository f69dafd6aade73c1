// The byte layout of the JAM files, private to jam_*.cpp: little-endian words, the 1024-byte
// fixed header of .jhr, the 76-byte fixed part of a message header and its subfields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/decoded_message.h"

namespace jam {

constexpr size_t kFixedHeaderSize = 1024;
constexpr size_t kFixedHeaderUsed = 24;  // the words before the reserved bytes
constexpr size_t kHeaderSize = 76;
constexpr size_t kSubfieldHeaderSize = 8;
constexpr size_t kIndexRecordSize = 8;
constexpr size_t kLastReadSize = 16;
constexpr uint16_t kRevision = 1;
constexpr uint8_t kSignature[4] = {'J', 'A', 'M', 0};

inline uint32_t Get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void Put32(uint8_t* p, uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = v >> 24;
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}
bool HasSignature(const uint8_t* p);

struct FixedHeader {
  uint32_t dateCreated = 0, modCounter = 0, activeMsgs = 0, passwordCrc = 0, baseMsgNum = 1;
};
// False when the signature is not "JAM\0".
bool DecodeFixedHeader(const uint8_t* bytes, FixedHeader& header);
// The first kFixedHeaderUsed bytes; the reserved rest is left as it is on disk.
void EncodeFixedHeader(const FixedHeader& header, uint8_t* bytes);

struct MessageHeader {
  uint16_t revision = kRevision;
  uint32_t subfieldLen = 0, timesRead = 0, msgIdCrc = 0xFFFFFFFF, replyCrc = 0xFFFFFFFF;
  uint32_t replyTo = 0, reply1st = 0, replyNext = 0;
  uint32_t dateWritten = 0, dateReceived = 0, dateProcessed = 0, messageNumber = 0;
  uint32_t attribute = 0, attribute2 = 0, textOffset = 0, textLength = 0, passwordCrc = 0, cost = 0;
};
// False when the signature is not "JAM\0".
bool DecodeMessageHeader(const uint8_t* bytes, MessageHeader& header);
void EncodeMessageHeader(const MessageHeader& header, uint8_t* bytes);

struct Subfield {
  uint16_t id = 0;
  std::string data;
};
// Splits the subfield bytes; false (with the subfields before it kept) when one runs past the end.
bool DecodeSubfields(const uint8_t* bytes, size_t size, std::vector<Subfield>& subfields);
void AppendSubfield(std::string& bytes, uint16_t id, const std::string& data);

}  // namespace jam
