/*
 * Writes the control lines of a message being saved and reads addresses and zones back out of a
 * shown one. Nearly all of it turns on FourDAddressing: without it the classic forms are used, or
 * nothing is added. The two halves meet in the state: DecodeZones fills the zones from the text,
 * AddressReply turns them and the MSGID into the reply's destination and replyMsgId, and
 * ControlLines writes these out. They have to run in that order. Message serials are kept in a
 * small file beside the configuration.
 */
#include "msgbase/control_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "config/configuration.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"
#include "util/datetime.h"
#include "util/text.h"
#include "util/version.h"

namespace {

constexpr const char* kTearLineStart = "--- KORVANE ";
constexpr const char* kOriginStart = " * Origin: ";
// Covers the whole line, the start and the address included; EchoTrailer cuts the configured text
// to what is left.
constexpr size_t kOriginLineLength = 79;
// Counted from the byte after the ^A, so the tag takes its share of it.
constexpr size_t kMaxKludgeValue = 255;
constexpr const char* kSerialFile = "KORVANE.SER";

FidoAddress OwnAddress(const State& state) {
  const ConfigSettings& s = state.config.settings;
  return FidoAddress{s.pointZone, s.PointNet, s.PointNode, s.pointNumber};
}

// The end of the stored text: its first NUL, which the text always has.
size_t TextEnd(const uint8_t* text) { return std::strlen(reinterpret_cast<const char*>(text)); }

bool DroppedFromLine(uint8_t byte) { return byte == kLineFeed || byte == kSoftReturn; }

// Whether a line of the stored text (from..to, without its CR) begins with head once its line
// feeds and soft returns are dropped.
bool LineStartsWith(const uint8_t* from, const uint8_t* to, const char* head) {
  // head moves on just when a byte matches, while a dropped byte moves from alone. So a start
  // broken by a soft return in the middle is still recognised.
  for (; *head != 0; ++from) {
    if (from == to) return false;
    if (DroppedFromLine(*from)) continue;
    if (*from != static_cast<uint8_t>(*head++)) return false;
  }
  return true;
}

// A line of the stored text as it reads: line feeds and soft returns dropped.
std::string LineText(const uint8_t* from, const uint8_t* to) {
  std::string line;
  line.reserve(static_cast<size_t>(to - from));
  for (; from != to; ++from)
    if (!DroppedFromLine(*from)) line.push_back(static_cast<char>(*from));
  return line;
}

// A text shorter than head compares unequal, so callers need not check the length.
bool StartsWith(const std::string& text, const char* head) { return text.compare(0, std::strlen(head), head) == 0; }

// The address in the last parentheses of the shown message's origin line (the last such line
// that holds one). Lines end at CR; only an origin line is taken out of the text.
bool OriginLineAddress(const uint8_t* text, FidoAddress& address) {
  bool found = false;
  const uint8_t* const end = text + TextEnd(text);
  for (const uint8_t* from = text;;) {
    const void* cr = std::memchr(from, kCarriageReturn, static_cast<size_t>(end - from));
    const uint8_t* to = cr ? static_cast<const uint8_t*>(cr) : end;
    if (LineStartsWith(from, to, kOriginStart)) {
      const std::string line = LineText(from, to);
      const size_t open = line.rfind('(');
      FidoAddress candidate;
      // The text after the last opening parenthesis is parsed: "Home (north) (1:2/3)" gives
      // "1:2/3)". A later origin line without an address leaves the one found before in place.
      if (open != std::string::npos && ParseFidoAddress(line.substr(open + 1), candidate)) {
        address = candidate;
        found = true;
      }
    }
    if (!cr) return found;
    from = to + 1;
  }
}

// The value goes to the parser whole, with the serial that follows the address.
bool MsgIdAddress(const uint8_t* text, FidoAddress& address) {
  std::string value;
  return KludgeValue(text, "MSGID:", value) && ParseFidoAddress(value, address);
}

// "INTL dz:dnet/dnode oz:onet/onode": false without such a line.
bool IntlAddresses(const uint8_t* text, FidoAddress& dest, FidoAddress& orig) {
  std::string value;
  if (!KludgeValue(text, "INTL", value)) return false;
  // In "2:5/6 1:2/3" the first blank is at 5 and the second address starts at 6. Without a blank
  // the search starts at npos and finds nothing, which gives false. dest may be filled even when
  // the result is false, so look at the result first.
  const size_t second = value.find_first_not_of(' ', value.find(' '));
  return second != std::string::npos && ParseFidoAddress(value, dest) && ParseFidoAddress(value.substr(second), orig);
}

// Days since 1 January 1970. Years are taken to begin in March, which puts the leap day at their
// end. For 1 March 2000 the era is 5 and the day within it 0, so 5 * 146097 - 719468 = 11017.
long long DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  // Division rounds toward zero, so a negative year is shifted first to land in the era below.
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = static_cast<int>(year - era * 400);
  // Months count from March as 0, and the fraction gives the days before a month: for April (153 *
  // 1 + 2) / 5 = 31.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The offset is how far local time is ahead, so it is taken off: 14:00 at offset 120 is 12:00 UTC.
uint32_t UtcSeconds(const ClockReading& now) {
  const long long seconds = DaysFromCivil(now.year, now.month, now.day) * 86400 + now.hour * 3600 +
                            now.minute * 60 + now.second - now.utcOffsetMinutes * 60;
  return static_cast<uint32_t>(seconds);
}

// The separator stays with the directory. A colon counts as one too, so a name with a bare drive
// keeps its drive; a name with no separator gives the serial file's bare name.
std::string SerialFileName(const State& state) {
  const std::string& config = state.config.settings.configurationFile;
  const size_t separator = config.find_last_of("/\\:");
  return (separator == std::string::npos ? std::string() : config.substr(0, separator + 1)) + kSerialFile;
}

// Gives 0 when the file is missing, empty or holds no hex number; NextMsgIdSerial then goes by the
// clock and its own last serial.
uint32_t StoredSerial(State& state) {
  TextReader reader;
  if (OpenTextFile(*state.host, SerialFileName(state), reader) != kFileOk) return 0;
  std::string line;
  uint32_t serial = 0;
  if (ReadTextLine(*state.host, reader, line, 16)) {
    unsigned long value = 0;
    // The width of 8 keeps the number within 32 bits.
    if (std::sscanf(line.c_str(), "%8lx", &value) == 1) serial = static_cast<uint32_t>(value);
  }
  return serial;
}

std::string Hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Hours and minutes come from the magnitude, else both would carry a sign: -210 gives "-0330", and
// 120 gives "0200" without a plus.
std::string TzUtc(int offsetMinutes) {
  const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char text[16];
  std::snprintf(text, sizeof text, "%s%02d%02d", offsetMinutes < 0 ? "-" : "", magnitude / 60 % 100, magnitude % 60);
  return text;
}

// Goes by position alone: reordering the area table changes which control lines a message gets.
bool IsNetmail(const State& state) { return state.msgbase.area.CurrentArea == 0; }

// A SEEN-BY line, a tear line ("---" alone or followed by a blank) or an origin line.
bool IsEchoControlLine(const std::string& line) {
  return StartsWith(line, "SEEN-BY:") || line == "---" || StartsWith(line, "--- ") || StartsWith(line, kOriginStart);
}

}  // namespace

