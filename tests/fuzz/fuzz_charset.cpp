// Text of any bytes in any charset: the UTF-8 decoder, the control-line detection and the
// conversions. Decoding always moves on and re-encodes to the bytes it took; an 8-bit text taken
// to UTF-8 and back is the same text, but for what the charset lacks; a cut keeps whole characters.
//
// Input: one byte naming the 8-bit charset (mod 14), one byte of cut length, then the text.
#include "fuzz_charsets.h"
#include "fuzz_support.h"
#include "platform/cp437.h"
#include "util/charset.h"
#include "util/text.h"

namespace {

void CheckDecoding(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t at = 0; at < text.size();) {
    size_t used = 0;
    const char32_t ch = DecodeUtf8(bytes + at, text.size() - at, &used);
    fuzz::Check(used >= 1 && used <= 4 && used <= text.size() - at, "a decoding step of a wrong length");
    if (ch != kReplacementCharacter || used > 1) {
      std::string again;
      AppendUtf8(again, ch);
      fuzz::Check(again == text.substr(at, used), "a decoded character does not encode to its bytes");
    }
    at += used;
  }
}

// What an 8-bit text becomes on its way to UTF-8 and back: unknown bytes '?', CP437 soft returns gone.
std::string RoundTripExpected(const char32_t* glyphs, CharsetId id, const std::string& text) {
  std::string expected;
  for (unsigned char byte : text) {
    if (byte >= 0x80 && HasSoftReturn(id) && byte == kSoftReturn) continue;
    expected.push_back(byte >= 0x80 && glyphs[byte] == kReplacementCharacter ? '?' : static_cast<char>(byte));
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto id = static_cast<CharsetId>(data[0] % kEightBitCharsets);
  const size_t cut = data[1];
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const CharsetTables& tables = fuzz::BuiltCharsetTables();

  CheckDecoding(text);
  const std::string utf8 = ConvertText(tables, id, CharsetId::Utf8, text);
  fuzz::Check(ConvertText(tables, CharsetId::Utf8, id, utf8) == RoundTripExpected(CharsetGlyphs(tables, id), id, text),
              "an 8-bit text did not come back from UTF-8");
  if (HoldsUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
    fuzz::Check(ConvertText(tables, CharsetId::Utf8, id, text).size() < text.size(),
                "UTF-8 grew on its way into 8 bits");

  const std::string piece = CutToCharacters(utf8, cut, CharsetId::Utf8);
  fuzz::Check(piece.size() <= cut && utf8.compare(0, piece.size(), piece) == 0, "a cut that is no prefix");
  fuzz::Check(piece.size() == utf8.size() || (static_cast<uint8_t>(utf8[piece.size()]) & 0xC0) != 0x80,
              "a cut inside a character");
  CharsetOfText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), id);
  return 0;
}
