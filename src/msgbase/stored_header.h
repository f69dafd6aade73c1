// The 190-byte header of a *.MSG file: its offsets and fields. Only the *.MSG implementation
// reads and writes these bytes; everything else works on the decoded ShownMessage.
#pragma once
#include <cstdint>
#include <string>

#include "state/msgbase.h"

// Offsets of the stored header; numbers are little-endian 16-bit.
enum HeaderOffset : int {
  kHdrFromName = 0,    // 36
  kHdrToName = 36,     // 36
  kHdrSubject = 72,    // 72
  kHdrDateTime = 144,  // 20
  kHdrTimesRead = 164,
  kHdrDestNode = 166,
  kHdrOrigNode = 168,
  kHdrCost = 170,
  kHdrOrigNet = 172,
  kHdrDestNet = 174,
  kHdrReplyTo = 184,
  kHdrAttributes = 186,
  kHdrNextReply = 188,
};

// A text field of a header: the bytes up to the first NUL or the end of the field.
std::string HeaderText(const uint8_t* header, int offset, int width);
// Stores text cut to the field's width; the rest of the field becomes NUL.
void SetHeaderText(uint8_t* header, int offset, int width, const std::string& text);
int16_t HeaderNumber(const uint8_t* header, int offset);
void SetHeaderNumber(uint8_t* header, int offset, int16_t value);
uint16_t HeaderAttributes(const uint8_t* header);
void SetHeaderAttributes(uint8_t* header, uint16_t attributes);

// The fields of a stored header.
ShownMessage DecodeStoredHeader(const uint8_t* header);
// The header of a message: its fields, texts cut to their widths, the bytes between them NUL.
void EncodeStoredHeader(const ShownMessage& message, uint8_t* header);
