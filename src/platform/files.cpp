#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace {

// --- result and error codes -------------------------------------------------------------------

DosError DosCodeOfErrno(int error) {
  switch (error) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case ENOTEMPTY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOSPC:
    case EDQUOT: return kDosDiskFull;
    case EEXIST: return kDosFileExists;
    default: return kDosGeneralFailure;
  }
}

// The DOS code that goes with an injected result code.
DosError DosCodeOfResult(FileResult result) {
  switch (result) {
    case kFileNotFound: return kDosFileNotFound;
    case kFileTooManyOpen: return kDosTooManyOpen;
    case kFileDiskWriteError: return kDosDiskFull;
    case kFileCloseFailed: return kDosInvalidHandle;
    default: return kDosAccessDenied;
  }
}

void NoteErrno(Host& host, int error) { host.lastSystemError = DosCodeOfErrno(error); }

bool TooManyOpen(int error) { return error == EMFILE || error == ENFILE; }

// Test-only fault injection: true when this operation is the armed one.
bool FaultFires(Host& host, FaultKind kind, FileResult* code) {
  const int k = static_cast<int>(kind);
  ++host.faults.seen[k];
  if (host.faults.failAt[k] == 0 || host.faults.seen[k] != host.faults.failAt[k]) return false;
  *code = host.faults.code[k];
  host.lastSystemError = DosCodeOfResult(*code);
  return true;
}

// --- names ------------------------------------------------------------------------------------

char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = FoldChar(c);
  return folded;
}

std::string WithSlashes(const std::string& dosName) {
  std::string path = dosName;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A path with '/' separators split into its directory text (ending with '/', or empty) and its name.
std::string DirPartOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}
std::string LeafOf(const std::string& path) { return path.substr(DirPartOf(path).size()); }

// "" stands for the current directory in joined names; system calls need ".".
const char* DirForSystem(const std::string& hostDir) { return hostDir.empty() ? "." : hostDir.c_str(); }

long long NanosOf(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000ll + t.tv_nsec; }

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return NanosOf(now);
}

// --- directory listings -----------------------------------------------------------------------

// A listing proves a name absent only if no change after it can leave the directory's time as
// the listing saw it ("racily clean" otherwise). Linux stamps a change with its coarse clock, the
// time of the last tick (at most 10 ms old at HZ=100, the coarsest setting), rounded down to the
// file system's granularity: nanoseconds on ext4, XFS, btrfs, tmpfs; 10 ms on exFAT; 1 s on ext3
// and small ext4 inodes; 2 s on FAT. The directory's stat precedes the listing, so a change the
// listing missed came after it started and is stamped at least start - tick, rounded down. When
// the start is more than granularity + tick after the time seen, that stamp lies past it: 20 ms,
// or 2.01 s for a time on a whole second (granularity 1 or 2 s). Where times come from another
// clock or program (NFS, SMB, FUSE, 9p) nothing bounds them, and a missing name is listed again.
bool ListingSettled(const DirectoryListing& listing) {
  const long long margin = (listing.mtimeNs % 1000000000ll == 0) ? 2010000000ll : 20000000ll;
  return listing.localClockTimes && listing.listedAtNs - listing.mtimeNs > margin;
}

// File system types that <linux/magic.h> does not name.
constexpr unsigned long kZfsMagic = 0x2FC12FC1, kNtfs3Magic = 0x7366746E, kJfsMagic = 0x3153464A,
                        kBcachefsMagic = 0xCA451A4E;

