/*
 * Translates between keystrokes and a text notation in which plain characters stand for
 * themselves, ^x is a Ctrl-letter and <...> holds a name or numbers. ParseKeyScript reads a whole
 * script and KeyName writes one keystroke. Both use the same table of named keys, and both get
 * scan codes from ScanCodeOfChar, so what one writes the other can match. Any keystroke without a
 * name or rule falls back to its two numbers.
 */
#include "platform/key_names.h"

#include <cstdio>
#include <cstdlib>

#include "platform/keys.h"

namespace {

// PC set-1 scan codes of the keys of a US keyboard, by the character they type (shifted or not).
struct CharKey {
  // Characters in the order of their keys: the one at index i has scan code firstScan + i, so a
  // character put in or left out shifts all that follow it.
  const char* chars;
  uint8_t firstScan;
};
// A row must end where the codes stop running on: the backquote gets 0x1E + 11 = 0x29, and the
// backslash at 0x2B needs a row of its own.
constexpr CharKey kCharRows[] = {
    {"1234567890-=", 0x02}, {"!@#$%^&*()_+", 0x02}, {"qwertyuiop[]", 0x10}, {"QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", 0x1E}, {"ASDFGHJKL:\"~", 0x1E}, {"zxcvbnm,./", 0x2C},   {"ZXCVBNM<>?", 0x2C},
    {"\\", 0x2B},           {"|", 0x2B},            {" ", 0x39},
};

// Named keys; the first name of a keystroke is the one KeyName writes.
struct NamedKey {
  const char* name;
  KeyStroke key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", {kEnter, kScanEnter}}, {"Esc", {kEsc, kScanEsc}}, {"Tab", {kTab, kScanTab}},
    {"BS", {kBackspace, kScanBackspace}},
    {"Left", {0, kScanLeft}}, {"Right", {0, kScanRight}}, {"Up", {0, kScanUp}}, {"Down", {0, kScanDown}},
    {"Home", {0, kScanHome}}, {"End", {0, kScanEnd}}, {"PgUp", {0, kScanPgUp}}, {"PgDn", {0, kScanPgDn}},
    {"Ins", {0, kScanIns}}, {"Del", {0, kScanDel}}, {"C-Left", {0, kScanCtrlLeft}}, {"C-Right", {0, kScanCtrlRight}},
    {"F1", {0, kScanF1}}, {"F2", {0, kScanF2}}, {"F3", {0, kScanF3}}, {"F4", {0, kScanF4}}, {"F5", {0, kScanF5}},
    {"F6", {0, kScanF6}}, {"F7", {0, kScanF7}}, {"F8", {0, kScanF8}}, {"F9", {0, kScanF9}}, {"F10", {0, kScanF10}},
    {"Break", {0, kScanNone}}, {"C-Home", {0, kScanCtrlHome}}, {"C-End", {0, kScanCtrlEnd}},
    {"PasteBegin", {0, kScanPasteBegin}}, {"PasteEnd", {0, kScanPasteEnd}},
};

// Both fields count, since many named keys have ch 0 and differ only in the scan code.
bool SameKey(KeyStroke a, KeyStroke b) { return a.ch == b.ch && a.scan == b.scan; }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  // Both texts must end together, or "F1" would match "F10".
  return i == a.size() && b[i] == 0;
}

// The letter must be A-Z or a-z, which the caller checks. For 'c': 'C' - 'A' + 1 = 3, with scan
// code 0x2C + 2 = 0x2E.
KeyStroke CtrlLetter(char letter) {
  const char upper = UpperAscii(letter);
  return KeyStroke{static_cast<uint8_t>(upper - 'A' + 1), ScanCodeOfChar(static_cast<uint8_t>(upper))};
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A decimal number 0..255 filling the whole text.
bool ParseByte(const std::string& text, uint8_t* value) {
  // Three digits at most keep number within 999, so it cannot overflow; leading zeros such as 007
  // pass.
  if (text.empty() || text.size() > 3) return false;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number > 255) return false;
  *value = static_cast<uint8_t>(number);
  return true;
}

