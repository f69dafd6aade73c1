#include "platform/key_decoder.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/key_names.h"

namespace {

constexpr uint8_t kEsc = 0x1B;

// xterm, VT220, rxvt, the Linux console and tmux, in normal and application cursor mode.
constexpr KeySequence kSequences[] = {
    {"\b", {8, 0x0E}},     {"\177", {8, 0x0E}},   // Backspace
    {"\r", {13, 0x1C}},  // Enter; LF is Ctrl-J
    {"\t", {9, 0x0F}},
    {"\034", {28, 0x2B}},  {"\035", {29, 0x1B}},  // Ctrl-\  Ctrl-]
    {"\036", {30, 0x07}},  {"\037", {31, 0x0C}},  // Ctrl-^  Ctrl-_
    {"\033[A", {0, 0x48}}, {"\033OA", {0, 0x48}},  // Up
    {"\033[B", {0, 0x50}}, {"\033OB", {0, 0x50}},  // Down
    {"\033[C", {0, 0x4D}}, {"\033OC", {0, 0x4D}},  // Right
    {"\033[D", {0, 0x4B}}, {"\033OD", {0, 0x4B}},  // Left
    {"\033[H", {0, 0x47}}, {"\033OH", {0, 0x47}}, {"\033[1~", {0, 0x47}}, {"\033[7~", {0, 0x47}},  // Home
    {"\033[F", {0, 0x4F}}, {"\033OF", {0, 0x4F}}, {"\033[4~", {0, 0x4F}}, {"\033[8~", {0, 0x4F}},  // End
    {"\033[5~", {0, 0x49}}, {"\033[6~", {0, 0x51}},  // PgUp PgDn
    {"\033[2~", {0, 0x52}}, {"\033[3~", {0, 0x53}},  // Ins Delete
    {"\033[1;5D", {0, 0x73}}, {"\033[5D", {0, 0x73}}, {"\033Od", {0, 0x73}},  // Ctrl-Left
    {"\033[1;5C", {0, 0x74}}, {"\033[5C", {0, 0x74}}, {"\033Oc", {0, 0x74}},  // Ctrl-Right
    {"\033[1;5H", {0, 0x77}}, {"\033[7^", {0, 0x77}},                          // Ctrl-Home
    {"\033[1;5F", {0, 0x75}}, {"\033[8^", {0, 0x75}},                          // Ctrl-End
    {"\033[200~", {0, kScanPasteBegin}}, {"\033[201~", {0, kScanPasteEnd}},   // bracketed paste
    {"\033OP", {0, 0x3B}}, {"\033[11~", {0, 0x3B}}, {"\033[[A", {0, 0x3B}},  // F1
    {"\033OQ", {0, 0x3C}}, {"\033[12~", {0, 0x3C}}, {"\033[[B", {0, 0x3C}},  // F2
    {"\033OR", {0, 0x3D}}, {"\033[13~", {0, 0x3D}}, {"\033[[C", {0, 0x3D}},  // F3
    {"\033OS", {0, 0x3E}}, {"\033[14~", {0, 0x3E}}, {"\033[[D", {0, 0x3E}},  // F4
    {"\033[15~", {0, 0x3F}}, {"\033[[E", {0, 0x3F}},                          // F5
    {"\033[17~", {0, 0x40}}, {"\033[18~", {0, 0x41}}, {"\033[19~", {0, 0x42}},  // F6 F7 F8
    {"\033[20~", {0, 0x43}}, {"\033[21~", {0, 0x44}},                           // F9 F10
};

// Longer than any sequence a terminal sends for a key; a longer run is garbage.
constexpr size_t kMaxSequence = 32;

DecodeResult Consumed(size_t length) { return {DecodeStatus::Consumed, length}; }
DecodeResult NoMatch(size_t length) { return {DecodeStatus::NoMatch, length}; }
DecodeResult NeedMore() { return {DecodeStatus::NeedMore, 0}; }

bool IsLetter(uint8_t byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

// Table rows: a full match wins; being a prefix of some row means wait.
bool MatchTable(const uint8_t* bytes, size_t length, KeyStroke* out, DecodeResult* result) {
  bool prefix = false;
  for (const KeySequence& row : kSequences) {
    size_t rowLength = std::strlen(row.bytes);
    size_t common = length < rowLength ? length : rowLength;
    if (std::memcmp(bytes, row.bytes, common) != 0) continue;
    if (length >= rowLength) {
      *out = row.key;
      *result = Consumed(rowLength);
      return true;
    }
    prefix = true;
  }
  if (prefix) *result = NeedMore();
  return prefix;
}

// An escape sequence the table does not know is skipped whole, so that its tail is not typed.
DecodeResult SkipUnknownEscape(const uint8_t* bytes, size_t length) {
  if (bytes[1] == 'O') return length >= 3 ? NoMatch(3) : NeedMore();
  // CSI: parameter bytes, intermediate bytes, one final byte; the Linux console adds "[x".
  if (length >= 3 && bytes[2] == '[') return length >= 4 ? NoMatch(4) : NeedMore();
  for (size_t i = 2; i < length; ++i) {
    uint8_t byte = bytes[i];
    if (byte >= 0x40 && byte <= 0x7E) return NoMatch(i + 1);
    if (byte < 0x20 || byte > 0x3F || i + 1 >= kMaxSequence) return NoMatch(i);
  }
  return NeedMore();
}

DecodeResult DecodeEscape(const uint8_t* bytes, size_t length, KeyStroke* out) {
  if (length == 1) return NeedMore();
  uint8_t next = bytes[1];
  if (next == '[' || next == 'O') return SkipUnknownEscape(bytes, length);
  if (IsLetter(next)) {
    *out = {0, ScanCodeOfChar(next)};
    return Consumed(2);
  }
  // Esc followed by some other key: the Esc stands alone and the rest is decoded afresh.
  *out = {27, 0x01};
  return Consumed(1);
}

DecodeResult DecodeUtf8(const uint8_t* bytes, size_t length, KeyStroke* out) {
  uint8_t lead = bytes[0];
  size_t need;
  char32_t codePoint;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4, codePoint = lead & 0x07;
  } else {
    return NoMatch(1);  // a stray continuation byte or an invalid lead byte
  }
  for (size_t i = 1; i < need; ++i) {
    if (i >= length) return NeedMore();
    if ((bytes[i] & 0xC0) != 0x80) return NoMatch(i);
    codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
  }
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[need] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return NoMatch(need);
  // Only the upper half: a typed arrow glyph must not arrive as the control byte that shows it.
  int byte = Cp437ByteOf(codePoint);
  if (byte < 128) return NoMatch(need);
  *out = {static_cast<uint8_t>(byte), 0};
  return Consumed(need);
}

}  // namespace