// Whether the kernel itself stamps the directory's changes: a local file system.
bool TimesFromLocalClock(const std::string& hostDir) {
  struct statfs fs {};
  if (statfs(DirForSystem(hostDir), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
    case NILFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:  // also vfat
    case EXFAT_SUPER_MAGIC:
    case kZfsMagic:
    case kNtfs3Magic:
    case kJfsMagic:
    case kBcachefsMagic: return true;
    default: return false;
  }
}

bool ListingCurrent(const DirectoryListing& listing, const struct stat& dirStat) {
  return listing.mtimeNs == NanosOf(dirStat.st_mtim) && listing.inode == dirStat.st_ino &&
         listing.device == dirStat.st_dev && (!listing.provesAbsence || ListingSettled(listing));
}

bool ListingRemembered(const Host& host, const std::string& hostDir, const struct stat& dirStat) {
  auto found = host.listings.find(hostDir);
  return found != host.listings.end() && ListingCurrent(found->second, dirStat);
}

// An empty listing of a directory whose stat (taken before reading it) is dirStat.
DirectoryListing StartListing(const std::string& hostDir, const struct stat& dirStat) {
  DirectoryListing listing;
  listing.localClockTimes = TimesFromLocalClock(hostDir);
  listing.listedAtNs = NowNs();
  listing.mtimeNs = NanosOf(dirStat.st_mtim);
  listing.inode = dirStat.st_ino;
  listing.device = dirStat.st_dev;
  return listing;
}

void AddListedName(DirectoryListing& listing, const std::string& name) {
  auto [slot, inserted] = listing.byFoldedName.emplace(Folded(name), ListedName{name});
  if (inserted || name == slot->second.spelling) return;
  // Several spellings of one name: keep a fixed choice, whatever order readdir gives.
  slot->second.several = true;
  if (name < slot->second.spelling) slot->second.spelling = name;
}

DirectoryListing& RememberListing(Host& host, const std::string& hostDir, DirectoryListing&& listing) {
  DirectoryListing& stored = host.listings[hostDir];
  stored = std::move(listing);
  return stored;
}

// The listing of an existing directory, taken again unless the cached one is still current (or
// when the caller needs a listing that proves names absent). Returns nullptr when the directory
// cannot be read.
const DirectoryListing* ListingOf(Host& host, const std::string& hostDir, const struct stat& dirStat,
                                  bool proofOfAbsence = false) {
  if (ListingRemembered(host, hostDir, dirStat)) {
    const DirectoryListing& remembered = host.listings.find(hostDir)->second;
    if (remembered.provesAbsence || !proofOfAbsence) return &remembered;
  }

  DirectoryListing listing = StartListing(hostDir, dirStat);
  DIR* dir = opendir(DirForSystem(hostDir));
  if (!dir) {
    host.listings.erase(hostDir);
    return nullptr;
  }
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    AddListedName(listing, name);
  }
  closedir(dir);
  return &RememberListing(host, hostDir, std::move(listing));
}

enum class Presence { Exists, Missing, Unknown };

// What a name is looked up for: a file that should exist, or one about to be created, which the
// exclusive create itself guards.
enum class Lookup { Existing, Create };

// The on-disk spelling of `name` in an existing directory: the exact name when it exists, else a
// case-insensitive match, else the name as given.
std::string MatchInDirectory(Host& host, const std::string& hostDir, const struct stat& dirStat,
                             const std::string& name, Presence* presence, Lookup lookup = Lookup::Existing) {
  *presence = Presence::Unknown;
  const DirectoryListing* listing = ListingOf(host, hostDir, dirStat);
  if (!listing) return name;
  const std::string folded = Folded(name);
  auto found = listing->byFoldedName.find(folded);
  if (found == listing->byFoldedName.end() && !listing->provesAbsence && lookup == Lookup::Existing) {
    listing = ListingOf(host, hostDir, dirStat, true);
    if (!listing) return name;
    found = listing->byFoldedName.find(folded);
  }
  if (found == listing->byFoldedName.end()) {
    *presence = Presence::Missing;
    return name;
  }
  *presence = Presence::Exists;
  const ListedName& listed = found->second;
  if (listed.spelling == name) return name;
  // Another spelling is listed. The exact one may exist beside it, unless a listing that proves
  // names absent holds that one spelling only (a tosser's "1.msg" asked for as "1.MSG").
  if (listing->provesAbsence && !listed.several) return listed.spelling;
  struct stat exact {};
  if (stat((hostDir + name).c_str(), &exact) == 0) return name;
  return listed.spelling;
}

