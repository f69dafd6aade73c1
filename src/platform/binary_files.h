// Record files that several programs share: reads and writes at offsets, appends, the byte lock
// that message bases take before an update, and whole-file replacement that a crash cannot tear.
// Paths are host paths as given (no DOS name resolution); results are plain booleans, since the
// callers turn them into their own clear failures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// An open file that closes itself. Moved, never copied.
struct BinaryFile {
  int fd = -1;
  BinaryFile() = default;
  explicit BinaryFile(int descriptor) : fd(descriptor) {}
  BinaryFile(BinaryFile&& other) noexcept : fd(other.fd) { other.fd = -1; }
  BinaryFile& operator=(BinaryFile&& other) noexcept;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;
  ~BinaryFile();
  bool isOpen() const { return fd >= 0; }
};

enum class BinaryOpen { ReadWrite, ReadOnly, CreateNew, CreateOrOpen };
// Opens a file; CreateNew makes one that must not exist yet, CreateOrOpen makes one when it is
// missing. False when it cannot be opened (errno tells why).
bool OpenBinaryFile(const std::string& path, BinaryOpen mode, BinaryFile& file);
void CloseBinaryFile(BinaryFile& file);
// The file's length in bytes; -1 when it cannot be told.
long long BinaryFileLength(const BinaryFile& file);
// Exactly `size` bytes at `offset`; false when fewer are there.
bool ReadBinaryAt(const BinaryFile& file, long long offset, void* buffer, size_t size);
// Up to `size` bytes at `offset`; the count read, -1 on an error.
long long ReadBinaryUpTo(const BinaryFile& file, long long offset, void* buffer, size_t size);
bool WriteBinaryAt(const BinaryFile& file, long long offset, const void* bytes, size_t size);
// Writes at the file's end; *offset gets where the bytes went.
bool AppendBinary(const BinaryFile& file, const void* bytes, size_t size, long long* offset);
// Cuts the file back to `length` bytes (undoing an append that could not be finished).
bool TruncateBinary(const BinaryFile& file, long long length);

// The write lock of the file's first byte, as programs sharing a message base take it. It is an
// open-file lock: it conflicts with every other holder, another program's or another descriptor
// of this one. Tries again until `waitMs` milliseconds have passed; false when it never got it.
bool LockFirstByte(const BinaryFile& file, int waitMs);
void UnlockFirstByte(const BinaryFile& file);

// Replaces a whole file: written to a temporary file beside it, flushed to disk and renamed over
// the old one, so that a crash leaves the old file or the new one. An existing file keeps its
// permissions.
bool ReplaceBinaryFile(const std::string& path, const void* bytes, size_t size);
