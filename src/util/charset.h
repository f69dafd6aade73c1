// Character sets: names, the 8-bit tables, UTF-8, the CHRS kludge and conversion between them.
// Without the full display the program knows only CP437, and every question here that takes the
// State answers CP437.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/state.h"

constexpr char32_t kReplacementCharacter = 0xFFFD;

// --- names ---------------------------------------------------------------------------------------
// A charset named in the configuration or in a kludge (any case, aliases included). UTF-8 is
// found only where utf8Allowed; false when the name is unknown.
bool FindCharset(const std::string& name, bool utf8Allowed, CharsetId* id);
// The names a user may give, for the message about an unknown one.
std::string KnownCharsetNames(bool utf8Allowed);
// The CHRS control line's name and level ("CP866" 2, "LATIN-1" 2, "UTF-8" 4).
const char* CharsetLabel(CharsetId id);
int CharsetLevel(CharsetId id);
// Only in CP437 is the byte 141 the soft return; elsewhere it is a character.
bool HasSoftReturn(CharsetId id);

// --- tables ----------------------------------------------------------------------------------
// The 8-bit tables from the C library's converters, and the typing table of the local charset.
// False when the C library has no converter for a charset, which *missing then names.
bool BuildCharsetTables(CharsetTables& tables, CharsetId local, CharsetId* missing = nullptr);
// The upper half (128..255) of one 8-bit table from the converter of that name; false when the C
// library has none.
bool ConvertUpperHalf(char32_t* glyph, const char* converterName);
// The glyph table of an 8-bit charset. CP437 always has one: the classic display's own.
const char32_t* CharsetGlyphs(const CharsetTables& tables, CharsetId id);

// --- UTF-8 and cells -------------------------------------------------------------------------
// The character starting at bytes[0] and its length; a byte that begins no valid sequence is
// one U+FFFD of length 1. length must be at least 1.
char32_t DecodeUtf8(const uint8_t* bytes, size_t length, size_t* used);
// True when the bytes hold valid UTF-8 and at least one character beyond ASCII.
bool HoldsUtf8(const uint8_t* bytes, size_t length);
// True for a character a terminal draws two cells wide.
bool IsWide(char32_t ch);
// What a cell holds for a character of a message: one replacement character for a wide one, so
// that one character stays one cell.
inline char32_t CellCharacter(char32_t ch) { return IsWide(ch) ? kReplacementCharacter : ch; }
// The next character of bytes in charset id from position at (advanced past it), as a cell shows
// it: a control byte as its PC glyph, 0 as 0.
char32_t NextCharacter(const CharsetTables& tables, CharsetId id, const uint8_t* bytes, size_t length,
                       size_t& at);

// --- kludges and conversion ------------------------------------------------------------------
// The charset a text's CHRS (or CHARSET, or CODEPAGE) control line names; fallback without one.
CharsetId CharsetOfText(const uint8_t* text, size_t length, CharsetId fallback);
// True for a control line (starting with byte 1) that names a charset.
bool IsCharsetKludge(const std::string& line);
// The text in another charset: a character the target lacks becomes '?'. ASCII bytes pass
// unchanged; a CP437 soft return is dropped on the way out of CP437, and no character becomes
// one on the way in.
std::string ConvertText(const CharsetTables& tables, CharsetId from, CharsetId to, const std::string& bytes);
// bytes cut to at most maxBytes without splitting a UTF-8 character.
std::string CutToCharacters(const std::string& bytes, size_t maxBytes, CharsetId id);

// --- the full display's questions ------------------------------------------------------------
// The one question of the full display: was a CHARSET line read.
bool FullDisplayOn(const State& state);
CharsetId LocalCharset(const State& state);
// What the editor's lines hold: the local charset.
CharsetId EditorCharset(const State& state);
CharsetId WriteCharset(const State& state);
// The charset of the message in MessageText (its control line, else the local charset).
CharsetId MessageCharset(const State& state);
// The editor's text as new messages store it (names and subject cut to maxBytes), and a message's
// text as the editor and the commands take it.
std::string InWriteCharset(const State& state, const std::string& bytes, size_t maxBytes = std::string::npos);
std::string InLocalCharset(const State& state, CharsetId from, const std::string& bytes);
std::string InEditorCharset(const State& state, CharsetId from, const std::string& bytes);
