/*
 * Turns bytes of the 8-bit charsets and UTF-8 into code points for the screen, and converts text
 * from one charset to another. BuildCharsetTables fills one 256-entry table per 8-bit charset
 * through iconv; until it has succeeded, CharsetGlyphs hands out the classic PC glyphs whatever
 * charset is asked for. Text that names its own charset in a control line is recognised by
 * CharsetOfText, with a caller's fallback otherwise. The functions at the end choose charsets from
 * the settings and feed them to ConvertText; with the full display off they settle on CP437.
 */
#include "util/charset.h"

#include <iconv.h>

#include <cstring>
#include <iterator>

#include "platform/cp437.h"
#include "util/text.h"

namespace {

struct CharsetName {
  const char* name;
  CharsetId id;
};

// What a configuration line or a control line may call a charset; the first name of each is the
// one the CHRS line writes.
constexpr CharsetName kNames[] = {
    {"CP437", CharsetId::Cp437},       {"IBMPC", CharsetId::Cp437},      {"CP850", CharsetId::Cp850},
    {"CP852", CharsetId::Cp852},       {"CP866", CharsetId::Cp866},      {"+7_FIDO", CharsetId::Cp866},
    {"RUFIDO", CharsetId::Cp866},      {"CP1250", CharsetId::Cp1250},    {"CP1251", CharsetId::Cp1251},
    {"CP1252", CharsetId::Cp1252},     {"KOI8-R", CharsetId::Koi8R},     {"KOI8-U", CharsetId::Koi8U},
    {"LATIN-1", CharsetId::Latin1},    {"ISO-8859-1", CharsetId::Latin1}, {"LATIN-2", CharsetId::Latin2},
    {"ISO-8859-2", CharsetId::Latin2}, {"LATIN-5", CharsetId::Latin5},   {"ISO-8859-9", CharsetId::Latin5},
    {"LATIN-9", CharsetId::Latin9},    {"ISO-8859-15", CharsetId::Latin9}, {"ASCII", CharsetId::Ascii},
    {"UTF-8", CharsetId::Utf8},
};

// The C library converter's name of each 8-bit charset, indexed by CharsetId.
struct ConverterName {
  CharsetId id;
  const char* name;
};
constexpr ConverterName kConverterNames[] = {
    {CharsetId::Cp437, "CP437"},        {CharsetId::Cp850, "CP850"},        {CharsetId::Cp852, "CP852"},
    {CharsetId::Cp866, "CP866"},        {CharsetId::Cp1250, "CP1250"},      {CharsetId::Cp1251, "CP1251"},
    {CharsetId::Cp1252, "CP1252"},      {CharsetId::Koi8R, "KOI8-R"},       {CharsetId::Koi8U, "KOI8-U"},
    {CharsetId::Latin1, "ISO-8859-1"},  {CharsetId::Latin2, "ISO-8859-2"},  {CharsetId::Latin5, "ISO-8859-9"},
    {CharsetId::Latin9, "ISO-8859-15"}, {CharsetId::Ascii, "ASCII"},
};
constexpr bool ConverterNamesFollowIds() {
  for (int i = 0; i < kEightBitCharsets; ++i)
    if (static_cast<int>(kConverterNames[i].id) != i) return false;
  return true;
}
// Guarantees one entry for each 8-bit id, in id order, so BuildCharsetTables, which walks this
// list, leaves no charset's table unfilled. A new 8-bit charset without its converter name stops
// the build here.
static_assert(std::size(kConverterNames) == kEightBitCharsets && ConverterNamesFollowIds());

// A byte as the classic display shows it: 0 a blank cell, every other byte its PC glyph.
char32_t ClassicGlyph(int byte) { return byte == 0 ? 0 : Cp437Glyph(static_cast<uint8_t>(byte)); }

// The lower half is the same in every 8-bit charset: ASCII, and the PC glyphs for 1..31 and 127.
void FillCommonBytes(char32_t* glyph) {
  for (int byte = 0; byte < 128; ++byte) glyph[byte] = ClassicGlyph(byte);
  // ConvertUpperHalf overwrites only the bytes it can convert, so this preset is what the
  // remaining ones show.
  for (int byte = 128; byte < 256; ++byte) glyph[byte] = kReplacementCharacter;
}

// The classic display's table: constant data, made once as the program loads.
const struct ClassicTable {
  // Filled by a constructor before main runs, so it does not depend on BuildCharsetTables or on
  // iconv.
  char32_t glyph[256];
  ClassicTable() {
    for (int byte = 0; byte < 256; ++byte) glyph[byte] = ClassicGlyph(byte);
  }
} kClassicGlyphs;

}  // namespace

