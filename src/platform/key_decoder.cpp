#include "platform/key_decoder.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/key_names.h"
#include "platform/keys.h"

namespace {

// xterm, VT220, rxvt, the Linux console and tmux, in normal and application cursor mode.
// The Ctrl-punctuation bytes carry the scan code of the key that types the punctuation.
constexpr KeySequence kSequences[] = {
    {"\b", {kBackspace, kScanBackspace}}, {"\177", {kBackspace, kScanBackspace}},
    {"\r", {kEnter, kScanEnter}},  // Enter; LF is Ctrl-J
    {"\t", {kTab, kScanTab}},
    {"\034", {Ctrl('\\'), 0x2B}}, {"\035", {Ctrl(']'), 0x1B}},
    {"\036", {Ctrl('^'), 0x07}}, {"\037", {Ctrl('_'), 0x0C}},
    {"\033[A", {0, kScanUp}}, {"\033OA", {0, kScanUp}},
    {"\033[B", {0, kScanDown}}, {"\033OB", {0, kScanDown}},
    {"\033[C", {0, kScanRight}}, {"\033OC", {0, kScanRight}},
    {"\033[D", {0, kScanLeft}}, {"\033OD", {0, kScanLeft}},
    {"\033[H", {0, kScanHome}}, {"\033OH", {0, kScanHome}}, {"\033[1~", {0, kScanHome}}, {"\033[7~", {0, kScanHome}},
    {"\033[F", {0, kScanEnd}}, {"\033OF", {0, kScanEnd}}, {"\033[4~", {0, kScanEnd}}, {"\033[8~", {0, kScanEnd}},
    {"\033[5~", {0, kScanPgUp}}, {"\033[6~", {0, kScanPgDn}},
    {"\033[2~", {0, kScanIns}}, {"\033[3~", {0, kScanDel}},
    {"\033[1;5D", {0, kScanCtrlLeft}}, {"\033[5D", {0, kScanCtrlLeft}}, {"\033Od", {0, kScanCtrlLeft}},
    {"\033[1;5C", {0, kScanCtrlRight}}, {"\033[5C", {0, kScanCtrlRight}}, {"\033Oc", {0, kScanCtrlRight}},
    {"\033[1;5H", {0, kScanCtrlHome}}, {"\033[7^", {0, kScanCtrlHome}},
    {"\033[1;5F", {0, kScanCtrlEnd}}, {"\033[8^", {0, kScanCtrlEnd}},
    {"\033[200~", {0, kScanPasteBegin}}, {"\033[201~", {0, kScanPasteEnd}},  // bracketed paste
    {"\033OP", {0, kScanF1}}, {"\033[11~", {0, kScanF1}}, {"\033[[A", {0, kScanF1}},
    {"\033OQ", {0, kScanF2}}, {"\033[12~", {0, kScanF2}}, {"\033[[B", {0, kScanF2}},
    {"\033OR", {0, kScanF3}}, {"\033[13~", {0, kScanF3}}, {"\033[[C", {0, kScanF3}},
    {"\033OS", {0, kScanF4}}, {"\033[14~", {0, kScanF4}}, {"\033[[D", {0, kScanF4}},
    {"\033[15~", {0, kScanF5}}, {"\033[[E", {0, kScanF5}},
    {"\033[17~", {0, kScanF6}}, {"\033[18~", {0, kScanF7}}, {"\033[19~", {0, kScanF8}},
    {"\033[20~", {0, kScanF9}}, {"\033[21~", {0, kScanF10}},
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
  *out = {kEsc, kScanEsc};
  return Consumed(1);
}

DecodeResult DecodeUtf8(const uint8_t* bytes, size_t length, KeyStroke* out, const char32_t* typingGlyphs) {
  const Utf8Step step = StepUtf8(bytes, length);
  if (step.status == Utf8Step::NeedMore) return NeedMore();
  if (step.status == Utf8Step::Invalid) return NoMatch(step.length);
  const char32_t codePoint = step.codePoint;
  const size_t need = step.length;
  // Only the upper half: a typed arrow glyph must not arrive as the control byte that shows it.
  if (typingGlyphs != nullptr) {
    const int typed = UpperByteOf(typingGlyphs, codePoint);
    if (typed < 0) return {DecodeStatus::NoMatch, need, true};
    *out = {static_cast<uint8_t>(typed), 0};
    return Consumed(need);
  }
  int byte = Cp437ByteOf(codePoint);
  if (byte < 128) return NoMatch(need);
  *out = {static_cast<uint8_t>(byte), 0};
  return Consumed(need);
}

}  // namespace

std::span<const KeySequence> KeySequenceTable() { return kSequences; }

DecodeResult DecodeKey(const uint8_t* bytes, size_t length, KeyStroke* out, const char32_t* typingGlyphs) {
  if (length == 0) return NeedMore();
  DecodeResult result;
  if (MatchTable(bytes, length, out, &result)) return result;
  uint8_t first = bytes[0];
  if (first == kEsc) return DecodeEscape(bytes, length, out);
  if (IsCtrlLetter(first)) {
    *out = {first, ScanCodeOfChar(static_cast<uint8_t>('a' + first - 1))};
    return Consumed(1);
  }
  if (IsPrintableAscii(first)) {
    *out = {first, ScanCodeOfChar(first)};
    return Consumed(1);
  }
  if (first >= 0x80) return DecodeUtf8(bytes, length, out, typingGlyphs);
  return NoMatch(1);  // NUL
}

DecodeResult DecodePastedKey(const uint8_t* bytes, size_t length, bool timedOut, KeyStroke* out,
                             const char32_t* typingGlyphs) {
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
  if (first == kEnter) {  // CR LF, CR and LF are each one line end
    if (length == 1 && !timedOut) return NeedMore();
    *out = {kEnter, kScanEnter};
    return Consumed(length > 1 && bytes[1] == kLineFeed ? 2 : 1);
  }
  if (first == kLineFeed) {
    *out = {kEnter, kScanEnter};
    return Consumed(1);
  }
  if (first == kTab) {
    *out = {kTab, kScanTab};
    return Consumed(1);
  }
  if (IsPrintableAscii(first)) {
    *out = {first, ScanCodeOfChar(first)};
    return Consumed(1);
  }
  if (first >= 0x80) {
    DecodeResult result = DecodeUtf8(bytes, length, out, typingGlyphs);
    return result.status == DecodeStatus::NeedMore && timedOut ? NoMatch(length) : result;
  }
  return NoMatch(1);  // other control bytes of a paste are no keys
}

DecodeResult DecodeAfterTimeout(const uint8_t* bytes, size_t length, KeyStroke* out,
                                const char32_t* typingGlyphs) {
  DecodeResult result = DecodeKey(bytes, length, out, typingGlyphs);
  if (result.status != DecodeStatus::NeedMore || length == 0) return result;
  if (bytes[0] == kEsc && length == 1) {
    *out = {kEsc, kScanEsc};
    return Consumed(1);
  }
  if (bytes[0] == kEsc && IsLetter(bytes[1])) {  // ESC O alone: Alt-O, not a cut-off SS3
    *out = {0, ScanCodeOfChar(bytes[1])};
    return Consumed(2);
  }
  return NoMatch(length);
}
