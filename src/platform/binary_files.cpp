/*
 * Wraps POSIX descriptors for files shared between programs. Reads and writes carry their own
 * offset and leave the descriptor's file position alone, so calls need no seek between them. Short
 * transfers and interrupted calls are continued in ReadBinaryUpTo and WriteAllAt, on which the
 * other transfers rest. An update of a shared file takes LockFirstByte first, then reads or
 * appends, then calls UnlockFirstByte. ReplaceBinaryFile works apart from this, on a path instead
 * of an open file.
 */
#include "platform/binary_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
  // Without this test, moving a file onto itself would close its descriptor.
  if (this != &other) {
    CloseBinaryFile(*this);
    fd = other.fd;
    other.fd = -1;
  }
  return *this;
}

BinaryFile::~BinaryFile() { CloseBinaryFile(*this); }

bool OpenBinaryFile(const std::string& path, BinaryOpen mode, BinaryFile& file) {
  // Closes what the object held, so reuse leaks no descriptor. Doing it before open also leaves
  // errno as open set it.
  CloseBinaryFile(file);
  int flags = O_CLOEXEC;
  switch (mode) {
    case BinaryOpen::ReadWrite: flags |= O_RDWR; break;
    case BinaryOpen::ReadOnly: flags |= O_RDONLY; break;
    case BinaryOpen::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case BinaryOpen::CreateOrOpen: flags |= O_RDWR | O_CREAT; break;
  }
  // The mode 0644 counts only when the call creates the file, and the umask may reduce it further.
  file.fd = open(path.c_str(), flags, 0644);
  return file.fd >= 0;
}

void CloseBinaryFile(BinaryFile& file) {
  if (file.fd >= 0) close(file.fd);
  // Marks the object closed, so the destructor after an explicit close does nothing.
  file.fd = -1;
}

long long BinaryFileLength(const BinaryFile& file) {
  struct stat info;
  if (file.fd < 0 || fstat(file.fd, &info) != 0) return -1;
  return info.st_size;
}

long long ReadBinaryUpTo(const BinaryFile& file, long long offset, void* buffer, size_t size) {
  if (file.fd < 0 || offset < 0) return -1;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(file.fd, static_cast<char*>(buffer) + done, size - done, offset + static_cast<long long>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // End of file ends the loop with a short count: 100 bytes asked at offset 80 of a 130-byte
    // file give 50, which ReadBinaryAt turns into false.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long long>(done);
}

bool ReadBinaryAt(const BinaryFile& file, long long offset, void* buffer, size_t size) {
  return ReadBinaryUpTo(file, offset, buffer, size) == static_cast<long long>(size);
}

static bool WriteAllAt(int fd, long long offset, const void* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, static_cast<const char*>(bytes) + done, size - done, offset + static_cast<long long>(done));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, since retrying it could loop for ever. Earlier
    // pieces may already be in the file when this returns false.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteBinaryAt(const BinaryFile& file, long long offset, const void* bytes, size_t size) {
  return file.fd >= 0 && offset >= 0 && WriteAllAt(file.fd, offset, bytes, size);
}

// The end is taken under the caller's base lock, so no other writer moves it meanwhile.
bool AppendBinary(const BinaryFile& file, const void* bytes, size_t size, long long* offset) {
  // A closed file gives -1 here, so no separate test is needed. After a failed write *offset stays
  // unset, so a caller that wants to truncate must know the old length itself.
  const long long end = BinaryFileLength(file);
  if (end < 0 || !WriteAllAt(file.fd, end, bytes, size)) return false;
  if (offset) *offset = end;
  return true;
}

bool TruncateBinary(const BinaryFile& file, long long length) {
  return file.fd >= 0 && ftruncate(file.fd, length) == 0;
}

static bool TryLockFirstByte(int fd) {
  // Zeroing the structure matters: open-file locks require l_pid to be 0.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

static long long MonotonicMs() {
  // The monotonic clock keeps the waiting time right when the system time is changed.
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

bool LockFirstByte(const BinaryFile& file, int waitMs) {
  if (file.fd < 0) return false;
  const long long deadline = MonotonicMs() + waitMs;
  for (;;) {
    if (TryLockFirstByte(file.fd)) return true;
    // EACCES and EAGAIN mean another holder has the byte, so waiting can help. Other errors, such
    // as EBADF for a file opened read-only, end the wait at once.
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return false;
    const long long left = deadline - MonotonicMs();
    if (left <= 0) return false;
    // Sleeps at most 50 ms at a time. With waitMs 120 the tries come at about 0, 50, 100 and 120
    // ms; with 0 there is a single try.
    const long long pause = left < 50 ? left : 50;
    timespec step = {static_cast<time_t>(pause / 1000), static_cast<long>((pause % 1000) * 1000000)};
    nanosleep(&step, nullptr);
  }
}

void UnlockFirstByte(const BinaryFile& file) {
  struct flock lock = {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  if (file.fd >= 0) fcntl(file.fd, F_OFD_SETLK, &lock);
}

bool ReplaceBinaryFile(const std::string& path, const void* bytes, size_t size) {
  mode_t mode = 0644;
  struct stat info;
  if (stat(path.c_str(), &info) == 0) mode = info.st_mode & 07777;
  std::string temporary = path + ".XXXXXX";
  // Created beside the target because rename works only within one file system.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp creates the file with mode 0600, so the wanted mode is set explicitly. The fsync must
  // precede the rename, or a crash could leave the new name on incomplete data.
  const bool written = WriteAllAt(fd, 0, bytes, size) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  // Rename puts a new file under the path: descriptors already open, and locks held through them,
  // still refer to the old one.
  if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}