// A control character (C1) or a byte the converter does not know shows as the replacement
// character: neither may reach the terminal.
bool ConvertUpperHalf(char32_t* glyph, const char* converterName) {
  // iconv_open takes the target first. Naming the byte order keeps iconv from putting a byte order
  // mark in front of the output, which would break the four-byte check below.
  iconv_t cd = iconv_open("UTF-32LE", converterName);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  for (int byte = 128; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    // Room for two code points: a byte that converts to more than one is then seen by its output
    // length and refused, as a cell table holds one per byte.
    unsigned char out[8];
    char* inAt = &in;
    char* outAt = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    size_t done = iconv(cd, &inAt, &inLeft, &outAt, &outLeft);
    // Puts the converter back in its initial state, so that a byte that failed cannot affect the
    // next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (done == static_cast<size_t>(-1) || sizeof out - outLeft != 4) continue;
    // Assembled by hand, so the host's byte order does not matter. Byte 0x80 of CP866 comes out as
    // 10 04 00 00, giving 0x10 | 0x04 << 8 = U+0410. The cast keeps the top byte from being
    // shifted into an int's sign bit.
    char32_t ch = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
    if (ch >= 0x20 && (ch < 0x7F || ch > 0x9F)) glyph[byte] = ch;
  }
  iconv_close(cd);
  return true;
}

namespace {

// East Asian wide and fullwidth characters and the emoji a terminal draws in two cells.
struct Range {
  char32_t first, last;
};
// Must stay in ascending order without overlaps: IsWide gives up at the first range that begins
// above the character.
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1AFF0, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F2FF},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// The charset a control line's value names: "CHRS: CP866 2", "CHARSET: LATIN-1", "CODEPAGE: 866".
struct KludgeTag {
  const char* tag;
  bool number;
};
// The order is the precedence: CharsetOfText prefers a CHRS line to a CHARSET line, and either to
// a CODEPAGE line, wherever they stand in the text.
constexpr KludgeTag kCharsetTags[] = {{"CHRS:", false}, {"CHARSET:", false}, {"CODEPAGE:", true}};

// The tag's rank in kCharsetTags (lower wins) when the line at text names a known charset.
int CharsetOfLine(const uint8_t* line, size_t length, CharsetId* id) {
  for (int rank = 0; rank < static_cast<int>(std::size(kCharsetTags)); ++rank) {
    const KludgeTag& tag = kCharsetTags[rank];
    const size_t tagLength = std::strlen(tag.tag);
    // line[0] is the control mark, so the tag is compared from line + 1 and the line must be one
    // byte longer than the tag.
    if (length < tagLength + 1 || std::memcmp(line + 1, tag.tag, tagLength) != 0) continue;
    size_t at = tagLength + 1;
    while (at < length && line[at] == ' ') ++at;
    // The name ends at the first blank or control character, so "CHRS: CP866 2" yields "CP866" and
    // the level is left out.
    std::string name;
    while (at < length && line[at] > ' ') name.push_back(static_cast<char>(line[at++]));
    // The value is a bare number here: "CODEPAGE: 866" is looked up as "CP866".
    if (tag.number) name = "CP" + name;
    return FindCharset(name, true, id) ? rank : -1;
  }
  return -1;
}

}  // namespace

// Compares an upper-cased copy, so names in kNames must be written in capitals. When nothing
// matches, or UTF-8 is named but not allowed, *id is left as it was.
bool FindCharset(const std::string& name, bool utf8Allowed, CharsetId* id) {
  std::string upper = name;
  UpperCase(upper);
  for (const CharsetName& entry : kNames) {
    if (upper != entry.name || (entry.id == CharsetId::Utf8 && !utf8Allowed)) continue;
    *id = entry.id;
    return true;
  }
  return false;
}

std::string KnownCharsetNames(bool utf8Allowed) {
  std::string names;
  for (const CharsetName& entry : kNames) {
    if (entry.id == CharsetId::Utf8 && !utf8Allowed) continue;
    names += (names.empty() ? "" : ", ") + std::string(entry.name);
  }
  return names;
}

// The first entry with the id wins, so the order within kNames matters: Cp866 gives "CP866", not
// "+7_FIDO".
const char* CharsetLabel(CharsetId id) {
  for (const CharsetName& entry : kNames)
    if (entry.id == id) return entry.name;
  return "CP437";
}

// Level 1 is the 7-bit set, 2 the 8-bit ones, 4 UTF-8.
int CharsetLevel(CharsetId id) {
  if (id == CharsetId::Utf8) return 4;
  return id == CharsetId::Ascii ? 1 : 2;
}

