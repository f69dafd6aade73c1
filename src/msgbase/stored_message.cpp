/*
 * Converts messages between the program's structures and *.MSG file bytes, and reads the addresses
 * and dates that go with them. There are two paths. The current message lives in state.msgbase
 * (its header in current, points and typed address in fields, its text in MessageText) and becomes
 * a file through StoredMessageFile, while DecodeStoredMessage and EncodeStoredMessage work on a
 * DecodedMessage without touching the state. The header fields used here have no room for points,
 * so these travel in ^A lines, which DecodePoints reads and EncodeStoredMessage writes.
 */
#include "msgbase/stored_message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "msgbase/control_lines.h"
#include "msgbase/jam_base.h"
#include "msgbase/stored_header.h"
#include "util/text.h"

size_t MessageTextLength(const MsgbaseState& base) {
  // Without a NUL, find returns end() and the length is that of the whole buffer.
  const std::vector<uint8_t>& text = base.MessageText;
  return static_cast<size_t>(std::find(text.begin(), text.end(), uint8_t{0}) - text.begin());
}

void SetMessageText(MsgbaseState& base, std::string_view bytes) {
  // Without a NUL, find returns npos and everything is kept. The bytes must not be a view of this
  // same MessageText, because vector::assign does not accept iterators into its own vector.
  bytes = bytes.substr(0, bytes.find('\0'));
  base.MessageText.assign(bytes.begin(), bytes.end());
  base.MessageText.push_back(0);
}

// The view points into MessageText, so it must not be used after that buffer changes.
std::string_view MessageTextView(const MsgbaseState& base) {
  return std::string_view(reinterpret_cast<const char*>(base.MessageText.data()), MessageTextLength(base));
}

bool SubjectHoldsFiles(uint16_t attributes) {
  // The mask is 0x8810: bits 4, 11 and 15.
  constexpr uint16_t kFileBits =
      (1u << kAttrFileAttached) | (1u << kAttrFileRequest) | (1u << kAttrUpdateRequest);
  return (attributes & kFileBits) != 0;
}

void BuildHeader(State& state, int16_t origNet, int16_t origNode, const std::string& fromName,
                 int16_t destNet, int16_t destNode, const std::string& toName,
                 const std::string& subject) {
  ShownMessage& m = state.msgbase.current;
  // The new message is built completely before it is assigned, so m.attributes on the right still
  // reads the old value.
  m = ShownMessage{.fromName = fromName.substr(0, kNameWidth),
                   .toName = toName.substr(0, kNameWidth),
                   .subject = subject.substr(0, kSubjectWidth),
                   .dateText = HeaderDateTime(state).substr(0, kDateTimeWidth),
                   .origNet = origNet,
                   .origNode = origNode,
                   .destNet = destNet,
                   .destNode = destNode,
                   .attributes = m.attributes};
  // Taken from the cut text, so it matches what a reader of the stored header will work out.
  m.dateWritten = StoredDateSeconds(m.dateText);
}

std::string StoredMessageFile(const ShownMessage& message, std::string_view text) {
  uint8_t header[kHeaderSize];
  EncodeStoredHeader(message, header);
  std::string bytes(reinterpret_cast<const char*>(header), kHeaderSize);
  bytes.append(text);
  bytes += '\0';
  return bytes;
}

namespace {

// The point number of a kludge line holding tag: what follows the tag and one more character.
void TakePointFrom(const std::string& line, const char* tag, int16_t& point) {
  // In "TOPT 5" the tag is at 0 and the number starts at 0 + 4 + 1 = 5. A line that ends with the
  // tag puts `from` past its end, where substr would throw, hence the size test. A line without
  // the tag leaves the point as it was.
  size_t at = line.find(tag);
  if (at == std::string::npos) return;
  size_t from = at + std::strlen(tag) + 1;
  point = StrToInt(from < line.size() ? line.substr(from) : std::string());
}

}  // namespace

void DecodePoints(State& state) {
  MessageFields& fields = state.msgbase.fields;
  // Cleared first, so a text without point lines gives 0 and not the points of the message before.
  fields.ToPoint = 0;
  fields.FromPoint = 0;
  const char* text = reinterpret_cast<const char*>(state.msgbase.MessageText.data());
  const size_t length = MessageTextLength(state.msgbase);
  // Each ^A line, up to its carriage return and at most 255 characters; found by memchr, not a
  // comparison a byte.
  for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, 1, text + length - at)));) {
    ++at;
    const size_t room = std::min<size_t>(text + length - at, 255);
    const char* end = static_cast<const char*>(std::memchr(at, 13, room));
    const std::string line(at, end ? end : at + room);
    // This lands on the carriage return, on the end of the text or after 255 characters, so the
    // length left for the next memchr cannot go below zero.
    at += line.size();
    TakePointFrom(line, "TOPT", fields.ToPoint);
    TakePointFrom(line, "FMPT", fields.FromPoint);
  }
}

