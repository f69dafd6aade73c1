/*
 * Byte-wise helpers that compare against ASCII ranges and so do not depend on the locale.
 * UpperCase and NameCase change their argument in place; StrToInt and CutTo return a result.
 */
#include "util/text.h"

namespace {

bool IsLower(char ch) { return ch >= 'a' && ch <= 'z'; }
bool IsUpper(char ch) { return ch >= 'A' && ch <= 'Z'; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
char ToUpper(char ch) { return IsLower(ch) ? static_cast<char>(ch - 'a' + 'A') : ch; }
char ToLower(char ch) { return IsUpper(ch) ? static_cast<char>(ch - 'A' + 'a') : ch; }

}  // namespace

void UpperCase(std::string& text) {
  for (char& ch : text) ch = ToUpper(ch);
}

int16_t StrToInt(const std::string& text) {
  size_t start = 0;
  while (start + 1 < text.size() && text[start] == ' ') ++start;  // never the last character
  // In an all-blank text start rests on the last blank, so end equals start and the result is 0.
  size_t end = text.find(' ', start);
  if (end == std::string::npos) end = text.size();

  size_t pos = start;
  bool negative = pos < end && text[pos] == '-';
  if (negative) ++pos;
  long value = 0;
  for (; pos < end && IsDigit(text[pos]); ++pos) {
    value = value * 10 + (text[pos] - '0');
    // The limit is one above the largest positive value so that "-32768" gets through; a plain
    // "32768" is turned down below.
    if (value > 32768) return 0;  // beyond the range whatever follows
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return 0;
  return static_cast<int16_t>(value);
}

void NameCase(std::string& name) {
  for (char& ch : name) ch = ToLower(ch);
  if (!name.empty()) name[0] = ToUpper(name[0]);
  size_t blank = name.find(' ');
  if (blank != std::string::npos && blank + 1 < name.size())
    name[blank + 1] = ToUpper(name[blank + 1]);
}

std::string CutTo(const std::string& text, size_t maxLength) {
  return text.size() > maxLength ? text.substr(0, maxLength) : text;
}
