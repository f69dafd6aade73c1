// A message as read from any area format, decoded once: the reader and the lists work on this and
// never on a format's bytes. Attributes use the 32 JAM bits (a superset of the *.MSG header bits,
// see jam_base.h for the mapping); control lines are the header subfields, or the kludge lines of a
// *.MSG text, in the order stored.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/fido_address.h"

// Subfield ids of the JAM header, also used to tell the kinds of control lines apart.
enum ControlId : uint16_t {
  kCtlOriginAddress = 0,
  kCtlDestinationAddress = 1,
  kCtlSenderName = 2,
  kCtlReceiverName = 3,
  kCtlMsgId = 4,
  kCtlReplyId = 5,
  kCtlSubject = 6,
  kCtlPid = 7,
  kCtlTrace = 8,
  kCtlEnclosedFile = 9,
  kCtlEnclosedFileAlias = 10,
  kCtlEnclosedRequest = 11,
  kCtlEnclosedFileWildcard = 12,
  kCtlEnclosedIndirectFile = 13,
  kCtlKludge = 2000,
  kCtlSeenBy = 2001,
  kCtlPath = 2002,
  kCtlFlags = 2003,
  kCtlTimeZone = 2004,
};

// One control line: its kind and its value without the tag ("MSGID: " is not part of data for
// kCtlMsgId; a kCtlKludge keeps its whole text, "CHRS: CP437 2").
struct ControlLine {
  uint16_t id = kCtlKludge;
  std::string data;
  bool operator==(const ControlLine&) const = default;
};

struct DecodedMessage {
  uint32_t number = 0;
  std::string fromName, toName, subject;  // whole, as stored; the display cuts them
  FidoAddress origin, destination;
  uint32_t dateWritten = 0;   // seconds since 1970 in local wall-clock time, as tossers write them
  uint32_t dateReceived = 0;  // 0: not yet
  uint32_t attributes = 0;    // kJam* bits
  uint32_t timesRead = 0;
  uint32_t replyTo = 0, reply1st = 0, replyNext = 0;  // message numbers, 0 for none
  std::vector<ControlLine> controlLines;
  std::string text;     // lines ended by CR
  bool damaged = false;  // what could be read is filled in; the message is never written back
  std::string damage;    // why, for the display
};

// The line as a *.MSG text holds it, without its line end: "\x01MSGID: 2:2426/100.7 1a2b3c4d",
// "SEEN-BY: 2426/100". Empty for kinds that have no text form (binary subfields of unknown ids).
std::string ControlLineText(const ControlLine& line);
// The kind and value of a line of a *.MSG text (with or without its leading ^A).
ControlLine ControlLineFromText(std::string_view line);
// Takes the control lines out of a *.MSG text: every ^A line, and the SEEN-BY lines at its end.
// The text keeps the rest, line ends as they were.
std::vector<ControlLine> TakeControlLines(std::string& text);

// Seconds since 1970 of a wall-clock date and time, read as if it were UTC (the JAM convention for
// local time).
uint32_t WallClockSeconds(int year, int month, int day, int hour, int minute, int second);
// The date in the stored-message form "05 May 87  09:05:03".
std::string WallClockDateText(uint32_t seconds);
