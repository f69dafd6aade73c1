// Text helpers shared across the program. Texts are byte strings; only 'a'..'z' change case.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/keys.h"  // the control bytes: kLineFeed, kCarriageReturn, kEndOfFile

// Bytes with a meaning in stored texts (beside the control bytes).
constexpr uint8_t kSoftReturn = 141;  // a line end made by word wrap
constexpr uint8_t kKludgeMark = 1;    // ^A: starts a control line
// How lines end in stored texts and text files: CR LF after a hard end, 141 LF after a soft one.
inline constexpr char kHardLineEnd[] = "\r\n";
inline constexpr char kSoftLineEnd[] = "\x8d\n";

// Turns 'a'..'z' into capitals in place; every other byte, those above 127 included, stays.
void UpperCase(std::string& text);
// The number that starts the first word: leading blanks skipped, an optional '-' and the digits up
// to the first other character. No number, or one outside the 16-bit range, gives 0.
int16_t StrToInt(const std::string& text);
// Names as typed become "John Van der berg": all lower case, then a capital for the first
// character and for the one after the first blank, when those are letters.
void NameCase(std::string& name);
// The text cut to the fixed maximum length of its field; a longer value is never an error.
std::string CutTo(const std::string& text, size_t maxLength);
