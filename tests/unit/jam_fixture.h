// JAM bases written and read back byte by byte for the tests, with no code of the program: its
// own words, CRC and layout, so that a fault in the program's layout cannot hide in both.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace jamfix {

inline void Word32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void Word16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
inline uint32_t At32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes.at(at + i));
  return v;
}
inline uint16_t At16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) | (static_cast<uint8_t>(bytes.at(at + 1)) << 8));
}

// Bitwise CRC-32 over the text in lower case, seed all ones, not inverted at the end.
inline uint32_t LowerCrc(const std::string& text) {
  uint32_t crc = 0xFFFFFFFF;
  for (char ch : text) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (b >= 'A' && b <= 'Z') b += 32;
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return crc;
}

struct Field {
  uint16_t id;
  std::string data;
};

struct Message {
  std::vector<Field> fields;  // in the order stored
  std::string text;
  uint32_t attributes = 0x01000000;  // TypeEcho
  uint32_t date = 0, timesRead = 0, replyTo = 0, reply1st = 0, replyNext = 0;
  bool killedInIndex = false;  // index record FFFFFFFF FFFFFFFF
};

// A typical tossed echomail message.
inline Message Echo(const std::string& from, const std::string& to, const std::string& subject, const std::string& text) {
  Message m;
  m.fields = {{0, "2:2426/100"}, {2, from}, {3, to}, {6, subject}, {4, "2:2426/100 1a2b3c4d"}, {2001, "2426/100"}};
  m.text = text;
  return m;
}

struct Base {
  std::string jhr, jdt, jdx;
};

// The three files of a base with these messages, numbered from baseNumber.
inline Base Build(const std::vector<Message>& messages, uint32_t baseNumber = 1, uint32_t modCounter = 7) {
  Base b;
  b.jhr = "JAM";
  b.jhr += '\0';
  Word32(b.jhr, 0);           // created
  Word32(b.jhr, modCounter);  // ModCounter
  uint32_t active = 0;
  for (const Message& m : messages) active += !(m.attributes & 0x80000000u) && !m.killedInIndex;
  Word32(b.jhr, active);
  Word32(b.jhr, 0);
  Word32(b.jhr, baseNumber);
  b.jhr.resize(1024, '\0');
  uint32_t number = baseNumber;
  for (const Message& m : messages) {
    std::string sub;
    std::string to;
    for (const Field& f : m.fields) {
      Word16(sub, f.id);
      Word16(sub, 0);
      Word32(sub, static_cast<uint32_t>(f.data.size()));
      sub += f.data;
      if (f.id == 3) to = f.data;
    }
    const uint32_t offset = static_cast<uint32_t>(b.jhr.size());
    b.jhr += "JAM";
    b.jhr += '\0';
    Word16(b.jhr, 1);
    Word16(b.jhr, 0);
    for (uint32_t word : {static_cast<uint32_t>(sub.size()), m.timesRead, 0xFFFFFFFFu, 0xFFFFFFFFu, m.replyTo,
                          m.reply1st, m.replyNext, m.date, 0u, 0u, number, m.attributes, 0u,
                          static_cast<uint32_t>(b.jdt.size()), static_cast<uint32_t>(m.text.size()), 0u, 0u})
      Word32(b.jhr, word);
    b.jhr += sub;
    b.jdt += m.text;
    Word32(b.jdx, m.killedInIndex ? 0xFFFFFFFF : LowerCrc(to));
    Word32(b.jdx, m.killedInIndex ? 0xFFFFFFFF : offset);
    ++number;
  }
  return b;
}

// A message header as found in .jhr bytes, for checking what the program wrote.
struct Header {
  uint32_t subfieldLen, timesRead, msgIdCrc, replyCrc, replyTo, reply1st, replyNext, date, number, attributes,
      textOffset, textLength;
  std::vector<Field> fields;
};
inline Header HeaderAt(const std::string& jhr, uint32_t offset) {
  Header h;
  if (jhr.compare(offset, 4, std::string("JAM\0", 4)) != 0) throw std::runtime_error("no header signature");
  const size_t w = offset + 8;
  h.subfieldLen = At32(jhr, w);
  h.timesRead = At32(jhr, w + 4);
  h.msgIdCrc = At32(jhr, w + 8);
  h.replyCrc = At32(jhr, w + 12);
  h.replyTo = At32(jhr, w + 16);
  h.reply1st = At32(jhr, w + 20);
  h.replyNext = At32(jhr, w + 24);
  h.date = At32(jhr, w + 28);
  h.number = At32(jhr, w + 40);
  h.attributes = At32(jhr, w + 44);
  h.textOffset = At32(jhr, w + 52);
  h.textLength = At32(jhr, w + 56);
  for (size_t at = offset + 76; at < offset + 76 + h.subfieldLen;) {
    const uint32_t length = At32(jhr, at + 4);
    h.fields.push_back({At16(jhr, at), jhr.substr(at + 8, length)});
    at += 8 + length;
  }
  return h;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
inline void Save(const Base& b, const std::string& path) {
  WriteAll(path + ".jhr", b.jhr);
  WriteAll(path + ".jdt", b.jdt);
  WriteAll(path + ".jdx", b.jdx);
}

}  // namespace jamfix