std::string KludgeLine(const std::string& text) {
  return std::string(1, static_cast<char>(kKludgeMark)) + text + kHardLineEnd;
}

// 0 stands for no zone, as in the zones DecodeZones leaves.
int16_t OwnZone(const State& state) { return FourDAddressing(state) ? state.config.settings.pointZone : 0; }

std::string OwnAddressText(const State& state) {
  const ConfigSettings& s = state.config.settings;
  return FidoAddressText(FourDAddressing(state) ? OwnAddress(state) : FidoAddress{0, s.PointNet, s.PointNode, 0});
}

std::string ForwarderText(const State& state) {
  if (!FourDAddressing(state)) return std::string();
  return state.config.settings.UserName + " (" + OwnAddressText(state) + ")";
}

std::string HeaderDateTime(State& state) {
  if (!FourDAddressing(state)) return DateString(state) + " " + TimeString(state);
  // "dd Mon yy" with zeros where the classic form has blanks (day and year).
  std::string date = DateString(state);
  // Places 0 and 7 are the tens of day and year: " 5 Mar  7" becomes "05 Mar 07".
  for (size_t at : {size_t{0}, size_t{7}})
    if (at < date.size() && date[at] == ' ') date[at] = '0';
  return date + "  " + TimeString(state);
}

// A changed or moved message already has its identity, so it gets no new MSGID and no second
// origin line.
bool CreatesNewMessage(const State& state) {
  const ComposeKind kind = state.compose.request.kind;
  return kind != ComposeKind::Change && kind != ComposeKind::Move;
}