// Resolves a directory text that ends with '/' (or is empty) component by component.
std::string ResolveDirectoryUncached(Host& host, const std::string& dirPart) {
  std::string resolved = (!dirPart.empty() && dirPart[0] == '/') ? "/" : "";
  size_t start = 0;
  while (start < dirPart.size()) {
    size_t slash = dirPart.find('/', start);
    std::string component = dirPart.substr(start, slash - start);
    start = slash + 1;
    if (component.empty()) continue;
    if (component != "." && component != "..") {
      struct stat st {};
      if (stat((resolved + component).c_str(), &st) != 0) {
        struct stat dirStat {};
        if (stat(DirForSystem(resolved), &dirStat) == 0 && S_ISDIR(dirStat.st_mode)) {
          Presence presence;
          component = MatchInDirectory(host, resolved, dirStat, component, &presence);
        }
      }
    }
    resolved += component + "/";
  }
  return resolved;
}

// The host directory for a directory text ending with '/' (or empty); *dirStat receives its stat
// and the result tells whether it exists as a directory. The stat that validates a remembered
// resolution is the same one that checks the listing, so a probe costs one system call.
bool ResolveDirectory(Host& host, const std::string& dirPart, std::string& hostDir, struct stat* dirStat) {
  auto cached = host.resolvedDirectories.find(dirPart);
  if (cached != host.resolvedDirectories.end()) {
    if (stat(DirForSystem(cached->second), dirStat) == 0 && S_ISDIR(dirStat->st_mode)) {
      hostDir = cached->second;
      return true;
    }
    host.resolvedDirectories.erase(cached);
  }
  hostDir = ResolveDirectoryUncached(host, dirPart);
  if (stat(DirForSystem(hostDir), dirStat) != 0 || !S_ISDIR(dirStat->st_mode)) return false;
  host.resolvedDirectories[dirPart] = hostDir;
  return true;
}

struct Resolved {
  std::string path;
  std::string hostDir;
  bool dirExists = false;
  Presence presence = Presence::Unknown;
  bool listingCurrent = false;  // the directory's remembered names were current when resolved
};

// A DOS name with '/' separators, split into its directory text and its last component.
struct NameParts {
  std::string dirPart, leaf;
};

NameParts SplitName(const std::string& dosName) {
  const size_t separator = dosName.find_last_of("\\/");
  if (separator == std::string::npos) return NameParts{"", dosName};
  NameParts parts{dosName.substr(0, separator + 1), dosName.substr(separator + 1)};
  std::replace(parts.dirPart.begin(), parts.dirPart.end(), '\\', '/');
  return parts;
}

// A last component that names no file of its own: none, "." or "..".
bool NamesNoFile(const std::string& leaf) { return leaf.empty() || leaf == "." || leaf == ".."; }

Resolved ResolveParts(Host& host, const NameParts& name, Lookup lookup) {
  const std::string& dirPart = name.dirPart;
  const std::string& leaf = name.leaf;
  Resolved result;
  struct stat dirStat {};
  result.dirExists = ResolveDirectory(host, dirPart, result.hostDir, &dirStat);
  if (NamesNoFile(leaf)) {
    result.path = result.hostDir + leaf;
    return result;
  }
  if (!result.dirExists) {
    result.path = result.hostDir + leaf;
    result.presence = Presence::Missing;
    return result;
  }
  result.path = result.hostDir + MatchInDirectory(host, result.hostDir, dirStat, leaf, &result.presence, lookup);
  result.listingCurrent = ListingRemembered(host, result.hostDir, dirStat);
  return result;
}

Resolved ResolveDetailed(Host& host, const std::string& dosName, Lookup lookup = Lookup::Existing) {
  return ResolveParts(host, SplitName(dosName), lookup);
}

// After this program's own change to the directory of `resolved` (a name removed, a name added):
// when its remembered names were current just before, they follow the change and take the
// directory's new time, so the next probe needs no new listing. Otherwise they are dropped.
void FollowOwnChange(Host& host, const Resolved& resolved, const std::string& removed, const std::string& added) {
  auto found = host.listings.find(resolved.hostDir);
  if (found == host.listings.end()) return;
  DirectoryListing& listing = found->second;
  struct stat after {};
  if (!resolved.listingCurrent || stat(DirForSystem(resolved.hostDir), &after) != 0 ||
      after.st_ino != listing.inode || after.st_dev != listing.device) {
    host.listings.erase(found);
    return;
  }
  if (!removed.empty()) listing.byFoldedName.erase(Folded(removed));
  if (!added.empty()) AddListedName(listing, added);
  if (NanosOf(after.st_mtim) != listing.mtimeNs) {
    // The new time may also cover another program's change in the same tick.
    listing.mtimeNs = NanosOf(after.st_mtim);
    listing.provesAbsence = false;
  }
}

