/*
 * Checks the decoder that turns terminal bytes into PC keystrokes, a character and a scan code.
 * Each call looks at the start of the bytes and answers Consumed with a key, NoMatch for bytes to
 * skip, or NeedMore when more bytes could still decide. The caller moves on by the returned
 * length, and after a timeout asks again through DecodeAfterTimeout, which must settle what is
 * left. Pasted text goes through DecodePastedKey, which has rules of its own. The tests run from
 * single keys through broken input to whole streams.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Status, length and key of one call in a single value; the key has meaning only when the status
// is Consumed.
struct Decoded {
  DecodeStatus status;
  size_t length;
  KeyStroke key;
};

// The key starts as EE EE, a value no case expects, so a decoder that reports Consumed without
// filling it in is caught.
Decoded Decode(const std::string& bytes, bool timedOut = false) {
  KeyStroke key{0xEE, 0xEE};
  auto data = reinterpret_cast<const uint8_t*>(bytes.data());
  DecodeResult result = timedOut ? DecodeAfterTimeout(data, bytes.size(), &key) : DecodeKey(data, bytes.size(), &key);
  return {result.status, result.length, key};
}

std::string Hex(const std::string& bytes) {
  std::string out;
  // Room for two hex digits, the blank and the closing NUL.
  char text[4];
  for (unsigned char byte : bytes) {
    std::snprintf(text, sizeof text, "%02X ", byte);
    out += text;
  }
  return out;
}

// For keys without a character, such as arrows and Alt with a letter, ch is 0 and scan tells them
// apart. Characters that arrive as UTF-8 are the reverse: ch is the CP437 byte and scan is 0, so e
// acute becomes 130.
struct KeyCase {
  const char* label;
  std::string bytes;
  uint8_t ch;
  uint8_t scan;
};

// What terminals send for each key of the PC keyboard table, and the keystroke it must become.
const KeyCase kKeyCases[] = {
    {"Backspace ^H", "\b", 8, 0x0E},          {"Backspace DEL", "\x7f", 8, 0x0E},
    {"Enter CR", "\r", 13, 0x1C},             {"^J (LF)", "\n", 10, kScanJ},
    {"Tab", "\t", 9, 0x0F},                   {"^A", "\x01", 1, 0x1E},
    {"^C", "\x03", 3, 0x2E},                  {"^K", "\x0b", 11, 0x25},
    {"^O", "\x0f", 15, 0x18},                 {"^Q", "\x11", 17, 0x10},
    {"^S", "\x13", 19, 0x1F},                 {"^U", "\x15", 21, 0x16},
    {"^V", "\x16", 22, 0x2F},                 {"^Z", "\x1a", 26, 0x2C},
    {"a", "a", 'a', 0x1E},                    {"A", "A", 'A', 0x1E},
    {"space", " ", ' ', 0x39},                {"1", "1", '1', 0x02},
    {"~", "~", '~', 0x29},                    {"<", "<", '<', 0x33},
    {"Up CSI", "\033[A", 0, 0x48},            {"Up SS3", "\033OA", 0, 0x48},
    {"Down CSI", "\033[B", 0, 0x50},          {"Down SS3", "\033OB", 0, 0x50},
    {"Right CSI", "\033[C", 0, 0x4D},         {"Right SS3", "\033OC", 0, 0x4D},
    {"Left CSI", "\033[D", 0, 0x4B},          {"Left SS3", "\033OD", 0, 0x4B},
    {"Home xterm", "\033[H", 0, 0x47},        {"Home SS3", "\033OH", 0, 0x47},
    {"Home vt220", "\033[1~", 0, 0x47},       {"Home rxvt", "\033[7~", 0, 0x47},
    {"End xterm", "\033[F", 0, 0x4F},         {"End SS3", "\033OF", 0, 0x4F},
    {"End vt220", "\033[4~", 0, 0x4F},        {"End rxvt", "\033[8~", 0, 0x4F},
    {"PgUp", "\033[5~", 0, 0x49},             {"PgDn", "\033[6~", 0, 0x51},
    {"Ins", "\033[2~", 0, 0x52},              {"Del", "\033[3~", 0, 0x53},
    {"C-Left xterm", "\033[1;5D", 0, 0x73},   {"C-Right xterm", "\033[1;5C", 0, 0x74},
    {"C-Left rxvt", "\033Od", 0, 0x73},       {"C-Right rxvt", "\033Oc", 0, 0x74},
    {"C-Home xterm", "\033[1;5H", 0, 0x77},   {"C-End xterm", "\033[1;5F", 0, 0x75},
    {"C-Home rxvt", "\033[7^", 0, 0x77},      {"C-End rxvt", "\033[8^", 0, 0x75},
    {"paste begins", "\033[200~", 0, kScanPasteBegin}, {"paste ends", "\033[201~", 0, kScanPasteEnd},
    {"F1 SS3", "\033OP", 0, 0x3B},            {"F1 CSI", "\033[11~", 0, 0x3B},
    {"F1 linux", "\033[[A", 0, 0x3B},         {"F2 SS3", "\033OQ", 0, 0x3C},
    {"F3 SS3", "\033OR", 0, 0x3D},            {"F4 SS3", "\033OS", 0, 0x3E},
    {"F4 CSI", "\033[14~", 0, 0x3E},          {"F5 CSI", "\033[15~", 0, 0x3F},
    {"F5 linux", "\033[[E", 0, 0x3F},         {"F6", "\033[17~", 0, 0x40},
    {"F7", "\033[18~", 0, 0x41},              {"F8", "\033[19~", 0, 0x42},
    {"F9", "\033[20~", 0, 0x43},              {"F10", "\033[21~", 0, 0x44},
    {"Alt-X", "\033x", 0, 0x2D},              {"Alt-X shifted", "\033X", 0, 0x2D},
    {"Alt-A", "\033a", 0, 0x1E},              {"Alt-Z", "\033z", 0, 0x2C},
    {"e acute", "\xC3\xA9", 130, 0},          {"u umlaut", "\xC3\xBC", 129, 0},
    {"box line", "\xE2\x94\x80", 196, 0},     {"no-break space", "\xC2\xA0", 255, 0},
};

TEST(KeyDecoder, TerminalKeysBecomePcKeystrokes) {
  for (const KeyCase& c : kKeyCases) {
    Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.status, DecodeStatus::Consumed) << c.label;
    EXPECT_EQ(d.length, c.bytes.size()) << c.label;
    EXPECT_EQ(d.key.ch, c.ch) << c.label;
    EXPECT_EQ(d.key.scan, c.scan) << c.label;
    // A key followed at once by the next one takes only its own bytes.
    EXPECT_EQ(Decode(c.bytes + "q").length, c.bytes.size()) << c.label;
  }
}

// No row may begin with another row's bytes. The shorter one would match first, the longer key
// could never be reached, and its remaining bytes would be taken as typed keys. Every cut-off row
// must answer NeedMore, or a sequence arriving in two reads would break apart.
TEST(KeyDecoder, TableRowsAreReachableAndTheirPrefixesWait) {
  std::span<const KeySequence> table = KeySequenceTable();
  for (const KeySequence& row : table) {
    std::string bytes = row.bytes;
    for (size_t cut = 1; cut < bytes.size(); ++cut)
      EXPECT_EQ(Decode(bytes.substr(0, cut)).status, DecodeStatus::NeedMore) << Hex(bytes) << "cut at " << cut;
    // Every pair is compared in both directions, since only the case of other starting with row is
    // tested each time.
    for (const KeySequence& other : table) {
      if (&other == &row) continue;
      EXPECT_FALSE(std::strncmp(other.bytes, row.bytes, bytes.size()) == 0)
          << Hex(bytes) << "shadows or repeats " << Hex(other.bytes);
    }
  }
}

// Settling what is left when no more bytes come: the reading code calls this after the Esc timeout.
TEST(KeyDecoder, WaitingBytesAfterTheTimeout) {
  struct Case {
    const char* label;
    std::string bytes;
    DecodeStatus status;
    size_t length;
    KeyStroke key;
  };
  // The same bytes get two answers. An Esc alone may begin a sequence, so it waits at first and
  // becomes the Esc key after the timeout; Esc and O may begin an SS3 key and then become Alt-O. A
  // sequence or character cut off midway is dropped with all its bytes.
  const Case cases[] = {
      {"lone Esc", "\033", DecodeStatus::Consumed, 1, {27, 0x01}},
      {"Alt-O, not SS3", "\033O", DecodeStatus::Consumed, 2, {0, 0x18}},
      {"cut-off CSI is dropped whole", "\033[1;", DecodeStatus::NoMatch, 4, {}},
      {"cut-off UTF-8 is dropped", "\xE2\x94", DecodeStatus::NoMatch, 2, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes).status, DecodeStatus::NeedMore) << c.label << ": must wait before the timeout";
    Decoded d = Decode(c.bytes, /*timedOut=*/true);
    EXPECT_EQ(d.status, c.status) << c.label;
    EXPECT_EQ(d.length, c.length) << c.label;
    if (c.status == DecodeStatus::Consumed) {
      EXPECT_EQ(d.key.ch, c.key.ch) << c.label;
      EXPECT_EQ(d.key.scan, c.key.scan) << c.label;
    }
  }
  // A sequence that is complete decodes after the timeout just as before it.
  Decoded complete = Decode("\033[A", /*timedOut=*/true);
  EXPECT_EQ(complete.status, DecodeStatus::Consumed);
  EXPECT_EQ(complete.length, 3u);
  EXPECT_EQ(complete.key.scan, 0x48);
}

