// Names for the keys and control characters the program speaks of, so that no table or
// comparison carries a bare number.
#pragma once
#include <cstdint>

// The character code of Ctrl-letter (Ctrl('K') == 11), and of the editor's control codes.
constexpr uint8_t Ctrl(char letter) { return static_cast<uint8_t>(letter & 31); }

// Character codes of keys and of the console's control characters.
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;  // Ctrl-J
constexpr uint8_t kEnter = 13;
constexpr uint8_t kCarriageReturn = kEnter;  // the byte Enter types, in texts a line end
constexpr uint8_t kEndOfFile = 26;  // Ctrl-Z, which ends a text file
constexpr uint8_t kEsc = 27;
constexpr uint8_t kDeleteChar = 127;  // DEL, which terminals send for Backspace too
constexpr uint8_t kCtrlBreak = 3;     // what the reader's key input makes of Ctrl-Break
constexpr uint8_t kCtrlU = Ctrl('U');  // the editor's interrupt

constexpr bool IsCtrlLetter(uint8_t ch) { return ch >= Ctrl('A') && ch <= Ctrl('Z'); }
constexpr bool IsPrintableAscii(uint8_t ch) { return ch >= ' ' && ch < kDeleteChar; }

// PC scan codes (set 1) of the keys that are not characters; an extended key has character 0.
enum ScanCode : uint8_t {
  kScanNone = 0x00,  // with character 0 as well: Ctrl-Break
  kScanEsc = 0x01,
  kScanBackspace = 0x0E,
  kScanTab = 0x0F,
  kScanEnter = 0x1C,
  kScanJ = 0x24,  // the letter key that gives Ctrl-J, the line feed
  kScanF1 = 0x3B,
  kScanF2 = 0x3C,
  kScanF3 = 0x3D,
  kScanF4 = 0x3E,
  kScanF5 = 0x3F,
  kScanF6 = 0x40,
  kScanF7 = 0x41,
  kScanF8 = 0x42,
  kScanF9 = 0x43,
  kScanF10 = 0x44,
  kScanHome = 0x47,
  kScanUp = 0x48,
  kScanPgUp = 0x49,
  kScanLeft = 0x4B,
  kScanRight = 0x4D,
  kScanEnd = 0x4F,
  kScanDown = 0x50,
  kScanPgDn = 0x51,
  kScanIns = 0x52,
  kScanDel = 0x53,
  kScanCtrlLeft = 0x73,
  kScanCtrlRight = 0x74,
  kScanCtrlEnd = 0x75,
  kScanCtrlHome = 0x77,
  // Two extended codes the editor translates; which keys give them depends on the keyboard.
  kScanExtendedA0 = 0xA0,
  kScanExtendedA4 = 0xA4,
  // Around the keystrokes of a text pasted into the terminal (bracketed paste): scan codes no PC
  // key has. Between them come only characters, Tab and Enter, all of them text.
  kScanPasteBegin = 0xF0,
  kScanPasteEnd = 0xF1,
  // The terminal changed its size: handled by the host layer, never seen by a command.
  kScanResize = 0xF2,
};
constexpr bool IsPasteMarkScan(uint8_t scan) { return scan == kScanPasteBegin || scan == kScanPasteEnd; }