// In CP437 text the byte kSoftReturn is no character: BuildCharsetTables leaves it out of the
// typed table, and ConvertText drops it from the source and never produces it. In the other
// charsets it converts like any other byte.
bool HasSoftReturn(CharsetId id) { return id == CharsetId::Cp437; }

// Stops at the first charset iconv does not know, names it in *missing unless that is null, and
// leaves tables.built unchanged. On tables not built before, CharsetGlyphs therefore goes on using
// the classic glyphs.
bool BuildCharsetTables(CharsetTables& tables, CharsetId local, CharsetId* missing) {
  for (const ConverterName& converter : kConverterNames) {
    char32_t* glyph = tables.glyph[static_cast<int>(converter.id)];
    FillCommonBytes(glyph);
    if (!ConvertUpperHalf(glyph, converter.name)) {
      if (missing != nullptr) *missing = converter.id;
      return false;
    }
  }
  tables.built = true;
  // 0 means the byte has no entry. The lower half keeps it, and so does the whole table when the
  // local charset is UTF-8, where a single upper byte is not a character.
  for (int byte = 0; byte < 256; ++byte) tables.typed[byte] = 0;
  if (local == CharsetId::Utf8) return true;
  const char32_t* glyphs = tables.glyph[static_cast<int>(local)];
  for (int byte = 128; byte < 256; ++byte) {
    const bool softReturn = HasSoftReturn(local) && byte == kSoftReturn;
    if (glyphs[byte] != kReplacementCharacter && !softReturn) tables.typed[byte] = glyphs[byte];
  }
  return true;
}

const char32_t* CharsetGlyphs(const CharsetTables& tables, CharsetId id) {
  // UTF-8 has no table of its own, so it must be caught before its id is used as an index.
  if (!tables.built || id == CharsetId::Utf8) return kClassicGlyphs.glyph;
  return tables.glyph[static_cast<int>(id)];
}

// A sequence that does not decode uses up one byte, so loops that advance by *used move on and try
// again at the next byte.
char32_t DecodeUtf8(const uint8_t* bytes, size_t length, size_t* used) {
  const Utf8Step step = StepUtf8(bytes, length);
  *used = step.status == Utf8Step::Done ? step.length : 1;
  return step.status == Utf8Step::Done ? step.codePoint : kReplacementCharacter;
}

bool HoldsUtf8(const uint8_t* bytes, size_t length) {
  bool beyondAscii = false;
  for (size_t at = 0; at < length;) {
    if (bytes[at] < 0x80) {
      ++at;
      continue;
    }
    size_t used;
    // A correctly encoded U+FFFD takes three bytes, so only the length of 1 tells a decoding
    // failure from that character in the text.
    if (DecodeUtf8(bytes + at, length - at, &used) == kReplacementCharacter && used == 1) return false;
    beyondAscii = true;
    at += used;
  }
  // Plain ASCII gives false: it is valid UTF-8 but no evidence of it.
  return beyondAscii;
}

bool IsWide(char32_t ch) {
  if (ch < 0x1100) return false;
  for (const Range& range : kWideRanges) {
    if (ch < range.first) return false;
    if (ch <= range.last) return true;
  }
  return false;
}

// Needs at < length; moves at past the character returned.
char32_t NextCharacter(const CharsetTables& tables, CharsetId id, const uint8_t* bytes, size_t length,
                       size_t& at) {
  const uint8_t byte = bytes[at];
  if (id != CharsetId::Utf8 || byte < 0x80) {
    ++at;
    return CharsetGlyphs(tables, id == CharsetId::Utf8 ? CharsetId::Cp437 : id)[byte];
  }
  size_t used;
  char32_t ch = DecodeUtf8(bytes + at, length - at, &used);
  at += used;
  if (ch <= 0x9F) return kReplacementCharacter;  // a C1 control
  return CellCharacter(ch);
}

// Only a mark at the start of the text or just after a line end counts, and a line naming an
// unknown charset is passed over. Of lines with equal rank the first one wins. With "CODEPAGE:
// 866" followed by "CHRS: CP850 2", rank 2 is found first, then rank 0 replaces it, giving CP850.
CharsetId CharsetOfText(const uint8_t* text, size_t length, CharsetId fallback) {
  CharsetId found = fallback;
  int bestRank = static_cast<int>(std::size(kCharsetTags));
  for (const uint8_t* at = text; (at = static_cast<const uint8_t*>(std::memchr(at, kKludgeMark, length - (at - text))));
       ++at) {
    if (at != text && at[-1] != '\r' && at[-1] != '\n') continue;
    const uint8_t* end = at;
    while (end < text + length && *end != '\r' && *end != '\n' && *end != 0) ++end;
    CharsetId id;
    const int rank = CharsetOfLine(at, static_cast<size_t>(end - at), &id);
    if (rank >= 0 && rank < bestRank) {
      bestRank = rank;
      found = id;
    }
    // Nothing ranks above the first tag, so the rest of the text need not be searched.
    if (bestRank == 0) break;
  }
  return found;
}

