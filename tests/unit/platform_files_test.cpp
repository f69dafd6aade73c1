/*
 * Checks a DOS-style file layer over a case-sensitive disk: names with backslashes in any letter
 * case must find the right file, and failures must give the right result and system error code. A
 * test that touches the disk builds its own Scenario, puts files there directly, calls the layer
 * through s.host, then looks at the disk again through the Scenario or std::filesystem. Paths such
 * as "mail/lastread" go both to Scenario and to plain calls like chmod, so the tests need the
 * Scenario's directory as working directory. Steps within a test depend on their order, because
 * the host carries remembered listings, armed faults and the last error code from call to call.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/files.h"
#include "scenario/harness.h"

namespace fs = std::filesystem;

namespace {

// Sorted by byte value because directory iteration has no fixed order; capitals therefore come
// before small letters, as in "NEW.MSG", "lastread". Dot files are included, so a leftover
// temporary file would show up in a comparison.
std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The name on disk that a DOS name opened as an existing file ("" when it did not open).
std::string OpenedName(Host& host, const std::string& dosName) {
  DosFile file;
  if (OpenExistingFile(host, dosName, file) != kFileOk) return "";
  // The path is read after the close, so this relies on CloseFile leaving hostPath in place.
  CloseFile(host, file);
  return file.hostPath;
}

// Gives the first failure of create or write; the result of the close is dropped. After a failed
// write the created file stays on disk.
FileResult CreateWithBytes(Host& host, const std::string& dosName, const std::string& bytes) {
  DosFile file;
  FileResult result = CreateFile(host, dosName, file);
  if (result != kFileOk) return result;
  result = WriteFileBytes(host, file, bytes.data(), bytes.size());
  CloseFile(host, file);
  return result;
}

// Now plus secondsFromNow, for a directory's times: in the past, as in an area not changed for a
// while; ahead, as a change in the same timestamp tick as a listing would leave it.
timespec DirectoryTimeFromNow(int secondsFromNow) {
  timespec time;
  clock_gettime(CLOCK_REALTIME, &time);
  time.tv_sec += secondsFromNow;
  return time;
}

// Sets both of a directory's times.
bool SetDirectoryTime(const char* dir, const timespec& time) {
  // utimensat takes the access time first and the modification time second.
  const timespec times[2] = {time, time};
  return utimensat(AT_FDCWD, dir, times, 0) == 0;
}

// Compares the path that was opened, not just success: parts found on disk take the disk's
// spelling, so ".\\net\\2.Msg" gives "./Net/2.MSG" with the leading dot kept.
TEST(PlatformFiles, ExistingNamesResolveCaseInsensitively) {
  Scenario s;
  s.WriteFile("mail/echo1/1.msg", "one");
  s.WriteFile("mail/echo1/LASTREAD", "lr");
  s.WriteFile("Net/2.MSG", "two");
  // The last three rows fail for different reasons: no such file, no such directory, and a file
  // used as if it were a directory.
  struct Case {
    const char* dosName;
    const char* opened;  // "" = not found
  } cases[] = {
      {"MAIL\\ECHO1\\1.MSG", "mail/echo1/1.msg"},
      {"mail\\echo1\\lastread", "mail/echo1/LASTREAD"},
      {"Mail/Echo1\\LastRead", "mail/echo1/LASTREAD"},
      {"NET\\2.msg", "Net/2.MSG"},
      {".\\net\\2.Msg", "./Net/2.MSG"},
      {"MAIL\\ECHO1\\3.MSG", ""},
      {"MAIL\\ECHO2\\1.MSG", ""},
      {"mail\\echo1\\1.msg\\x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenedName(s.host, c.dosName), c.opened) << c.dosName;
  EXPECT_EQ(OpenedName(s.host, s.dir + "\\MAIL\\ECHO1\\1.MSG"), s.dir + "/mail/echo1/1.msg");
  // The name does resolve, but to a directory, which does not count as a file.
  EXPECT_FALSE(FileExists(s.host, "MAIL\\ECHO1"));
  EXPECT_TRUE(FileExists(s.host, "NET\\2.MSG"));
}

TEST(PlatformFiles, AnExactSpellingWinsOverAnotherCaseOfIt) {
  Scenario s;
  s.WriteFile("1.MSG", "upper");
  s.WriteFile("1.msg", "lower");
  EXPECT_EQ(OpenedName(s.host, "1.MSG"), "1.MSG");
  EXPECT_EQ(OpenedName(s.host, "1.msg"), "1.msg");
  // Neither spelling on disk is exact here, so either file may be opened; the test only asks that
  // one is.
  EXPECT_NE(OpenedName(s.host, "1.Msg"), "");

  // A remembered listing that holds one spelling answers for the others; once another program
  // adds the exact spelling beside it, that one wins.
  s.WriteFile("area/2.msg", "lower");
  // Moves the last change clearly before the listing about to be taken. With a fresh time the
  // listing could fall in the tick of the change and not be relied on, and the remembered case
  // would go untested.
  ASSERT_TRUE(SetDirectoryTime("area", DirectoryTimeFromNow(-1)));
  EXPECT_EQ(OpenedName(s.host, "AREA\\2.MSG"), "area/2.msg");
  // The same open again, now that the first one has had the chance to leave a listing behind.
  EXPECT_EQ(OpenedName(s.host, "AREA\\2.MSG"), "area/2.msg");
  s.WriteFile("area/2.MSG", "upper");
  EXPECT_EQ(OpenedName(s.host, "AREA\\2.MSG"), "area/2.MSG");
  EXPECT_EQ(OpenedName(s.host, "AREA\\2.msg"), "area/2.msg");
}

TEST(PlatformFiles, NewFilesTakeTheGivenNameUnlessACaseMatchExists) {
  Scenario s;
  s.WriteFile("mail/lastread", "old");
  // The match in another case is overwritten under its old name, so "lastread" gets the new bytes
  // and no LASTREAD appears beside it.
  ASSERT_EQ(CreateWithBytes(s.host, "MAIL\\LASTREAD", "new"), kFileOk);
  ASSERT_EQ(CreateWithBytes(s.host, "MAIL\\NEW.MSG", "n"), kFileOk);
  EXPECT_EQ(NamesIn("mail"), (std::vector<std::string>{"NEW.MSG", "lastread"}));
  EXPECT_EQ(s.ReadFile("mail/lastread"), "new");

  // Exclusive creation sees another spelling of the name as taken.
  DosFile file;
  bool existed = false;
  // A taken name and a missing directory both give kFileDirectoryFull; only the existed flag tells
  // them apart.
  EXPECT_EQ(CreateNewFile(s.host, "mail\\new.msg", file, &existed), kFileDirectoryFull);
  EXPECT_TRUE(existed);
  // existed is still true from the call before, so a successful creation has to reset it.
  ASSERT_EQ(CreateNewFile(s.host, "MAIL\\7.msg", file, &existed), kFileOk);
  EXPECT_FALSE(existed);
  CloseFile(s.host, file);
  // The directory part takes the spelling on disk, "mail", while the new last part keeps the one
  // given, "7.msg".
  EXPECT_TRUE(s.Exists("mail/7.msg"));

  // A file in a directory that does not exist cannot be created.
  EXPECT_EQ(CreateNewFile(s.host, "NOWHERE\\1.MSG", file, &existed), kFileDirectoryFull);
  EXPECT_FALSE(existed);
  EXPECT_EQ(LastSystemErrorCode(s.host), kDosPathNotFound);
}

// All three failures give kFileNotFound, so the system code is what separates a missing file, a
// missing directory and a directory opened as a file.
TEST(PlatformFiles, OpenFailuresGiveResultAndSystemCodes) {
  Scenario s;
  s.MakeDir("area");
  DosFile file;
  EXPECT_EQ(OpenExistingFile(s.host, "AREA\\9.MSG", file), kFileNotFound);
  EXPECT_EQ(LastSystemErrorCode(s.host), kDosFileNotFound);
  EXPECT_EQ(OpenExistingFile(s.host, "MISSING\\9.MSG", file), kFileNotFound);
  EXPECT_EQ(LastSystemErrorCode(s.host), kDosPathNotFound);
  EXPECT_EQ(OpenExistingFile(s.host, "AREA", file), kFileNotFound);  // a directory is no file
  EXPECT_EQ(LastSystemErrorCode(s.host), kDosAccessDenied);
  EXPECT_FALSE(file.isOpen());
}

TEST(PlatformFiles, AFileThatCannotBeWrittenCountsAsMissingReadOnlyAndUnreplaceable) {
  Scenario s;
  s.WriteFile("area/1.MSG", "locked");
  s.WriteFile("area/2.MSG", "open");
  chmod(s.dir.c_str(), 0755);
  // Anyone may write in the directory, so a plain rename over 1.MSG would be allowed there. The
  // refusal to replace it has to come from the file's own mode.
  chmod((s.dir + "/area").c_str(), 0777);
  chmod((s.dir + "/area/1.MSG").c_str(), 0444);
  chmod((s.dir + "/area/2.MSG").c_str(), 0666);
  // The lambda returns the number of the step that failed, or 0, so the status seen by the parent
  // tells which check went wrong.
  const int status = RunInChild(true, [&] {
    DosFile file;
    if (OpenExistingFile(s.host, "AREA\\1.MSG", file) != kFileNotFound) return 1;
    if (LastSystemErrorCode(s.host) != kDosAccessDenied) return 2;
    if (OpenExistingFile(s.host, "AREA\\2.MSG", file) != kFileOk) return 3;
    std::vector<DirEntry> entries;
    if (ListMatchingEntries(s.host, "AREA\\*.MSG", entries) != kFileOk || entries.size() != 2) return 4;
    // The unwritable file differs from the other only by bit 0x01. The indexes count on the
    // entries coming in name order.
    if (entries[0].attributes != 0x21 || entries[1].attributes != 0x20) return 5;
    if (ReplaceFileAtomically(s.host, "AREA\\1.MSG", "new", 3) != kFileDirectoryFull) return 6;
    if (CreateWithBytes(s.host, "AREA\\1.MSG", "new") != kFileDirectoryFull) return 7;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(s.ReadFile("area/1.MSG"), "locked");
}

// The pattern has to cover the whole name, so "*.MSG" rejects "1.MSG.bak". A "?" takes exactly one
// character, so "1?.MSG" rejects "1.MSG", while a trailing ".*" also accepts a name without a dot.
// Bytes 0x82 and 0x90 stay different.
TEST(PlatformFiles, WildcardsFollowDosRulesWithoutCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.MSG", "1.msg", true},      {"*.MSG", "12.MSG", true},     {"*.MSG", "LASTREAD", false},
      {"*.MSG", "1.MSG.bak", false}, {"*.MSG", "1.MSGX", false},    {"*.*", "LASTREAD", true},
      {"*.*", "a.b.c", true},        {"*", "LASTREAD", true},       {"?.MSG", "7.msg", true},
      {"?.MSG", "17.MSG", false},    {"1?.MSG", "1.MSG", false},    {"LASTREAD", "lastread", true},
      {"LAST*", "lastread", true},   {"*READ", "LASTREAD", true},   {"*A*A*", "banana", true},
      {"*A*A*", "bnn", false},       {"NAME.*", "name", true},      {"NAME.*", "names", false},
      {"\x82*", "\x82X", true},      {"\x82*", "\x90X", false},     {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

TEST(PlatformFiles, DirectorySearchListsMatchesWithAttributes) {
  Scenario s;
  s.WriteFile("mail/2.MSG", "");
  s.WriteFile("mail/1.msg", "");
  s.WriteFile("mail/LASTREAD", "");
  s.WriteFile("mail/.hidden.msg", "");
  s.MakeDir("mail/sub.msg");
  std::vector<DirEntry> entries;
  ASSERT_EQ(ListMatchingEntries(s.host, "MAIL\\*.MSG", entries), kFileOk);
  std::vector<std::pair<std::string, int>> found;
  for (const DirEntry& e : entries) found.emplace_back(e.name, e.attributes);
  // Order is checked along with content. The dot file carries bit 0x02 as well as 0x20, and the
  // subdirectory is listed too, with 0x10 alone.
  EXPECT_EQ(found, (std::vector<std::pair<std::string, int>>{
                       {".hidden.msg", 0x22}, {"1.msg", 0x20}, {"2.MSG", 0x20}, {"sub.msg", 0x10}}));

  // No match in an existing directory is kNoMoreFiles, unlike a missing directory below. entries
  // still holds four items from the last search, so the call must also empty it.
  EXPECT_EQ(ListMatchingEntries(s.host, "MAIL\\*.ZZZ", entries), kNoMoreFiles);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(ListMatchingEntries(s.host, "NOPE\\*.MSG", entries), kFileNotFound);
  EXPECT_EQ(LastSystemErrorCode(s.host), kDosPathNotFound);
  ASSERT_EQ(ListMatchingEntries(s.host, "mail/last*", entries), kFileOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "LASTREAD");
}

TEST(PlatformFiles, RememberedListingsFollowChangesMadeBehindTheirBack) {
  Scenario s;
  s.WriteFile("area/1.msg", "1");
  EXPECT_FALSE(FileExists(s.host, "AREA\\5.MSG"));  // the listing is now remembered
  EXPECT_TRUE(FileExists(s.host, "AREA\\1.MSG"));

  // A name remembered in exactly its spelling still follows another program removing or
  // renaming it.
  s.WriteFile("area/2.msg", "2");
  s.WriteFile("area/3.msg", "3");
  EXPECT_EQ(OpenedName(s.host, "AREA\\2.msg"), "area/2.msg");
  // Goes straight to the disk without telling the host, so only a fresh look at the directory or
  // the file can reveal the change.
  fs::remove("area/2.msg");
  DosFile gone;
  EXPECT_EQ(OpenExistingFile(s.host, "AREA\\2.msg", gone), kFileNotFound);
  EXPECT_EQ(LastSystemErrorCode(s.host), kDosFileNotFound);
  EXPECT_EQ(OpenedName(s.host, "AREA\\3.msg"), "area/3.msg");
  fs::rename("area/3.msg", "area/3.MSG");
  EXPECT_EQ(OpenedName(s.host, "AREA\\3.msg"), "area/3.MSG");

  // Another program adds, removes and renames files.
  s.WriteFile("area/5.msg", "5");
  fs::rename("area/1.msg", "area/1.MsG");
  EXPECT_EQ(OpenedName(s.host, "AREA\\5.MSG"), "area/5.msg");
  EXPECT_EQ(OpenedName(s.host, "AREA\\1.MSG"), "area/1.MsG");
  fs::remove("area/5.msg");
  EXPECT_FALSE(FileExists(s.host, "AREA\\5.MSG"));

  // The same through a directory that was itself renamed behind our back.
  fs::rename("area", "Area2");
  // "AREA" matches no directory any more, so a listing remembered under the old path must not
  // answer for it.
  EXPECT_FALSE(FileExists(s.host, "AREA\\1.MSG"));
  EXPECT_EQ(OpenedName(s.host, "AREA2\\1.MSG"), "Area2/1.MsG");
}

TEST(PlatformFiles, AListingTakenInTheTickOfTheLastChangeIsNotTrusted) {
  // A file added in the same timestamp tick as the listing leaves the directory's mtime as it
  // was; the listing must not then claim the file is missing.
  Scenario s;
  s.MakeDir("area");
  const timespec tick = DirectoryTimeFromNow(1);  // ahead of the listing, as a change in its tick would be
  ASSERT_TRUE(SetDirectoryTime("area", tick));
  EXPECT_FALSE(FileExists(s.host, "AREA\\1.MSG"));
  s.WriteFile("area/1.msg", "1");
  // Writing the file moved the directory's time to now; setting it back makes the directory look
  // unchanged since the listing was taken.
  ASSERT_TRUE(SetDirectoryTime("area", tick));
  EXPECT_TRUE(FileExists(s.host, "AREA\\1.MSG"));
}

TEST(PlatformFiles, AtomicReplaceLeavesExactlyTheNewBytes) {
  Scenario s;
  s.WriteFile("mail/lastread", "\x05\x00");
  // The mode must survive the replacement, even though the bytes are new.
  chmod("mail/lastread", 0640);
  // The length is passed because the zero in the middle would otherwise end the string after one
  // byte.
  const std::string bytes("\x0c\x00\xff", 3);
  ASSERT_EQ(ReplaceFileAtomically(s.host, "MAIL\\LASTREAD", bytes.data(), bytes.size()), kFileOk);
  EXPECT_EQ(s.ReadFile("mail/lastread"), bytes);
  EXPECT_EQ(NamesIn("mail"), std::vector<std::string>{"lastread"});
  EXPECT_EQ(fs::status("mail/lastread").permissions(), fs::perms(0640));

  // With no file to replace, one is made under the name as given, and zero bytes are valid
  // content.
  ASSERT_EQ(ReplaceFileAtomically(s.host, "MAIL\\NEW", "", 0), kFileOk);
  EXPECT_EQ(NamesIn("mail"), (std::vector<std::string>{"NEW", "lastread"}));
  EXPECT_EQ(s.ReadFile("mail/NEW"), "");

  EXPECT_EQ(ReplaceFileAtomically(s.host, "NOWHERE\\LASTREAD", "x", 1), kFileDirectoryFull);
}

TEST(PlatformFiles, AFailedReplaceKeepsTheOldFileAndNoTemporary) {
  // Each kind stops the replacement at a different stage. If a stage did not go through the
  // matching operation, the fault would not fire and the first call would return kFileOk.
  for (FaultKind kind : {FaultKind::Create, FaultKind::Write, FaultKind::Rename}) {
    Scenario s;
    s.WriteFile("mail/LASTREAD", "old");
    ArmFault(s.host, kind, 1, kFileDiskWriteError);
    EXPECT_EQ(ReplaceFileAtomically(s.host, "mail\\lastread", "new", 3), kFileDiskWriteError);
    EXPECT_EQ(s.ReadFile("mail/LASTREAD"), "old");
    EXPECT_EQ(NamesIn("mail"), std::vector<std::string>{"LASTREAD"});
    // Only the armed operation fails.
    EXPECT_EQ(ReplaceFileAtomically(s.host, "mail\\lastread", "new", 3), kFileOk);
    EXPECT_EQ(s.ReadFile("mail/LASTREAD"), "new");
  }
}

TEST(PlatformFiles, InjectedFaultsHitTheNthOperationOnly) {
  Scenario s;
  // The count starts at arming: 1.MSG is the first creation and passes, 2.MSG is the second and
  // fails, and 3.MSG passes because the fault is spent.
  ArmFault(s.host, FaultKind::Create, 2, kFileDirectoryFull);
  EXPECT_EQ(CreateWithBytes(s.host, "1.MSG", "a"), kFileOk);
  EXPECT_EQ(CreateWithBytes(s.host, "2.MSG", "b"), kFileDirectoryFull);
  EXPECT_FALSE(s.Exists("2.MSG"));
  EXPECT_EQ(CreateWithBytes(s.host, "3.MSG", "c"), kFileOk);

  ArmFault(s.host, FaultKind::Write, 1, kFileDiskWriteError);
  EXPECT_EQ(CreateWithBytes(s.host, "4.MSG", "d"), kFileDiskWriteError);
  // The creation had already succeeded when the write failed, so 4.MSG is left behind empty.
  EXPECT_EQ(s.ReadFile("4.MSG"), "");

  ArmFault(s.host, FaultKind::Delete, 1, kFileAccessDenied);
  EXPECT_EQ(DeleteFile(s.host, "1.msg"), kFileAccessDenied);
  EXPECT_TRUE(s.Exists("1.MSG"));
  EXPECT_EQ(DeleteFile(s.host, "1.msg"), kFileOk);
  EXPECT_FALSE(s.Exists("1.MSG"));

  ArmFault(s.host, FaultKind::Rename, 1, kFileAccessDenied);
  EXPECT_EQ(RenameFile(s.host, "3.MSG", "5.MSG"), kFileAccessDenied);
  EXPECT_TRUE(s.Exists("3.MSG"));
}

TEST(PlatformFiles, DeleteAndRenameKeepDosRules) {
  Scenario s;
  s.WriteFile("a/1.msg", "1");
  s.WriteFile("a/2.MSG", "2");
  EXPECT_EQ(DeleteFile(s.host, "A\\9.MSG"), kFileNotFound);
  EXPECT_EQ(RenameFile(s.host, "A\\9.MSG", "A\\10.MSG"), kFileNotFound);
  // 2.msg is only another case of the existing 2.MSG, so the target counts as taken.
  EXPECT_EQ(RenameFile(s.host, "A\\1.MSG", "A\\2.msg"), kFileAccessDenied);  // never over a file
  EXPECT_EQ(s.ReadFile("a/2.MSG"), "2");
  // The target matches a file here too, but it is the source itself, 1.msg on disk, so the rename
  // goes ahead and changes only the case.
  EXPECT_EQ(RenameFile(s.host, "A\\1.MSG", "A\\1.MSG"), kFileOk);  // a new spelling of the same file
  EXPECT_EQ(NamesIn("a"), (std::vector<std::string>{"1.MSG", "2.MSG"}));
  EXPECT_EQ(RenameFile(s.host, "A\\1.MSG", "A\\3.MSG"), kFileOk);
  EXPECT_EQ(DeleteFile(s.host, "A\\2.msg"), kFileOk);
  EXPECT_EQ(NamesIn("a"), std::vector<std::string>{"3.MSG"});
  EXPECT_EQ(s.ReadFile("a/3.MSG"), "1");
}

TEST(PlatformFiles, ReadsWritesSeeksAndClosedFiles) {
  Scenario s;
  DosFile file;
  ASSERT_EQ(CreateFile(s.host, "DATA", file), kFileOk);
  ASSERT_EQ(WriteFileBytes(s.host, file, "abcdef", 6), kFileOk);
  EXPECT_EQ(FileSizeOf(s.host, file), 6);
  ASSERT_EQ(SeekFile(s.host, file, 2), kFileOk);
  char buffer[8] = {};
  EXPECT_EQ(ReadFileExact(s.host, file, buffer, 3), kFileOk);
  EXPECT_EQ(std::string(buffer, 3), "cde");
  size_t got = 0;
  // The read of 3 from offset 2 ended at 5 of 6 bytes, so one is left. A short read is a success
  // here, with the count in got; ReadFileExact treats it as an error.
  EXPECT_EQ(ReadFileBytes(s.host, file, buffer, 8, &got), kFileOk);
  EXPECT_EQ(got, 1u);
  ASSERT_EQ(SeekFile(s.host, file, 4), kFileOk);
  EXPECT_EQ(ReadFileExact(s.host, file, buffer, 3), kFileReadPastEnd);
  // A read at an offset leaves the position alone: the next plain read goes on from 1.
  ASSERT_EQ(SeekFile(s.host, file, 1), kFileOk);
  EXPECT_EQ(ReadFileAt(s.host, file, 3, buffer, 3), kFileOk);
  EXPECT_EQ(std::string(buffer, 3), "def");
  // 4 + 3 = 7 goes past the 6 bytes. A negative offset gives the same result.
  EXPECT_EQ(ReadFileAt(s.host, file, 4, buffer, 3), kFileReadPastEnd);
  EXPECT_EQ(ReadFileAt(s.host, file, -1, buffer, 1), kFileReadPastEnd);
  EXPECT_EQ(ReadFileExact(s.host, file, buffer, 1), kFileOk);
  EXPECT_EQ(buffer[0], 'b');
  // The last read left the position at 2, so without this seek the "g" would overwrite the "c".
  ASSERT_EQ(SeekFileEnd(s.host, file), kFileOk);
  ASSERT_EQ(WriteFileBytes(s.host, file, "g", 1), kFileOk);
  EXPECT_EQ(CloseFile(s.host, file), kFileOk);
  EXPECT_EQ(s.ReadFile("DATA"), "abcdefg");

  // On a closed file the code depends on the operation: reads, writes, and seek or close each have
  // their own, and the size is -1.
  EXPECT_EQ(ReadFileBytes(s.host, file, buffer, 1, &got), kFileNotOpenInput);
  EXPECT_EQ(ReadFileAt(s.host, file, 0, buffer, 1), kFileNotOpenInput);
  EXPECT_EQ(WriteFileBytes(s.host, file, "x", 1), kFileNotOpenOutput);
  EXPECT_EQ(SeekFile(s.host, file, 0), kFileNotOpen);
  EXPECT_EQ(CloseFile(s.host, file), kFileNotOpen);
  EXPECT_EQ(FileSizeOf(s.host, file), -1);
}

TEST(PlatformFiles, TooManyOpenFilesIsItsOwnCode) {
  Scenario s;
  s.WriteFile("F", "x");
  const int status = RunInChild(false, [&] {
    // Use up the descriptors of a child process only.
    const rlimit few{16, 16};
    // Returns 9 when the limit cannot be set, to keep a failed setup apart from the numbered
    // checks.
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) return 9;
    // The descriptors are left open on purpose; the loop ends when open fails for want of another.
    while (open("F", O_RDONLY) >= 0) {
    }
    DosFile file;
    if (OpenExistingFile(s.host, "F", file) != kFileTooManyOpen) return 1;
    if (LastSystemErrorCode(s.host) != kDosTooManyOpen) return 2;
    if (CreateFile(s.host, "G", file) != kFileTooManyOpen) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// Collects the lines a reader gives for these bytes. A failed open returns a marker line, so it
// cannot pass for an empty file.
std::vector<std::string> ReadLines(Scenario& s, const std::string& bytes, size_t maxLength) {
  s.WriteFile("T.TXT", bytes);
  TextReader reader;
  std::vector<std::string> lines;
  if (OpenTextFile(s.host, "t.txt", reader) != kFileOk) return {"<no open>"};
  std::string line;
  while (ReadTextLine(s.host, reader, line, maxLength)) lines.push_back(line);
  EXPECT_FALSE(ReadTextLine(s.host, reader, line, maxLength));  // the end stays the end
  return lines;
}

TEST(PlatformFiles, AFileClosesWhenItGoesAndMovesWithItsOwner) {
  Scenario s;
  s.WriteFile("F", "x");
  int fd = -1;
  {
    DosFile file;
    ASSERT_EQ(OpenExistingFile(s.host, "F", file), kFileOk);
    DosFile owner = std::move(file);
    EXPECT_FALSE(file.isOpen());
    fd = owner.fd;
    // fcntl with F_GETFD fails on a closed descriptor, which shows whether the number is still in
    // use without touching the file.
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    ASSERT_EQ(OpenExistingFile(s.host, "F", owner), kFileOk);  // a second open closes the first
    // If the first descriptor was closed before the new open, its number may be handed out again.
    // The old number may therefore be open only when the owner now holds it.
    EXPECT_EQ(fcntl(fd, F_GETFD) != -1, owner.fd == fd);
    fd = owner.fd;
  }
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

TEST(PlatformFiles, TextLinesEndAtAnyLineEndAndCtrlZ) {
  using Lines = std::vector<std::string>;
  const std::string longLine(300, 'x');
  // With 4095 bytes in front, the CR is the last byte of the first chunk and the LF the first of
  // the second; they must still count as one line end.
  const std::string chunkFill(4095, 'y');  // puts CR LF across the reader's 4096-byte chunks
  // A line over maxLength is cut and its rest dropped up to the line end: "abcdef" with 3 gives
  // "abc", then "gh". LF CR counts as two ends, giving an empty line between. Byte 0x1a ends the
  // text, but the characters before it still form a line.
  struct Case {
    std::string bytes;
    size_t maxLength;
    Lines lines;
  } cases[] = {
      {"a\r\nb\nc\rd", 255, {"a", "b", "c", "d"}},
      {"", 255, {}},
      {"\r\n\r\n", 255, {"", ""}},
      {"a\n\rb", 255, {"a", "", "b"}},
      {longLine + "\r\nnext\r\n", 255, {std::string(255, 'x'), "next"}},
      {"one\r\ntwo\x1athree\r\n", 255, {"one", "two"}},
      {"\x1a\r\nhidden", 255, {}},
      {std::string("\x80\x00\xff\x01\r\n", 6), 255, {std::string("\x80\x00\xff\x01", 4)}},
      {chunkFill + "\r\nz", 5000, {chunkFill, "z"}},
      {chunkFill + "abc\r\nz", 5000, {chunkFill + "abc", "z"}},  // a line across two chunks
      {std::string(9000, 'q') + "\nend", 255, {std::string(255, 'q'), "end"}},
      {"abcdef\r\ngh", 3, {"abc", "gh"}},
  };
  for (const Case& c : cases) {
    Scenario s;
    EXPECT_EQ(ReadLines(s, c.bytes, c.maxLength), c.lines) << "input of " << c.bytes.size() << " bytes";
  }
}

TEST(PlatformFiles, TextFilesOpenLikeOtherExistingFiles) {
  Scenario s;
  TextReader reader;
  EXPECT_EQ(OpenTextFile(s.host, "MISSING.TXT", reader), kFileNotFound);
  std::string line;
  // Reading from a reader that did not open must simply report the end.
  EXPECT_FALSE(ReadTextLine(s.host, reader, line, 80));
}

}  // namespace