// Input that is no key is skipped as a unit, so that the tail of a sequence is never typed.
TEST(KeyDecoder, InputThatIsNoKey) {
  struct Case {
    const char* label;
    std::string bytes;
    DecodeStatus status;
    size_t length;
  };
  // The length decides what happens to the bytes behind. A whole unknown sequence is skipped, so
  // the "2A" of Shift-Up is not typed. When a byte that cannot belong breaks the unit off, it is
  // left for the next call: C3 followed by A skips 1 byte and keeps the A, and the broken CSI
  // skips 3 and keeps the CR.
  const Case cases[] = {
      {"Shift-Up", "\033[1;2A", DecodeStatus::NoMatch, 6},
      {"Shift-Tab", "\033[Z", DecodeStatus::NoMatch, 3},
      {"unknown SS3", "\033Ox", DecodeStatus::NoMatch, 3},
      {"unknown CSI, not yet ended", "\033[1;2", DecodeStatus::NeedMore, 0},
      {"CSI broken by a control byte", "\033[1\r", DecodeStatus::NoMatch, 3},
      {"NUL", std::string(1, '\0'), DecodeStatus::NoMatch, 1},
      {"euro sign: no CP437 byte", "\xE2\x82\xAC", DecodeStatus::NoMatch, 3},
      {"smiley: a control byte's glyph", "\xE2\x98\xBA", DecodeStatus::NoMatch, 3},
      {"emoji", "\xF0\x9F\x98\x80", DecodeStatus::NoMatch, 4},
      {"stray continuation byte", "\x80", DecodeStatus::NoMatch, 1},
      {"overlong lead byte", "\xC0\x80", DecodeStatus::NoMatch, 1},
      {"overlong three bytes", "\xE0\x80\x80", DecodeStatus::NoMatch, 3},
      {"surrogate", "\xED\xA0\x80", DecodeStatus::NoMatch, 3},
      {"broken UTF-8 keeps the next key", "\xC3" "A", DecodeStatus::NoMatch, 1},
      {"UTF-8 not yet complete", "\xE2\x94", DecodeStatus::NeedMore, 0},
      {"nothing yet", "", DecodeStatus::NeedMore, 0},
  };
  for (const Case& c : cases) {
    Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.status, c.status) << c.label;
    // With NeedMore nothing is taken yet, so the length is not compared.
    if (c.status != DecodeStatus::NeedMore) {
      EXPECT_EQ(d.length, c.length) << c.label;
    }
  }
}

