// Terminal input bytes -> PC keystrokes. Pure: no I/O and no clock; the reading code owns the
// byte buffer and decides when a lone Esc has waited long enough.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/host.h"

enum class DecodeStatus {
  NeedMore,  // the bytes so far begin a longer sequence: wait for more (or for the Esc timeout)
  NoMatch,   // the first `length` bytes mean no key: drop them
  Consumed,  // the first `length` bytes are the keystroke written to *out
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::NeedMore;
  size_t length = 0;
  bool refused = false;  // a typed character the typing charset lacks: worth a bell
};

// One terminal byte sequence and the PC keystroke it stands for.
struct KeySequence {
  const char* bytes;
  KeyStroke key;
};

// The table of escape sequences and special control bytes the decoder knows. Ctrl-letters,
// printable ASCII, Alt-letters and UTF-8 characters follow rules rather than table rows.
std::span<const KeySequence> KeySequenceTable();

// typingGlyphs: see Host::typingGlyphs; null types CP437.
DecodeResult DecodeKey(const uint8_t* bytes, size_t length, KeyStroke* out, const char32_t* typingGlyphs = nullptr);
// Called when bytes answered NeedMore and no more arrived in time: a lone ESC is the Esc key,
// ESC + letter an Alt-letter, and a cut-off sequence is dropped.
// Inside a bracketed paste: characters, Tab and line ends (CR LF, CR or LF: each one Enter) are
// text, other control bytes are dropped, and ESC [201~ ends the paste (kScanPasteEnd).
// timedOut: no more bytes came, so a lone CR or a cut-off sequence is settled now.
DecodeResult DecodePastedKey(const uint8_t* bytes, size_t length, bool timedOut, KeyStroke* out,
                             const char32_t* typingGlyphs = nullptr);
DecodeResult DecodeAfterTimeout(const uint8_t* bytes, size_t length, KeyStroke* out,
                                const char32_t* typingGlyphs = nullptr);
