// DOS file semantics on a Linux file system: '\' and '/' separate components, existing names
// resolve case-insensitively, result codes are the program's own (never errno).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_codes.h"
#include "platform/host.h"

// An open file closes itself when it goes; CloseFile remains for writers that must know whether
// the close succeeded. Moved, never copied.
struct DosFile {
  int fd = -1;
  std::string hostPath;  // the resolved Linux path
  DosFile() = default;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();
  bool isOpen() const { return fd >= 0; }
};

// The resolved host path of a DOS-style name: separators turned to '/', each component matched
// case-insensitively when its exact name does not exist. A missing last component keeps the
// spelling given (so a new file is created under the exact name).
std::string ResolvePath(Host& host, const std::string& dosName);

// Opens an existing file for reading and writing (a file that cannot be written counts as
// missing): kFileNotFound, kFileTooManyOpen. A file already open in `file` is closed first.
FileResult OpenExistingFile(Host& host, const std::string& dosName, DosFile& file);
// True when OpenExistingFile would open the file (it is opened and closed again).
bool FileOpens(Host& host, const std::string& dosName);
// Creates a file, emptying an existing one: kFileDirectoryFull, kFileTooManyOpen.
FileResult CreateFile(Host& host, const std::string& dosName, DosFile& file);
// Creates a file that must not exist yet (O_EXCL): kFileDirectoryFull also when it exists;
// *existed tells the two apart.
FileResult CreateNewFile(Host& host, const std::string& dosName, DosFile& file, bool* existed = nullptr);
// Reads up to `want` bytes; *got receives the count (fewer at the end of the file is no error).
FileResult ReadFileBytes(Host& host, DosFile& file, void* buffer, size_t want, size_t* got);
// Reads exactly `want` bytes or fails with kFileReadPastEnd.
FileResult ReadFileExact(Host& host, DosFile& file, void* buffer, size_t want);
// Reads exactly `want` bytes at `offset`, leaving the file's position where it was; fails with
// kFileReadPastEnd (also for a negative offset).
FileResult ReadFileAt(Host& host, DosFile& file, long long offset, void* buffer, size_t want);
// Writes all bytes or fails with kFileDiskWriteError.
FileResult WriteFileBytes(Host& host, DosFile& file, const void* buffer, size_t size);
FileResult SeekFile(Host& host, DosFile& file, long long offset);
FileResult SeekFileEnd(Host& host, DosFile& file);
long long FileSizeOf(Host& host, DosFile& file);  // -1 when not open
FileResult CloseFile(Host& host, DosFile& file);          // kFileCloseFailed
FileResult DeleteFile(Host& host, const std::string& dosName);
FileResult RenameFile(Host& host, const std::string& fromDosName, const std::string& toDosName);
// Replaces a whole file: written to a temporary file in the same directory and renamed over the
// old one, so a crash or full disk never leaves a half-written file. An existing file keeps its
// spelling and permissions; one that cannot be written is refused (kFileDirectoryFull), as a
// create over it would be.
FileResult ReplaceFileAtomically(Host& host, const std::string& dosName, const void* bytes, size_t size);

// What a directory looked like at a moment, so that a later change to it (another program adding
// or removing a file) can be seen without listing it again.
struct DirectoryStamp {
  long long mtimeNs = -1;
  unsigned long long device = 0, inode = 0;
  long long takenAtNs = 0;
  bool localClockTimes = false;  // see DirectoryListing
};
DirectoryStamp StampDirectory(Host& host, const std::string& dosDirectory);
// True when the directory changed since the stamp, or when that cannot be told (a change in the
// same timestamp tick as the stamp, a directory that is gone).
bool DirectoryChangedSince(Host& host, const std::string& dosDirectory, const DirectoryStamp& stamp);
bool FileExists(Host& host, const std::string& dosName);

// Test-only: makes the nth operation of a kind (counted from now) fail with result code `code`.
// Create counts CreateFile, CreateNewFile and the temporary file of ReplaceFileAtomically; Write
// counts WriteFileBytes and the write of ReplaceFileAtomically; Rename counts RenameFile and the
// rename of ReplaceFileAtomically; Delete counts DeleteFile. n = 0 disarms.
void ArmFault(Host& host, FaultKind kind, int n, FileResult code);

// The DOS error code of the last failed operating-system call (2 file not found, 3 path not found,
// 4 too many open files, 5 access denied, ...), for the editor's file commands that show it.
DosError LastSystemErrorCode(const Host& host);

// Directory search: entries of a directory matching a DOS wildcard pattern ('*', '?'),
// case-insensitively. Attribute bits as DOS gives them (04h system is never set).
constexpr uint8_t kReadOnlyAttribute = 0x01;
constexpr uint8_t kHiddenAttribute = 0x02;
constexpr uint8_t kDirectoryAttribute = 0x10;
constexpr uint8_t kArchiveAttribute = 0x20;
struct DirEntry {
  std::string name;
  uint8_t attributes = 0;
};
// pattern: a directory text followed by a wildcard name ("MAIL\\*.MSG"). Returns kFileOk with the
// matching entries sorted by name (directories included, flagged 10h; names starting with '.' are
// hidden, 02h; "." and ".." are left out), kNoMoreFiles when nothing matches, or kFileNotFound
// when the directory does not exist (LastSystemErrorCode then gives 3, path not found).
FileResult ListMatchingEntries(Host& host, const std::string& pattern, std::vector<DirEntry>& entries);
// The same for scans that only count names: without the read-only bit (01h never set) and in
// directory order, so a large area costs about what a bare listing costs.
FileResult ListMatchingNames(Host& host, const std::string& pattern, std::vector<DirEntry>& entries);
bool WildcardMatch(const std::string& pattern, const std::string& name);  // case-insensitive

// Text files: lines ended by CR LF, LF or CR; a Ctrl-Z byte (26) ends the file. The file closes
// with the reader.
struct TextReader {
  DosFile file;
  std::vector<uint8_t> buffer;
  size_t pos = 0;
  bool atEnd = false;
};
FileResult OpenTextFile(Host& host, const std::string& dosName, TextReader& reader);
// Reads one line, cut to maxLength bytes (the rest of a longer line is skipped).
// Returns false at the end of the file (no line read).
bool ReadTextLine(Host& host, TextReader& reader, std::string& line, size_t maxLength);
