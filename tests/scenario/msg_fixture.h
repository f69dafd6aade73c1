// Byte-exact stored message files for test fixtures.
//
//   FixtureMessage m;            // sensible defaults: a message from 2426/1 to the point's boss
//   m.to = "Tom Gardner";
//   m.text = "Hello\r\nWorld";
//   scenario.WriteFile("MAIL/7.MSG", MessageBytes(m));
//
// The file is the 190-byte header (numbers little-endian 16-bit, texts NUL-padded and cut to their
// field, so a 36-character name has no NUL) followed by the text and, unless endWithNul is false,
// one NUL byte. StoredNumber / StoredText read fields back out of a file's bytes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

struct FixtureMessage {
  std::string from = "Jim Sender";
  std::string to = "Tom Gardner";
  std::string subject = "Test message";
  std::string date = " 1 May 87  12:00:00";  // stored as given, cut to 20 bytes
  int16_t origNet = 2426, origNode = 1;
  int16_t destNet = 2426, destNode = 100;
  int16_t timesRead = 0;
  int16_t cost = 0;
  uint16_t attributes = 0;
  std::string text;
  bool endWithNul = true;
};

namespace msg_fixture {
inline void PutText(std::string& header, size_t offset, size_t width, const std::string& text) {
  header.replace(offset, std::min(text.size(), width), text, 0, std::min(text.size(), width));
}
inline void PutNumber(std::string& header, size_t offset, uint16_t value) {
  header[offset] = static_cast<char>(value & 0xFF);
  header[offset + 1] = static_cast<char>(value >> 8);
}
}  // namespace msg_fixture

inline std::string MessageBytes(const FixtureMessage& m) {
  using namespace msg_fixture;
  std::string header(190, '\0');
  PutText(header, 0, 36, m.from);
  PutText(header, 36, 36, m.to);
  PutText(header, 72, 72, m.subject);
  PutText(header, 144, 20, m.date);
  PutNumber(header, 164, static_cast<uint16_t>(m.timesRead));
  PutNumber(header, 166, static_cast<uint16_t>(m.destNode));
  PutNumber(header, 168, static_cast<uint16_t>(m.origNode));
  PutNumber(header, 170, static_cast<uint16_t>(m.cost));
  PutNumber(header, 172, static_cast<uint16_t>(m.origNet));
  PutNumber(header, 174, static_cast<uint16_t>(m.destNet));
  PutNumber(header, 186, m.attributes);
  return header + m.text + (m.endWithNul ? std::string(1, '\0') : std::string());
}

// A LASTREAD file's two bytes.
inline std::string LastReadBytes(int16_t value) {
  std::string bytes(2, '\0');
  msg_fixture::PutNumber(bytes, 0, static_cast<uint16_t>(value));
  return bytes;
}

inline int16_t StoredNumber(const std::string& file, size_t offset) {
  if (file.size() < offset + 2) return 0;
  return static_cast<int16_t>(static_cast<uint8_t>(file[offset]) | (static_cast<uint8_t>(file[offset + 1]) << 8));
}

inline std::string StoredText(const std::string& file, size_t offset, size_t width) {
  std::string field = file.substr(std::min(offset, file.size()), width);
  return field.substr(0, field.find('\0'));
}

// A KORVANE.CFG for whole-program scenarios: the user, the main mail directory (ending with its
// separator) and any further keyword lines, each line ended by CR LF.
inline std::string PointConfig(const std::string& userName, const std::string& mailDirectory,
                               const std::string& moreLines = "") {
  return "POINT USERNAME " + userName + "\r\nDIRECTORY MAIL " + mailDirectory +
         "\r\nPOINT NET 2426\r\nPOINT NODE 100\r\nBOSS NET 2426\r\nBOSS NODE 100\r\n" + moreLines;
}