// A name the listing held that is gone, or one it missed that exists: another program changed the
// directory in a way its time did not show, and the names are listed again next time.
void ForgetListing(Host& host, const Resolved& resolved) { host.listings.erase(resolved.hostDir); }

// The DOS code for a name that could not be opened: path not found when its directory is missing.
void NoteOpenFailure(Host& host, const Resolved& resolved, int error) {
  if (error == ENOENT && !resolved.dirExists)
    host.lastSystemError = kDosPathNotFound;
  else
    NoteErrno(host, error);
}

// True when the listing already tells that the name does not exist; no system call is needed.
bool KnownMissing(Host& host, const Resolved& resolved) {
  if (resolved.presence != Presence::Missing) return false;
  host.lastSystemError = resolved.dirExists ? kDosFileNotFound : kDosPathNotFound;
  return true;
}

FileResult OpenResolved(Host& host, const Resolved& resolved, int flags, DosFile& file, FileResult createFailure) {
  file = DosFile{};
  const int fd = open(resolved.path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    NoteOpenFailure(host, resolved, error);
    if ((error == ENOENT && resolved.presence == Presence::Exists) ||
        (error == EEXIST && resolved.presence == Presence::Missing))
      ForgetListing(host, resolved);
    return TooManyOpen(error) ? kFileTooManyOpen : createFailure;
  }
  file.fd = fd;
  file.hostPath = resolved.path;
  return kFileOk;
}

FileResult CreateWithFlags(Host& host, const std::string& dosName, DosFile& file, int flags, bool* existed) {
  if (existed) *existed = false;
  FileResult injected = kFileOk;
  if (FaultFires(host, FaultKind::Create, &injected)) return injected;
  const Resolved resolved = ResolveDetailed(host, dosName, Lookup::Create);
  const FileResult result = OpenResolved(host, resolved, O_RDWR | O_CREAT | flags, file, kFileDirectoryFull);
  if (result != kFileOk && existed && host.lastSystemError == kDosFileExists) *existed = true;
  if (result == kFileOk) FollowOwnChange(host, resolved, "", LeafOf(resolved.path));
  return result;
}

FileResult WriteAll(int fd, const void* buffer, size_t size, int* error) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : ENOSPC;
      return kFileDiskWriteError;
    }
    done += static_cast<size_t>(n);
  }
  return kFileOk;
}

// Makes a rename in a directory durable; failures here cannot undo the rename, so they are ignored.
void SyncDirectory(const std::string& hostDir) {
  const int fd = open(DirForSystem(hostDir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Whether a listed entry is a regular file or a directory, without a stat where readdir says
// which; false for anything else, for an entry that vanished and for a dangling link.
bool IsFileOrDirectory(DIR* dir, const dirent& entry, bool* isDirectory) {
  if (entry.d_type == DT_REG || entry.d_type == DT_DIR) {
    *isDirectory = entry.d_type == DT_DIR;
    return true;
  }
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
  struct stat st {};
  if (fstatat(dirfd(dir), entry.d_name, &st, 0) != 0) return false;
  *isDirectory = S_ISDIR(st.st_mode);
  return *isDirectory || S_ISREG(st.st_mode);
}

// What a directory search gives: everything, or for scans that count names only, the names and
// kinds in directory order without the read-only bit (a system call per file).
enum class ListingDetail { Full, NamesOnly };

uint8_t AttributesOf(DIR* dir, const std::string& name, bool isDirectory, ListingDetail detail) {
  uint8_t attributes = isDirectory ? kDirectoryAttribute : kArchiveAttribute;
  const bool full = detail == ListingDetail::Full;
  if (!isDirectory && full && faccessat(dirfd(dir), name.c_str(), W_OK, AT_EACCESS) != 0)
    attributes |= kReadOnlyAttribute;
  if (!name.empty() && name[0] == '.') attributes |= kHiddenAttribute;
  return attributes;
}

}  // namespace

// --- public operations ------------------------------------------------------------------------

DosFile::DosFile(DosFile&& other) noexcept : fd(other.fd), hostPath(std::move(other.hostPath)) { other.fd = -1; }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) close(fd);
    fd = other.fd;
    hostPath = std::move(other.hostPath);
    other.fd = -1;
  }
  return *this;
}