namespace {

// Copy of text from 0-based position `from`, count bytes; an out-of-range part is empty.
std::string Part(const std::string& text, size_t from, long count) {
  // ParseAddress can pass a negative count, and a start at the end of the text when nothing
  // follows the slash.
  if (count <= 0 || from >= text.size()) return std::string();
  return text.substr(from, static_cast<size_t>(count));
}

}  // namespace

ZonedAddress SplitZone(const std::string& address) {
  const size_t colon = address.find(':');
  // In "2:5020/100.3" the colon at 1 comes before the slash, so the zone is "2". In "5020/1:2" it
  // comes after, so the whole text is the rest. With no slash or dot, find_first_of gives npos and
  // the colon counts.
  if (colon == std::string::npos || colon > address.find_first_of("/.")) return ZonedAddress{"", address};
  return ZonedAddress{address.substr(0, colon), address.substr(colon + 1)};
}

void ParseAddress(State& state, const std::string& address) {
  // A zone is not part of a classic address: net and node are what follows it. With 4D
  // addressing it is the addressee's zone.
  const ZonedAddress typed = SplitZone(CutTo(address, 64));
  // Also called with an empty zone, so an address typed without one is handled there too.
  TakeTypedZone(state, typed.zone);
  const std::string& s = typed.netNodePoint;
  MessageFields& fields = state.msgbase.fields;
  size_t slash = s.find('/');
  size_t dot = s.find('.');
  size_t nodeFrom = 0;
  if (slash == std::string::npos) {
    fields.DestNet = state.config.settings.BossNet;
  } else {
    fields.DestNet = StrToInt(s.substr(0, slash));
    nodeFrom = slash + 1;
  }
  if (dot == std::string::npos) {
    // The text's size as count means "to its end", since substr stops there.
    fields.DestNode = StrToInt(Part(s, nodeFrom, static_cast<long>(s.size())));
    fields.ToPoint = 0;
  } else {
    // For "5020/100.3" the dot is at 8 and the node starts at 5, so 3 characters, "100", are
    // taken. The subtraction is signed because a dot before the slash, as in "1.2/3", makes it
    // negative (1 - 4); Part then returns an empty text.
    fields.DestNode = StrToInt(Part(s, nodeFrom, static_cast<long>(dot) - static_cast<long>(nodeFrom)));
    fields.ToPoint = StrToInt(Part(s, dot + 1, static_cast<long>(s.size())));
  }
}

uint32_t StoredDateSeconds(const std::string& date) {
  static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char monthName[4] = {};
  // Five values are enough, so a time without seconds counts as second 0. The month is read as
  // three letters and compared in capitals; a longer name leaves letters where the year is
  // expected and the date becomes 0. For two-digit years, 87 becomes 1987 and 79 becomes 2079.
  if (std::sscanf(date.c_str(), "%d %3s %d %d:%d:%d", &day, monthName, &year, &hour, &minute, &second) < 5) return 0;
  std::string month = monthName;
  UpperCase(month);
  for (int m = 0; m < 12; ++m) {
    if (month != kMonths[m]) continue;
    // Two-digit years: the program's own dates run from 1980 on.
    if (year < 100) year += year < 80 ? 2000 : 1900;
    if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return 0;
    return WallClockSeconds(year, m + 1, day, hour, minute, second);
  }
  return 0;
}