std::string ControlLines(State& state) {
  const MessageFields& fields = state.msgbase.fields;
  const bool changing = state.compose.request.kind == ComposeKind::Change;
  std::string lines;
  // Point 0 means no point and writes no line.
  auto pointLine = [&lines](const char* tag, int16_t point) {
    if (point != 0) lines += KludgeLine(std::string(tag) + " " + std::to_string(point));
  };
  if (!FourDAddressing(state) || !CreatesNewMessage(state)) {
    // The classic point lines, which a moved message gets too; a change keeps the text's own.
    if (changing) return lines;
    pointLine("TOPT", fields.ToPoint);
    pointLine("FMPT", fields.FromPoint);
    return lines;
  }
  const FidoAddress own = OwnAddress(state);
  if (IsNetmail(state)) {
    // An unknown zone is taken to be our own, so that INTL does not carry a zone 0 while we have
    // one.
    const int16_t destZone = fields.destZone != 0 ? fields.destZone : own.zone;
    // Points are left at 0 here because TOPT and FMPT carry them.
    lines += KludgeLine("INTL " + FidoAddressText(FidoAddress{destZone, fields.DestNet, fields.DestNode, 0}) + " " +
                        FidoAddressText(FidoAddress{own.zone, own.net, own.node, 0}));
    pointLine("TOPT", fields.ToPoint);
    pointLine("FMPT", own.point);
  }
  // Taking a serial also writes the serial file, so build these lines once for a message.
  lines += KludgeLine("MSGID: " + FidoAddressText(own) + " " + Hex8(NextMsgIdSerial(state)));
  if (!state.compose.replyMsgId.empty()) lines += KludgeLine("REPLY: " + state.compose.replyMsgId);
  lines += KludgeLine("TZUTC: " + TzUtc(HostClock(*state.host).utcOffsetMinutes));
  return lines;
}

std::string EchoTrailer(const State& state) {
  if (!FourDAddressing(state) || IsNetmail(state) || !CreatesNewMessage(state)) return std::string();
  const std::string address = " (" + FidoAddressText(OwnAddress(state)) + ")";
  // For " (1:2/3.4)" this is 79 - 11 - 10 = 58 characters. The subtraction is unsigned: start and
  // address together must not exceed the line length.
  const size_t room = kOriginLineLength - std::strlen(kOriginStart) - address.size();
  return kTearLineStart + std::string(kVersionNumber) + kHardLineEnd + kOriginStart +
         CutTo(state.config.settings.originText, room) + address + kHardLineEnd;
}

uint32_t NextMsgIdSerial(State& state) {
  uint32_t last = StoredSerial(state);
  // The session's own last serial counts too, so serials keep rising when the file could not be
  // written.
  if (state.compose.lastMsgIdSerial > last) last = state.compose.lastMsgIdSerial;
  const uint32_t now = UtcSeconds(HostClock(*state.host));
  // The clock serves while it is ahead. A second message within the same second, or a clock set
  // back, gets last + 1.
  const uint32_t serial = now > last ? now : last + 1;
  state.compose.lastMsgIdSerial = serial;
  const std::string line = Hex8(serial) + kHardLineEnd;
  ReplaceFileAtomically(*state.host, SerialFileName(state), line.data(), line.size());  // a failure costs nothing
  return serial;
}