// The keystroke named inside <...>.
bool ParseBracketName(const std::string& name, KeyStroke* key) {
  for (const NamedKey& named : kNamedKeys)
    if (EqualsIgnoringCase(name, named.name)) {
      *key = named.key;
      return true;
    }
  // The caret and '<' open a notation in a script, so each needs a bracket name to be typed as
  // itself.
  if (name == "^") {
    *key = KeyStroke{'^', ScanCodeOfChar('^')};
    return true;
  }
  if (EqualsIgnoringCase(name, "lt")) {
    *key = KeyStroke{'<', ScanCodeOfChar('<')};
    return true;
  }
  // Upper and lower case give the same keystroke: <A-x> and <a-X> are both character 0 with scan
  // code 0x2D.
  if (name.size() == 3 && UpperAscii(name[0]) == 'A' && name[1] == '-' && IsLetter(name[2])) {
    *key = KeyStroke{0, ScanCodeOfChar(static_cast<uint8_t>(UpperAscii(name[2])))};
    return true;
  }
  // <#130>: character code 130, scan code 0; <#0,160>: any character and scan code pair.
  if (name.size() > 1 && name[0] == '#') {
    const std::string numbers = name.substr(1);
    const size_t comma = numbers.find(',');
    uint8_t ch = 0, scan = 0;
    // Without a comma, find answers npos and substr takes the whole text. An empty number, as in
    // <#,5>, fails in ParseByte.
    if (!ParseByte(numbers.substr(0, comma), &ch)) return false;
    if (comma != std::string::npos && !ParseByte(numbers.substr(comma + 1), &scan)) return false;
    *key = KeyStroke{ch, scan};
    return true;
  }
  return false;
}

void SetError(std::string* error, const std::string& text) {
  // A caller that wants no message passes null.
  if (error) *error = text;
}

}  // namespace

// Shifted and unshifted characters of one key share a code: 'e' and 'E' are at index 2 of their
// rows, so both give 0x10 + 2 = 0x12.
uint8_t ScanCodeOfChar(uint8_t ch) {
  for (const CharKey& row : kCharRows)
    for (int i = 0; row.chars[i]; ++i)
      if (static_cast<uint8_t>(row.chars[i]) == ch) return static_cast<uint8_t>(row.firstScan + i);
  // 0 tells that no row types the character, as for control codes and bytes from 128 up.
  return 0;
}

bool ParseKeyScript(const std::string& script, std::vector<KeyStroke>& keys, std::string* error) {
  // Old content goes first, even when the script turns out bad; after a failure, keys holds the
  // strokes read before the error.
  keys.clear();
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '^') {
      if (i + 1 >= script.size() || !IsLetter(script[i + 1])) {
        SetError(error, "'^' must be followed by a letter (use <^> for a caret) at offset " + std::to_string(i));
        return false;
      }
      // The increment takes the letter along with the caret, so the loop does not type it again.
      keys.push_back(CtrlLetter(script[++i]));
    } else if (c == '<') {
      // The first '>' closes the name, so a name cannot contain one; outside brackets '>' is an
      // ordinary character.
      const size_t close = script.find('>', i + 1);
      if (close == std::string::npos) {
        SetError(error, "unclosed '<' at offset " + std::to_string(i) + " (use <lt> for a '<')");
        return false;
      }
      const std::string name = script.substr(i + 1, close - i - 1);
      KeyStroke key;
      if (!ParseBracketName(name, &key)) {
        SetError(error, "unknown key name <" + name + ">");
        return false;
      }
      keys.push_back(key);
      // The loop's own increment then steps past the '>'.
      i = close;
    } else {
      const auto ch = static_cast<uint8_t>(c);
      keys.push_back(KeyStroke{ch, ScanCodeOfChar(ch)});
    }
  }
  return true;
}

std::string KeyName(KeyStroke key) {
  // The table comes before the rules below, so a keystroke listed there is written by its name.
  for (const NamedKey& named : kNamedKeys)
    if (SameKey(key, named.key)) return std::string("<") + named.name + ">";
  if (key.ch == '<' && key.scan == ScanCodeOfChar('<')) return "<lt>";
  if (key.ch == '^' && key.scan == ScanCodeOfChar('^')) return "<^>";
  if (IsPrintableAscii(key.ch) && key.scan == ScanCodeOfChar(key.ch)) return std::string(1, static_cast<char>(key.ch));
  // Undoes CtrlLetter: code 3 gives 'A' + 3 - 1 = 'C', written ^C. With a scan code other than
  // that letter's, the numeric form is used.
  if (IsCtrlLetter(key.ch) && key.scan == ScanCodeOfChar(static_cast<uint8_t>('A' + key.ch - 1)))
    return std::string("^") + static_cast<char>('A' + key.ch - 1);
  if (key.ch == 0) {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      if (key.scan == ScanCodeOfChar(static_cast<uint8_t>(letter))) return std::string("<A-") + letter + ">";
  }
  // The longest text, <#255,255>, takes 10 characters and the ending zero, so 16 are enough.
  char text[16];
  if (key.scan == 0)
    std::snprintf(text, sizeof text, "<#%u>", static_cast<unsigned>(key.ch));
  else
    std::snprintf(text, sizeof text, "<#%u,%u>", static_cast<unsigned>(key.ch), static_cast<unsigned>(key.scan));
  return text;
}