void DecodeStoredMessage(std::string_view bytes, DecodedMessage& message) {
  // The result is reset before the bytes are read, so they must not be a view into this same
  // message.
  message = DecodedMessage{};
  // The zeroed buffer stands in for what a short file lacks: with 100 bytes, the fields after them
  // read as 0 or empty.
  uint8_t header[kHeaderSize] = {};
  std::memcpy(header, bytes.data(), std::min(bytes.size(), size_t{kHeaderSize}));
  message.fromName = HeaderText(header, kHdrFromName, kNameWidth);
  message.toName = HeaderText(header, kHdrToName, kNameWidth);
  message.subject = HeaderText(header, kHdrSubject, kSubjectWidth);
  message.dateWritten = StoredDateSeconds(HeaderText(header, kHdrDateTime, kDateTimeWidth));
  // The cast keeps a count above 32767 from turning negative: stored FF, FF gives 65535.
  message.timesRead = static_cast<uint16_t>(HeaderNumber(header, kHdrTimesRead));
  message.origin.net = HeaderNumber(header, kHdrOrigNet);
  message.origin.node = HeaderNumber(header, kHdrOrigNode);
  message.destination.net = HeaderNumber(header, kHdrDestNet);
  message.destination.node = HeaderNumber(header, kHdrDestNode);
  message.attributes = JamAttributesFromStored(HeaderAttributes(header));
  if (bytes.size() > kHeaderSize) {
    const std::string_view text = bytes.substr(kHeaderSize);
    message.text = std::string(text.substr(0, text.find('\0')));
  }
}

namespace {

// The encoder asks this twice with opposite sense, so a control line with text is written once,
// either before or after the message text.
bool GoesLast(uint16_t id) { return id == kCtlSeenBy || id == kCtlPath || id == kCtlTrace; }

}  // namespace

std::string EncodeStoredMessage(const DecodedMessage& message, bool netmail) {
  uint8_t header[kHeaderSize] = {};
  SetHeaderText(header, kHdrFromName, kNameWidth, message.fromName);
  SetHeaderText(header, kHdrToName, kNameWidth, message.toName);
  SetHeaderText(header, kHdrSubject, kSubjectWidth, message.subject);
  SetHeaderText(header, kHdrDateTime, kDateTimeWidth, WallClockDateText(message.dateWritten));
  // The field is read back as signed 16-bit, so 40000 reads is stored as 32767.
  SetHeaderNumber(header, kHdrTimesRead, static_cast<int16_t>(std::min<uint32_t>(message.timesRead, 32767)));
  SetHeaderNumber(header, kHdrOrigNet, message.origin.net);
  SetHeaderNumber(header, kHdrOrigNode, message.origin.node);
  SetHeaderNumber(header, kHdrDestNet, message.destination.net);
  SetHeaderNumber(header, kHdrDestNode, message.destination.node);
  // A reply number too large for the field leaves it 0, no link, where a plain cast would store a
  // different number.
  if (message.replyTo <= 32767) SetHeaderNumber(header, kHdrReplyTo, static_cast<int16_t>(message.replyTo));
  if (message.reply1st <= 32767) SetHeaderNumber(header, kHdrNextReply, static_cast<int16_t>(message.reply1st));
  SetHeaderAttributes(header, StoredAttributesFromJam(message.attributes));

  std::string bytes(reinterpret_cast<const char*>(header), kHeaderSize);
  const FidoAddress& from = message.origin;
  const FidoAddress& to = message.destination;
  // INTL names the destination first and is left out unless both zones are known. The points are
  // passed as 0 because they have their own lines below.
  if (netmail && from.zone != 0 && to.zone != 0)
    bytes += "\x01INTL " + FidoAddressText({to.zone, to.net, to.node, 0}) + " " +
             FidoAddressText({from.zone, from.net, from.node, 0}) + "\r";
  // Echomail names its points in MSGID and origin line, as the tossers leave it.
  if (netmail && from.point != 0) bytes += "\x01" "FMPT " + std::to_string(from.point) + "\r";
  // T is no hexadecimal digit and may follow \x01 directly; the F of FMPT would be read as part of
  // the escape, so that literal is split.
  if (netmail && to.point != 0) bytes += "\x01TOPT " + std::to_string(to.point) + "\r";
  for (const ControlLine& line : message.controlLines)
    if (!GoesLast(line.id) && !ControlLineText(line).empty()) bytes += ControlLineText(line) + "\r";
  bytes += message.text;
  // Without this line end the first closing control line would run on from the last line of the
  // text.
  if (!message.text.empty() && message.text.back() != '\r' && message.text.back() != '\n') bytes += '\r';
  for (const ControlLine& line : message.controlLines)
    if (GoesLast(line.id) && !ControlLineText(line).empty()) bytes += ControlLineText(line) + "\r";
  // The search starts after the header, which is full of NULs. A NUL inside the text or a control
  // line ends the message there, and what follows it is dropped.
  return bytes.substr(0, bytes.find('\0', kHeaderSize)) + '\0';
}
