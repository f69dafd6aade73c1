// The user's record in the .jlr file: found by the CRC of the name (the file holds nothing else to
// match), replaced with the whole file at once.
#include <string>
#include <vector>

#include "msgbase/jam_base.h"
#include "msgbase/jam_format.h"

namespace {

std::string LastReadBytes(const JamBase& base) {
  std::string bytes;
  BinaryFile file;
  if (!OpenBinaryFile(base.path + ".jlr", BinaryOpen::ReadOnly, file)) return bytes;
  const long long length = BinaryFileLength(file);
  if (length <= 0) return bytes;
  bytes.resize(static_cast<size_t>(length));
  const long long got = ReadBinaryUpTo(file, 0, bytes.data(), bytes.size());
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return bytes;
}

// The offset of the user's record in the .jlr bytes; npos when there is none. A partial record at
// the end is no record.
size_t FindRecord(const std::string& bytes, uint32_t userCrc) {
  for (size_t at = 0; at + jam::kLastReadSize <= bytes.size(); at += jam::kLastReadSize)
    if (jam::Get32(reinterpret_cast<const uint8_t*>(bytes.data() + at)) == userCrc) return at;
  return std::string::npos;
}

}  // namespace

JamLastRead GetJamLastRead(const JamBase& base, const std::string& userName) {
  JamLastRead lastRead;
  const std::string bytes = LastReadBytes(base);
  const size_t at = FindRecord(bytes, JamCrc(userName));
  if (at == std::string::npos) return lastRead;
  const auto* record = reinterpret_cast<const uint8_t*>(bytes.data() + at);
  lastRead.lastRead = jam::Get32(record + 8);
  lastRead.highRead = jam::Get32(record + 12);
  return lastRead;
}

JamResult SetJamLastRead(JamBase& base, const std::string& userName, JamLastRead lastRead) {
  if (base.damaged) return JamResult::Damaged;
  if (!base.exists) return JamResult::NoMessage;
  if (!base.writable) return JamResult::ReadOnly;
  // Held so that two programs storing their users' records at once lose neither.
  if (!LockFirstByte(base.jhr, base.lockWaitMs)) return JamResult::Locked;
  std::string bytes = LastReadBytes(base);
  const uint32_t userCrc = JamCrc(userName);
  size_t at = FindRecord(bytes, userCrc);
  if (at == std::string::npos) {
    // A new record after the whole ones; a partial record at the end is kept behind it.
    at = bytes.size() - bytes.size() % jam::kLastReadSize;
    bytes.insert(at, jam::kLastReadSize, '\0');
  }
  auto* record = reinterpret_cast<uint8_t*>(bytes.data() + at);
  jam::Put32(record, userCrc);
  jam::Put32(record + 4, userCrc);  // the user id: this program has no user numbers of its own
  jam::Put32(record + 8, lastRead.lastRead);
  jam::Put32(record + 12, lastRead.highRead);
  const bool written = ReplaceBinaryFile(base.path + ".jlr", bytes.data(), bytes.size());
  UnlockFirstByte(base.jhr);
  return written ? JamResult::Ok : JamResult::WriteFailed;
}