std::span<const KeySequence> KeySequenceTable() { return kSequences; }

DecodeResult DecodeKey(const uint8_t* bytes, size_t length, KeyStroke* out) {
  if (length == 0) return NeedMore();
  DecodeResult result;
  if (MatchTable(bytes, length, out, &result)) return result;
  uint8_t first = bytes[0];
  if (first == kEsc) return DecodeEscape(bytes, length, out);
  if (first >= 1 && first <= 26) {
    *out = {first, ScanCodeOfChar(static_cast<uint8_t>('a' + first - 1))};
    return Consumed(1);
  }
  if (first >= 0x20 && first < 0x7F) {
    *out = {first, ScanCodeOfChar(first)};
    return Consumed(1);
  }
  if (first >= 0x80) return DecodeUtf8(bytes, length, out);
  return NoMatch(1);  // NUL
}

DecodeResult DecodePastedKey(const uint8_t* bytes, size_t length, bool timedOut, KeyStroke* out) {
  if (length == 0) return NeedMore();
  static constexpr char kEnd[] = "\033[201~";
  constexpr size_t kEndLength = sizeof kEnd - 1;
  const size_t common = length < kEndLength ? length : kEndLength;
  if (std::memcmp(bytes, kEnd, common) == 0) {
    if (length >= kEndLength) {
      *out = {0, kScanPasteEnd};
      return Consumed(kEndLength);
    }
    return timedOut ? NoMatch(length) : NeedMore();
  }
  const uint8_t first = bytes[0];
  if (first == '\r') {  // CR LF, CR and LF are each one line end
    if (length == 1 && !timedOut) return NeedMore();
    *out = {13, 0x1C};
    return Consumed(length > 1 && bytes[1] == '\n' ? 2 : 1);
  }
  if (first == '\n') {
    *out = {13, 0x1C};
    return Consumed(1);
  }
  if (first == '\t') {
    *out = {9, 0x0F};
    return Consumed(1);
  }
  if (first >= 0x20 && first < 0x7F) {
    *out = {first, ScanCodeOfChar(first)};
    return Consumed(1);
  }
  if (first >= 0x80) {
    DecodeResult result = DecodeUtf8(bytes, length, out);
    return result.status == DecodeStatus::NeedMore && timedOut ? NoMatch(length) : result;
  }
  return NoMatch(1);  // other control bytes of a paste are no keys
}

DecodeResult DecodeAfterTimeout(const uint8_t* bytes, size_t length, KeyStroke* out) {
  DecodeResult result = DecodeKey(bytes, length, out);
  if (result.status != DecodeStatus::NeedMore || length == 0) return result;
  if (bytes[0] == kEsc && length == 1) {
    *out = {27, 0x01};
    return Consumed(1);
  }
  if (bytes[0] == kEsc && IsLetter(bytes[1])) {  // ESC O alone: Alt-O, not a cut-off SS3
    *out = {0, ScanCodeOfChar(bytes[1])};
    return Consumed(2);
  }
  return NoMatch(length);
}