DosFile::~DosFile() {
  if (fd >= 0) close(fd);
}

void ArmFault(Host& host, FaultKind kind, int n, FileResult code) {
  const int k = static_cast<int>(kind);
  host.faults.failAt[k] = n;
  host.faults.code[k] = code;
  host.faults.seen[k] = 0;
}

std::string ResolvePath(Host& host, const std::string& dosName) { return ResolveDetailed(host, dosName).path; }

FileResult OpenExistingFile(Host& host, const std::string& dosName, DosFile& file) {
  const Resolved resolved = ResolveDetailed(host, dosName);
  if (KnownMissing(host, resolved)) return kFileNotFound;
  return OpenResolved(host, resolved, O_RDWR, file, kFileNotFound);
}

bool FileOpens(Host& host, const std::string& dosName) {
  DosFile file;
  return OpenExistingFile(host, dosName, file) == kFileOk;
}

FileResult CreateFile(Host& host, const std::string& dosName, DosFile& file) {
  return CreateWithFlags(host, dosName, file, O_TRUNC, nullptr);
}

FileResult CreateNewFile(Host& host, const std::string& dosName, DosFile& file, bool* existed) {
  return CreateWithFlags(host, dosName, file, O_EXCL, existed);
}

namespace {

// Reads up to `want` bytes at the file's position, or at `offset` when that is not negative
// (one system call a piece instead of a seek and a read, the file's position left alone).
FileResult ReadBytes(Host& host, DosFile& file, void* buffer, size_t want, size_t* got, long long offset) {
  *got = 0;
  if (!file.isOpen()) return kFileNotOpenInput;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (*got < want) {
    const ssize_t n = offset < 0 ? read(file.fd, bytes + *got, want - *got)
                                 : pread(file.fd, bytes + *got, want - *got, static_cast<off_t>(offset) + *got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      NoteErrno(host, error);
      return error == EBADF ? kFileNotOpenInput : kFileReadPastEnd;
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return kFileOk;
}

// Exactly `want` bytes or kFileReadPastEnd.
FileResult ReadExactly(Host& host, DosFile& file, void* buffer, size_t want, long long offset) {
  size_t got = 0;
  const FileResult result = ReadBytes(host, file, buffer, want, &got, offset);
  if (result != kFileOk) return result;
  return got == want ? kFileOk : kFileReadPastEnd;
}

}  // namespace

FileResult ReadFileBytes(Host& host, DosFile& file, void* buffer, size_t want, size_t* got) {
  return ReadBytes(host, file, buffer, want, got, -1);
}

FileResult ReadFileExact(Host& host, DosFile& file, void* buffer, size_t want) {
  return ReadExactly(host, file, buffer, want, -1);
}

FileResult ReadFileAt(Host& host, DosFile& file, long long offset, void* buffer, size_t want) {
  if (offset < 0 && file.isOpen()) {
    NoteErrno(host, EINVAL);
    return kFileReadPastEnd;
  }
  return ReadExactly(host, file, buffer, want, std::max(offset, 0LL));
}

FileResult WriteFileBytes(Host& host, DosFile& file, const void* buffer, size_t size) {
  if (!file.isOpen()) return kFileNotOpenOutput;
  FileResult injected = kFileOk;
  if (FaultFires(host, FaultKind::Write, &injected)) return injected;
  int error = 0;
  const FileResult result = WriteAll(file.fd, buffer, size, &error);
  if (result != kFileOk) {
    NoteErrno(host, error);
    if (error == EBADF) return kFileNotOpenOutput;
  }
  return result;
}

FileResult SeekFile(Host& host, DosFile& file, long long offset) {
  if (!file.isOpen()) return kFileNotOpen;
  if (offset < 0 || lseek(file.fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    NoteErrno(host, offset < 0 ? EINVAL : errno);
    return kFileReadPastEnd;
  }
  return kFileOk;
}

FileResult SeekFileEnd(Host& host, DosFile& file) {
  if (!file.isOpen()) return kFileNotOpen;
  if (lseek(file.fd, 0, SEEK_END) < 0) {
    NoteErrno(host, errno);
    return kFileNotOpen;
  }
  return kFileOk;
}

long long FileSizeOf(Host&, DosFile& file) {
  struct stat st {};
  if (!file.isOpen() || fstat(file.fd, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

FileResult CloseFile(Host& host, DosFile& file) {
  if (!file.isOpen()) return kFileNotOpen;
  const int fd = file.fd;
  file.fd = -1;
  // After close(2) fails the descriptor is gone anyway (Linux); retrying could close another file.
  if (close(fd) != 0 && errno != EINTR) {
    NoteErrno(host, errno);
    return kFileCloseFailed;
  }
  return kFileOk;
}

FileResult DeleteFile(Host& host, const std::string& dosName) {
  FileResult injected = kFileOk;
  if (FaultFires(host, FaultKind::Delete, &injected)) return injected;
  const Resolved resolved = ResolveDetailed(host, dosName);
  if (KnownMissing(host, resolved)) return kFileNotFound;
  if (unlink(resolved.path.c_str()) != 0) {
    const int error = errno;
    NoteOpenFailure(host, resolved, error);
    return error == ENOENT || error == ENOTDIR ? kFileNotFound : kFileAccessDenied;
  }
  FollowOwnChange(host, resolved, LeafOf(resolved.path), "");
  return kFileOk;
}

FileResult RenameFile(Host& host, const std::string& fromDosName, const std::string& toDosName) {
  FileResult injected = kFileOk;
  if (FaultFires(host, FaultKind::Rename, &injected)) return injected;
  const Resolved from = ResolveDetailed(host, fromDosName);
  if (KnownMissing(host, from)) return kFileNotFound;
  Resolved to = ResolveDetailed(host, toDosName, Lookup::Create);
  // A new spelling of the same file ("1.msg" -> "1.MSG") takes the name exactly as given.
  if (to.path == from.path) to.path = to.hostDir + LeafOf(WithSlashes(toDosName));
  // DOS never renames over an existing file.
  struct stat existing {};
  if (to.path != from.path && stat(to.path.c_str(), &existing) == 0) {
    host.lastSystemError = kDosAccessDenied;
    return kFileAccessDenied;
  }
  if (rename(from.path.c_str(), to.path.c_str()) != 0) {
    const int error = errno;
    NoteOpenFailure(host, from, error);
    return error == ENOENT ? kFileNotFound : kFileAccessDenied;
  }
  if (from.hostDir == to.hostDir) {
    FollowOwnChange(host, from, LeafOf(from.path), LeafOf(to.path));
  } else {
    FollowOwnChange(host, from, LeafOf(from.path), "");
    FollowOwnChange(host, to, "", LeafOf(to.path));
  }
  return kFileOk;
}

FileResult ReplaceFileAtomically(Host& host, const std::string& dosName, const void* bytes, size_t size) {
  FileResult injected = kFileOk;
  if (FaultFires(host, FaultKind::Create, &injected)) return injected;
  const Resolved target = ResolveDetailed(host, dosName, Lookup::Create);
  const std::string hostDir = DirPartOf(target.path);

  // The temporary file keeps the target's permissions, so a replace does not change who may write it.
  mode_t mode = 0666;
  struct stat targetStat {};
  const bool targetExists = stat(target.path.c_str(), &targetStat) == 0;
  if (targetExists) mode = targetStat.st_mode & 07777;
  // DOS refuses to create over a read-only file; replacing it must not be a way around that.
  if (targetExists && faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
    NoteErrno(host, errno);
    return kFileDirectoryFull;
  }

  std::string tempPath;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".korvane-%ld-%d.tmp", static_cast<long>(getpid()), attempt);
    tempPath = hostDir + suffix;
    fd = open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    NoteOpenFailure(host, target, error);
    return TooManyOpen(error) ? kFileTooManyOpen : kFileDirectoryFull;
  }
  auto fail = [&](FileResult result) {
    close(fd);
    unlink(tempPath.c_str());
    return result;
  };
  if (targetExists && fchmod(fd, mode) != 0) {
    NoteErrno(host, errno);
    return fail(kFileDirectoryFull);
  }
  if (FaultFires(host, FaultKind::Write, &injected)) return fail(injected);
  int error = 0;
  if (WriteAll(fd, bytes, size, &error) != kFileOk || fsync(fd) != 0) {
    NoteErrno(host, error ? error : errno);
    return fail(kFileDiskWriteError);
  }
  if (close(fd) != 0) {
    NoteErrno(host, errno);
    unlink(tempPath.c_str());
    return kFileCloseFailed;
  }
  if (FaultFires(host, FaultKind::Rename, &injected)) {
    unlink(tempPath.c_str());
    return injected;
  }
  if (rename(tempPath.c_str(), target.path.c_str()) != 0) {
    NoteErrno(host, errno);
    unlink(tempPath.c_str());
    return kFileDirectoryFull;
  }
  SyncDirectory(hostDir);
  FollowOwnChange(host, target, "", LeafOf(target.path));
  return kFileOk;
}

bool FileExists(Host& host, const std::string& dosName) {
  const Resolved resolved = ResolveDetailed(host, dosName);
  if (resolved.presence == Presence::Missing) return false;
  struct stat st {};
  return stat(resolved.path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

DosError LastSystemErrorCode(const Host& host) { return host.lastSystemError; }

// --- directory search -------------------------------------------------------------------------

namespace {

bool MatchFrom(const std::string& pattern, size_t p, const std::string& name, size_t n) {
  // Iterative glob with one backtrack point: '*' matches any run, '?' exactly one character.
  size_t starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || FoldChar(pattern[p]) == FoldChar(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  if (MatchFrom(pattern, 0, name, 0)) return true;
  // As in DOS, "NAME.*" also finds "NAME" without an extension ("*.*" finds every name).
  if (name.find('.') == std::string::npos && pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
    return MatchFrom(pattern.substr(0, pattern.size() - 2), 0, name, 0);
  return false;
}

namespace {

FileResult ListEntries(Host& host, const std::string& pattern, std::vector<DirEntry>& entries, ListingDetail detail) {
  entries.clear();
  const std::string path = WithSlashes(pattern);
  const std::string dirPart = DirPartOf(path);
  const std::string wildcard = LeafOf(path);

  std::string hostDir;
  struct stat dirStat {};
  if (!ResolveDirectory(host, dirPart, hostDir, &dirStat)) {
    host.lastSystemError = kDosPathNotFound;
    return kFileNotFound;
  }
  // A search reads every name anyway; when the remembered names of the directory are out of date
  // they come from the same pass, so the probe that follows (an area scan is followed by opening
  // a message) needs no listing of its own.
  const bool remember = !ListingRemembered(host, hostDir, dirStat);
  DirectoryListing listing = remember ? StartListing(hostDir, dirStat) : DirectoryListing{};
  DIR* dir = opendir(DirForSystem(hostDir));
  if (!dir) {
    const int error = errno;
    host.lastSystemError = error == ENOENT || error == ENOTDIR ? kDosPathNotFound : DosCodeOfErrno(error);
    return kFileNotFound;
  }
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    bool isDirectory = false;
    if (name == "." || name == "..") continue;
    if (remember) AddListedName(listing, name);
    if (!WildcardMatch(wildcard, name)) continue;
    if (!IsFileOrDirectory(dir, *entry, &isDirectory)) continue;
    entries.push_back(DirEntry{name, AttributesOf(dir, name, isDirectory, detail)});
  }
  closedir(dir);
  if (remember) RememberListing(host, hostDir, std::move(listing));
  // Directory order differs between file systems; a fixed order keeps searches reproducible.
  if (detail == ListingDetail::Full)
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  if (entries.empty()) {
    host.lastSystemError = kDosNoMoreFiles;
    return kNoMoreFiles;
  }
  return kFileOk;
}

}  // namespace

FileResult ListMatchingEntries(Host& host, const std::string& pattern, std::vector<DirEntry>& entries) {
  return ListEntries(host, pattern, entries, ListingDetail::Full);
}

FileResult ListMatchingNames(Host& host, const std::string& pattern, std::vector<DirEntry>& entries) {
  return ListEntries(host, pattern, entries, ListingDetail::NamesOnly);
}

// --- text files -------------------------------------------------------------------------------

namespace {

constexpr size_t kTextChunk = 4096;

// The next byte, reading another chunk when the buffer is used up; false at the end of the file.
bool PeekTextByte(Host& host, TextReader& reader, uint8_t* byte) {
  if (reader.atEnd) return false;
  if (reader.pos >= reader.buffer.size()) {
    reader.buffer.resize(kTextChunk);
    size_t got = 0;
    // A read error ends the text like the end of the file does.
    if (ReadFileBytes(host, reader.file, reader.buffer.data(), kTextChunk, &got) != kFileOk) got = 0;
    reader.buffer.resize(got);
    reader.pos = 0;
    if (got == 0) {
      reader.atEnd = true;
      return false;
    }
  }
  *byte = reader.buffer[reader.pos];
  if (*byte == kEndOfFile) {
    reader.atEnd = true;
    return false;
  }
  return true;
}

}  // namespace

FileResult OpenTextFile(Host& host, const std::string& dosName, TextReader& reader) {
  reader.buffer.clear();
  reader.pos = 0;
  reader.atEnd = false;
  return OpenExistingFile(host, dosName, reader.file);
}

bool ReadTextLine(Host& host, TextReader& reader, std::string& line, size_t maxLength) {
  line.clear();
  uint8_t byte = 0;
  if (!PeekTextByte(host, reader, &byte)) return false;
  while (PeekTextByte(host, reader, &byte)) {
    ++reader.pos;
    if (byte == kLineFeed) return true;
    if (byte == kCarriageReturn) {
      if (PeekTextByte(host, reader, &byte) && byte == kLineFeed) ++reader.pos;
      return true;
    }
    if (line.size() < maxLength) line.push_back(static_cast<char>(byte));
  }
  return true;  // the last line without a line end
}

namespace {

// A directory text ending in a separator (or empty) is resolved by the same stat that reads it.
bool StatDirectory(Host& host, const std::string& dosDirectory, std::string& hostDir, struct stat& dirStat) {
  const NameParts name = SplitName(dosDirectory);
  if (name.leaf.empty()) return ResolveDirectory(host, name.dirPart, hostDir, &dirStat);
  hostDir = ResolvePath(host, dosDirectory);
  return stat(DirForSystem(hostDir), &dirStat) == 0 && S_ISDIR(dirStat.st_mode);
}

}  // namespace

DirectoryStamp StampDirectory(Host& host, const std::string& dosDirectory) {
  std::string hostDir;
  struct stat dirStat;
  if (!StatDirectory(host, dosDirectory, hostDir, dirStat)) return DirectoryStamp{};
  const DirectoryListing seen = StartListing(hostDir, dirStat);
  return DirectoryStamp{seen.mtimeNs, seen.device, seen.inode, seen.listedAtNs, seen.localClockTimes};
}

bool DirectoryChangedSince(Host& host, const std::string& dosDirectory, const DirectoryStamp& stamp) {
  std::string hostDir;
  struct stat dirStat;
  if (!StatDirectory(host, dosDirectory, hostDir, dirStat)) return true;
  DirectoryListing seen;
  seen.mtimeNs = stamp.mtimeNs;
  seen.device = stamp.device;
  seen.inode = stamp.inode;
  seen.listedAtNs = stamp.takenAtNs;
  seen.localClockTimes = stamp.localClockTimes;
  return !ListingCurrent(seen, dirStat);
}