// Only the Esc is taken, and the next call starts at the byte behind it, so Esc followed by Up
// yields two keys. In "\0331" the octal escape ends after three digits, which makes it Esc and the
// character 1.
TEST(KeyDecoder, EscFollowedByAnotherKeyStandsAlone) {
  for (std::string bytes : {"\033\033[A", "\0331", "\033\r"}) {
    Decoded d = Decode(bytes);
    EXPECT_EQ(d.status, DecodeStatus::Consumed) << Hex(bytes);
    EXPECT_EQ(d.length, 1u) << Hex(bytes);
    EXPECT_EQ(d.key.ch, 27) << Hex(bytes);
    EXPECT_EQ(d.key.scan, 0x01) << Hex(bytes);
  }
}

// Seven inputs give six keys: a, Up, Alt-X, e acute, Enter and F10. Shift-Up between e acute and
// Enter is skipped without leaving a key or disturbing the next one.
TEST(KeyDecoder, AStreamOfKeysDecodesInOrder) {
  std::string stream = "a\033[A\033x\xC3\xA9\033[1;2A\r\033[21~";
  std::vector<std::pair<int, int>> keys;
  size_t at = 0;
  while (at < stream.size()) {
    Decoded d = Decode(stream.substr(at));
    // NeedMore stops the test, as without a usable length the loop could not move on.
    ASSERT_NE(d.status, DecodeStatus::NeedMore) << "at " << at;
    if (d.status == DecodeStatus::Consumed) keys.emplace_back(d.key.ch, d.key.scan);
    at += d.length;
  }
  std::vector<std::pair<int, int>> expected = {{'a', 0x1E}, {0, 0x48}, {0, 0x2D}, {130, 0}, {13, 0x1C}, {0, 0x44}};
  EXPECT_EQ(keys, expected);
}