// The first line that begins with tag wins, and value is left alone when none does. The tag is
// compared as a plain prefix, case included, so a colon belonging to it must be passed along.
bool KludgeValue(const uint8_t* text, const char* tag, std::string& value) {
  const std::string_view wanted(tag);
  const size_t end = TextEnd(text);
  for (size_t p = 0; p < end;) {
    // The next ^A, unless the text ends before it.
    const void* mark = std::memchr(text + p, 1, end - p);
    if (!mark) return false;
    // Its line: up to a CR or NUL, at most kMaxKludgeValue bytes; the byte that ended it is passed over.
    const size_t start = static_cast<size_t>(static_cast<const uint8_t*>(mark) - text) + 1;
    size_t stop = start;
    const size_t limit = std::min(end, start + kMaxKludgeValue);
    while (stop < limit && text[stop] != 0 && text[stop] != kCarriageReturn) ++stop;
    p = stop + 1;
    const std::string_view line(reinterpret_cast<const char*>(text) + start, stop - start);
    if (line.substr(0, wanted.size()) != wanted) continue;
    const size_t from = line.find_first_not_of(' ', wanted.size());
    value = from == std::string_view::npos ? std::string() : std::string(line.substr(from));
    // For an empty value the search gives npos, and npos + 1 is 0, so the erase is valid there
    // too.
    value.erase(value.find_last_not_of(' ') + 1);
    return true;
  }
  return false;
}

void DecodeZones(State& state) {
  MessageFields& fields = state.msgbase.fields;
  // Cleared before the check, so that zones of the message shown before do not linger.
  fields.origZone = fields.destZone = 0;
  if (!FourDAddressing(state)) return;
  const uint8_t* text = state.msgbase.MessageText.data();
  FidoAddress dest, orig;
  if (IntlAddresses(text, dest, orig)) {
    fields.destZone = dest.zone;
    fields.origZone = orig.zone;
  } else if (MsgIdAddress(text, orig)) {
    fields.origZone = orig.zone;
  }
}

std::string EchoSenderAddress(const State& state) {
  if (!FourDAddressing(state)) return std::string();
  const uint8_t* text = state.msgbase.MessageText.data();
  FidoAddress sender;
  // The origin line goes before the MSGID, which is read when no origin line holds an address.
  if (!OriginLineAddress(text, sender) && !MsgIdAddress(text, sender)) return std::string();
  return " On " + FidoAddressText(sender);
}

void TakeTypedZone(State& state, const std::string& zone) {
  if (!FourDAddressing(state)) return;
  // A zone of 0 or below falls back to our own.
  const int16_t typed = StrToInt(zone);
  state.msgbase.fields.destZone = typed > 0 ? typed : OwnZone(state);
}

void AddressReply(State& state) {
  // Cleared first, so a message without a MSGID does not get the REPLY line of an earlier reply.
  state.compose.replyMsgId.clear();
  if (!FourDAddressing(state)) return;
  MessageFields& fields = state.msgbase.fields;
  // ShowHeader took the sender's zone from the INTL line, else the MSGID (DecodeZones); the
  // point of a MSGID goes before that of the FMPT line, already in ToPoint.
  fields.destZone = fields.origZone != 0 ? fields.origZone : OwnZone(state);
  std::string msgId;
  FidoAddress sender;
  if (KludgeValue(state.msgbase.MessageText.data(), "MSGID:", msgId)) {
    // Kept even when its address does not parse, since the REPLY line repeats the text as it
    // stands.
    state.compose.replyMsgId = msgId;
    if (ParseFidoAddress(msgId, sender)) fields.ToPoint = sender.point;
  }
  fields.Subject = ReplySubject(fields.Subject);
}

// A subject that begins with "re:" in any case stays as it is, so replies to replies do not pile
// up prefixes. A new prefix can push the end of a long subject past the field, where it is cut.
std::string ReplySubject(const std::string& subject) {
  std::string head = subject.substr(0, 3);
  UpperCase(head);
  return head == "RE:" ? subject : CutTo("Re: " + subject, kSubjectWidth);
}

// Without 4D addressing such lines are quoted like other text.
bool LeftOutOfQuote(const State& state, const std::string& line) {
  return FourDAddressing(state) && IsEchoControlLine(line);
}
