// Stored message buffers and the current area with its numbering.
#pragma once
#include <cstdint>
#include <string>

#include "platform/files.h"

constexpr int kHeaderSize = 190;
constexpr int kMessageTextSize = 8192;

// Offsets of the stored 190-byte header; numbers are little-endian 16-bit.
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

// Decoded working copy of the current message's addressing.
struct MessageFields {
  std::string FromName;  // at most 36
  std::string ToName;    // at most 36
  std::string Subject;   // at most 72
  int16_t OrigNet = 0, OrigNode = 0, FromPoint = 0;
  int16_t DestNet = 0, DestNode = 0, ToPoint = 0;
  // With 4D addressing: the zones, 0 where no line of the message names one.
  int16_t origZone = 0, destZone = 0;
  int16_t TimesRead = 0;
};

// The area being read: which one, where its files are, and its numbering. CurrentArea,
// MailDirectory and Name change only through SelectArea; Move copies the whole cursor and puts it
// back.
struct AreaCursor {
  int16_t CurrentArea = 0;    // 0..AreaCount; 0 is the net mail area
  std::string MailDirectory;  // at most kDirectoryLength; ends with its separator, empty = current directory
  std::string name;           // as the area table names it
  int16_t MessageCount = 0;
  int16_t LowMessage = 0;
  int16_t HighMessage = 0;
  int16_t LastRead = 0;
  int16_t CurrentMessage = 0;  // need not exist as a file
  DirectoryStamp scanned;      // the directory when its message files were last counted
};

struct MsgbaseState {
  uint8_t MessageHeader[kHeaderSize] = {};
  // Indexed 1..8192 in the algorithms: MessageText[p - 1]. Always ends with at least one NUL.
  uint8_t MessageText[kMessageTextSize] = {};
  MessageFields fields;

  AreaCursor area;
  bool MovedForward = true;  // the last move went forward (Next, or entering an area)
};