// Looks at the tag alone, so a line naming an unknown charset is also recognised.
bool IsCharsetKludge(const std::string& line) {
  if (line.empty() || static_cast<uint8_t>(line[0]) != kKludgeMark) return false;
  for (const KludgeTag& tag : kCharsetTags)
    if (line.compare(1, std::strlen(tag.tag), tag.tag) == 0) return true;
  return false;
}

std::string ConvertText(const CharsetTables& tables, CharsetId from, CharsetId to, const std::string& bytes) {
  // Equal charsets return the bytes untouched, soft returns included.
  if (from == to) return bytes;
  const auto* text = reinterpret_cast<const uint8_t*>(bytes.data());
  const char32_t* source = CharsetGlyphs(tables, from);
  const char32_t* target = CharsetGlyphs(tables, to);
  std::string out;
  out.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const uint8_t byte = text[at];
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++at;
      continue;
    }
    char32_t ch;
    if (from == CharsetId::Utf8) {
      size_t used;
      ch = DecodeUtf8(text + at, bytes.size() - at, &used);
      at += used;
    } else {
      ++at;
      if (HasSoftReturn(from) && byte == kSoftReturn) continue;
      ch = source[byte];
    }
    if (to == CharsetId::Utf8) {
      AppendUtf8(out, ch);
      continue;
    }
    // A character the target charset lacks becomes '?', as does one that would land on the soft
    // return byte, where it would be read as a line break mark.
    int mapped = UpperByteOf(target, ch);
    if (HasSoftReturn(to) && mapped == kSoftReturn) mapped = -1;
    out.push_back(mapped < 0 ? '?' : static_cast<char>(mapped));
  }
  return out;
}

// Backs up over UTF-8 continuation bytes so that no character is split. For 61 C3 A9 and maxBytes
// 2, bytes[2] is a continuation byte, so the cut moves to 1 and only 61 is kept. Reading
// bytes[cut] is in range because longer text alone gets this far.
std::string CutToCharacters(const std::string& bytes, size_t maxBytes, CharsetId id) {
  if (bytes.size() <= maxBytes) return bytes;
  size_t cut = maxBytes;
  if (id == CharsetId::Utf8)
    while (cut > 0 && (static_cast<uint8_t>(bytes[cut]) & 0xC0) == 0x80) --cut;
  return bytes.substr(0, cut);
}

bool FullDisplayOn(const State& state) { return state.config.settings.fullDisplay; }

CharsetId LocalCharset(const State& state) {
  return FullDisplayOn(state) ? state.config.settings.localCharset : CharsetId::Cp437;
}

CharsetId EditorCharset(const State& state) { return LocalCharset(state); }

CharsetId WriteCharset(const State& state) {
  const ConfigSettings& settings = state.config.settings;
  if (!FullDisplayOn(state)) return CharsetId::Cp437;
  return settings.writeCharsetGiven ? settings.writeCharset : settings.localCharset;
}

CharsetId MessageCharset(const State& state) {
  if (!FullDisplayOn(state)) return CharsetId::Cp437;
  const uint8_t* text = state.msgbase.MessageText.data();
  // Relies on MessageText being non-empty and ending in a NUL.
  const size_t length = std::strlen(reinterpret_cast<const char*>(text));
  return CharsetOfText(text, length, LocalCharset(state));
}

// Cuts after converting, since the limit applies to the stored bytes: a letter of one byte in
// CP850 can take two in UTF-8.
std::string InWriteCharset(const State& state, const std::string& bytes, size_t maxBytes) {
  const CharsetId write = WriteCharset(state);
  return CutToCharacters(ConvertText(state.charsets, EditorCharset(state), write, bytes), maxBytes, write);
}

std::string InLocalCharset(const State& state, CharsetId from, const std::string& bytes) {
  return ConvertText(state.charsets, from, LocalCharset(state), bytes);
}

std::string InEditorCharset(const State& state, CharsetId from, const std::string& bytes) {
  return ConvertText(state.charsets, from, EditorCharset(state), bytes);
}
