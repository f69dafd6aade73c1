// The stored message format: the 190-byte header, its attribute bits, point lines and addresses.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/decoded_message.h"
#include "state/state.h"

// Field widths of the header's texts.
constexpr int kNameWidth = 36;
constexpr int kSubjectWidth = 72;
constexpr int kDateTimeWidth = 20;

// Attribute bits (bit 0 lowest).
enum AttributeBit : int {
  kAttrPrivate = 0,
  kAttrCrash = 1,
  kAttrReceived = 2,
  kAttrSent = 3,
  kAttrFileAttached = 4,
  kAttrInTransit = 5,
  kAttrOrphan = 6,
  kAttrKillSent = 7,
  kAttrLocal = 8,
  kAttrHold = 9,
  kAttrUnused10 = 10,
  kAttrFileRequest = 11,
  kAttrReceiptRequest = 12,
  kAttrIsReceipt = 13,
  kAttrAuditRequest = 14,
  kAttrUpdateRequest = 15,
};

// The current text's length, up to its first NUL.
size_t MessageTextLength(const MsgbaseState& base);
// Makes bytes, up to their first NUL, the current text.
void SetMessageText(MsgbaseState& base, std::string_view bytes);
// The current text as a view, without its NUL.
std::string_view MessageTextView(const MsgbaseState& base);

// True when the subject holds file names (file attached, file request or update request).
bool SubjectHoldsFiles(uint16_t attributes);

// Fills the current message for writing; its attributes are kept, everything else not named here
// (times read, cost, reply links) becomes 0, the date is now's.
void BuildHeader(State& state, int16_t origNet, int16_t origNode, const std::string& fromName,
                 int16_t destNet, int16_t destNode, const std::string& toName,
                 const std::string& subject);
// A stored message file of the message: its header, then text as given (control lines in it), then
// the NUL.
std::string StoredMessageFile(const ShownMessage& message, std::string_view text);
// Sets ToPoint and FromPoint from the last ^A lines of the text holding TOPT and FMPT.
void DecodePoints(State& state);
// A typed address "zone:net/node.point" in its zone (empty when none was typed: a colon only
// counts before the net's slash and the point's dot) and the rest.
struct ZonedAddress {
  std::string zone;
  std::string netNodePoint;
};
ZonedAddress SplitZone(const std::string& address);
// Sets DestNet, DestNode and ToPoint from an address text "net/node.point" (net and point
// optional: a missing net is BossNet, a missing point 0). A typed zone is passed over; with 4D
// addressing it sets destZone (the own zone without one).
void ParseAddress(State& state, const std::string& address);

// A stored message file (the 190-byte header, its text, a NUL) as a decoded message: the control
// lines stay in the text, where the formats that store them apart take them out. A date that is
// not in a known form becomes 0.
void DecodeStoredMessage(std::string_view bytes, DecodedMessage& message);
// A decoded message as a stored message file: header, control lines first (for netmail INTL,
// FMPT and TOPT made from the addresses), the text ending in a line end, then SEEN-BY,
// PATH and Via lines, and the NUL. Texts longer than their fields are cut there.
std::string EncodeStoredMessage(const DecodedMessage& message, bool netmail);
// Seconds of a stored date "05 May 87  09:05:03" (or " 5 May 87 09:05:03"); 0 when unreadable.
uint32_t StoredDateSeconds(const std::string& date);