// Inside a paste every byte is text: line ends of any kind are one Enter each, control bytes
// (Ctrl-U, Esc) are no keys, and only the end mark ends it.
TEST(KeyDecoder, PastedBytesAreText) {
  // Like Decode, but for bytes inside a paste; timedOut says that no more bytes are coming.
  auto pasted = [](const std::string& bytes, bool timedOut = false) {
    KeyStroke key{0xEE, 0xEE};
    DecodeResult r = DecodePastedKey(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), timedOut, &key);
    return Decoded{r.status, r.length, key};
  };
  // CR LF takes 2 bytes for one Enter, so it does not become two line ends; a CR before other text
  // takes only itself.
  struct PastedCase {
    const char* label;
    std::string bytes;
    size_t length;
    uint8_t ch, scan;
  } text[] = {
      {"CR LF", "\r\nx", 2, 13, 0x1C}, {"LF", "\nx", 1, 13, 0x1C},    {"CR then text", "\rx", 1, 13, 0x1C},
      {"Tab", "\t", 1, 9, 0x0F},       {"letter", "q", 1, 'q', 0x10},  {"e acute", "\xC3\xA9", 2, 130, 0},
      {"end", "\033[201~", 6, 0, kScanPasteEnd},
  };
  for (const PastedCase& c : text) {
    Decoded d = pasted(c.bytes);
    EXPECT_EQ(d.status, DecodeStatus::Consumed) << c.label;
    EXPECT_EQ(d.length, c.length) << c.label;
    EXPECT_EQ(d.key.ch, c.ch) << c.label;
    EXPECT_EQ(d.key.scan, c.scan) << c.label;
  }
  // Passed as timed out because a lone Esc could still begin the end mark. The length must be
  // above 0 even though no key results, or the paste would stay stuck on that byte.
  for (const char* bytes : {"\x15", "\033", "\033[A", "\x7f"}) {
    Decoded d = pasted(bytes, true);
    EXPECT_EQ(d.status, DecodeStatus::NoMatch) << Hex(bytes);
    EXPECT_GT(d.length, 0u) << Hex(bytes);
  }
  EXPECT_EQ(pasted("\r").status, DecodeStatus::NeedMore) << "an LF may follow";
  // Once nothing more comes, the CR counts as a line end by itself.
  EXPECT_EQ(pasted("\r", true).length, 1u);
  EXPECT_EQ(pasted("\033[20").status, DecodeStatus::NeedMore) << "the end mark may follow";
}

// The reading code relies on every answer moving on: a zero-length NoMatch would hang it.
TEST(KeyDecoder, EveryInputMakesProgress) {
  // Pieces of escape sequences and of UTF-8, and a NUL.
  const std::string alphabet = std::string("\033\033[O1;5~ADPa\x7f\r\xC3\xA9\xE2\x94\x80\xF0\x9F\x80") + '\0';
  // A fixed seed gives the same 5000 inputs on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  // The low bits of such a generator repeat in short cycles, so the upper half of the number is
  // used.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    // Up to 11 single bytes, so sequences and characters also turn up cut off or mixed into each
    // other.
    for (size_t n = next() % 12; n > 0; --n) bytes += alphabet[next() % alphabet.size()];
    size_t at = 0;
    while (at < bytes.size()) {
      std::string rest = bytes.substr(at);
      Decoded d = Decode(rest);
      // Asks first without and then with the timeout, the order in which waiting bytes get
      // settled. After that a further NeedMore, a length of 0 or one beyond the bytes present is
      // an error.
      if (d.status == DecodeStatus::NeedMore) d = Decode(rest, /*timedOut=*/true);
      ASSERT_NE(d.status, DecodeStatus::NeedMore) << Hex(rest);
      ASSERT_GE(d.length, 1u) << Hex(rest);
      ASSERT_LE(d.length, rest.size()) << Hex(rest);
      at += d.length;
    }
  }
}

}  // namespace
