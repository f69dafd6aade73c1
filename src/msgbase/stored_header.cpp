/*
 * Turns a *.MSG header from stored bytes into a ShownMessage and back. DecodeStoredHeader and
 * EncodeStoredHeader are built on the small text and number helpers, which work at an offset into
 * the caller's buffer. No length is checked here, so the buffer must hold all kHeaderSize bytes.
 */
#include "msgbase/stored_header.h"

#include <algorithm>
#include <cstring>

#include "msgbase/stored_message.h"

std::string HeaderText(const uint8_t* header, int offset, int width) {
  const uint8_t* begin = header + offset;
  // A text that fills its field has no NUL, so the search also stops at the width: a 36-character
  // name comes back whole.
  const uint8_t* end = std::find(begin, begin + width, uint8_t{0});
  return std::string(begin, end);
}

void SetHeaderText(uint8_t* header, int offset, int width, const std::string& text) {
  // Clearing first keeps the tail of a longer old text from showing behind a shorter one. An
  // 80-character subject fills all 72 bytes and gets no NUL.
  std::memset(header + offset, 0, static_cast<size_t>(width));
  std::memcpy(header + offset, text.data(), std::min(text.size(), static_cast<size_t>(width)));
}

int16_t HeaderNumber(const uint8_t* header, int offset) {
  return static_cast<int16_t>(header[offset] | (header[offset + 1] << 8));
}

void SetHeaderNumber(uint8_t* header, int offset, int16_t value) {
  // Shifting the unsigned bits stores -2 (0xFFFE) as FE, FF.
  uint16_t bits = static_cast<uint16_t>(value);
  header[offset] = static_cast<uint8_t>(bits & 0xFF);
  header[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

// With bit 15 set the signed number is negative; the cast brings it back as 0x8000.
uint16_t HeaderAttributes(const uint8_t* header) {
  return static_cast<uint16_t>(HeaderNumber(header, kHdrAttributes));
}

void SetHeaderAttributes(uint8_t* header, uint16_t attributes) {
  SetHeaderNumber(header, kHdrAttributes, static_cast<int16_t>(attributes));
}

ShownMessage DecodeStoredHeader(const uint8_t* header) {
  ShownMessage m;
  m.fromName = HeaderText(header, kHdrFromName, kNameWidth);
  m.toName = HeaderText(header, kHdrToName, kNameWidth);
  m.subject = HeaderText(header, kHdrSubject, kSubjectWidth);
  m.dateText = HeaderText(header, kHdrDateTime, kDateTimeWidth);
  // The text is kept as stored even when no date can be read from it and dateWritten becomes 0.
  m.dateWritten = StoredDateSeconds(m.dateText);
  m.timesRead = HeaderNumber(header, kHdrTimesRead);
  m.destNode = HeaderNumber(header, kHdrDestNode);
  m.origNode = HeaderNumber(header, kHdrOrigNode);
  m.cost = HeaderNumber(header, kHdrCost);
  m.origNet = HeaderNumber(header, kHdrOrigNet);
  m.destNet = HeaderNumber(header, kHdrDestNet);
  m.replyTo = HeaderNumber(header, kHdrReplyTo);
  m.attributes = HeaderAttributes(header);
  m.nextReply = HeaderNumber(header, kHdrNextReply);
  return m;
}

void EncodeStoredHeader(const ShownMessage& m, uint8_t* header) {
  // Bytes 176 to 183 belong to no field and end up 0. The date is stored from dateText;
  // dateWritten is not looked at.
  std::memset(header, 0, kHeaderSize);
  SetHeaderText(header, kHdrFromName, kNameWidth, m.fromName);
  SetHeaderText(header, kHdrToName, kNameWidth, m.toName);
  SetHeaderText(header, kHdrSubject, kSubjectWidth, m.subject);
  SetHeaderText(header, kHdrDateTime, kDateTimeWidth, m.dateText);
  SetHeaderNumber(header, kHdrTimesRead, m.timesRead);
  SetHeaderNumber(header, kHdrDestNode, m.destNode);
  SetHeaderNumber(header, kHdrOrigNode, m.origNode);
  SetHeaderNumber(header, kHdrCost, m.cost);
  SetHeaderNumber(header, kHdrOrigNet, m.origNet);
  SetHeaderNumber(header, kHdrDestNet, m.destNet);
  SetHeaderNumber(header, kHdrReplyTo, m.replyTo);
  SetHeaderAttributes(header, m.attributes);
  SetHeaderNumber(header, kHdrNextReply, m.nextReply);
}
