// The directory listing takes an entry's kind from readdir where it can, and the area scan lists
// without the read-only bit: links, special files and locked files must come out as before.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/message_area.h"
#include "platform/files.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"

namespace {

using Listed = std::vector<std::pair<std::string, int>>;

Listed Names(const std::vector<DirEntry>& entries) {
  Listed listed;
  for (const DirEntry& e : entries) listed.emplace_back(e.name, e.attributes);
  return listed;
}

// A file, links to a file and to a directory, a dangling link, a FIFO and a directory.
struct ListingArea : ::testing::Test {
  Scenario s;
  ListingArea() {
    s.WriteFile("mail/1.MSG", MessageBytes(FixtureMessage{}));
    s.MakeDir("mail/sub");
    s.MakeDir("mail/6.MSG");
    EXPECT_EQ(symlink("1.MSG", (s.dir + "/mail/2.msg").c_str()), 0);
    EXPECT_EQ(symlink("sub", (s.dir + "/mail/3.MSG").c_str()), 0);
    EXPECT_EQ(symlink("gone.MSG", (s.dir + "/mail/4.MSG").c_str()), 0);
    EXPECT_EQ(mkfifo((s.dir + "/mail/5.MSG").c_str(), 0644), 0);
  }
};

TEST_F(ListingArea, BothListingsFollowLinksAndLeaveOutWhatIsNoFileOrDirectory) {
  const Listed expected = {{"1.MSG", 0x20}, {"2.msg", 0x20}, {"3.MSG", 0x10}, {"6.MSG", 0x10}};
  std::vector<DirEntry> entries;
  ASSERT_EQ(ListMatchingEntries(s.host, "MAIL\\*.MSG", entries), kFileOk);
  EXPECT_EQ(Names(entries), expected);
  ASSERT_EQ(ListMatchingNames(s.host, "MAIL\\*.MSG", entries), kFileOk);
  Listed names = Names(entries);  // in directory order
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(ListMatchingNames(s.host, "MAIL\\*.ZZZ", entries), kNoMoreFiles);
  EXPECT_EQ(ListMatchingNames(s.host, "NOPE\\*.MSG", entries), kFileNotFound);
}

TEST_F(ListingArea, TheScanCountsTheFileAndTheLinkToIt) {
  State& state = *s.state;
  state.msgbase.area.MailDirectory = "MAIL/";
  ASSERT_EQ(s.Run(ScanArea), -1);
  EXPECT_EQ(state.msgbase.area.MessageCount, 2);
  EXPECT_EQ(state.msgbase.area.LowMessage, 1);
  EXPECT_EQ(state.msgbase.area.HighMessage, 2);
}

// A search remembers every name of the directory for the probes that follow, also names its
// pattern left out, and what changes afterwards is still seen.
TEST(PlatformListing, NamesASearchRemembersServeLaterProbesWhileCurrent) {
  Scenario s;
  s.WriteFile("area/1.msg", "1");
  s.WriteFile("area/LastRead", "lr");
  usleep(60000);  // an aged directory: the listing the search takes is trusted
  std::vector<DirEntry> entries;
  ASSERT_EQ(ListMatchingNames(s.host, "AREA\\*.MSG", entries), kFileOk);
  EXPECT_TRUE(FileExists(s.host, "AREA\\1.MSG"));
  EXPECT_TRUE(FileExists(s.host, "AREA\\LASTREAD"));
  EXPECT_FALSE(FileExists(s.host, "AREA\\2.MSG"));

  s.WriteFile("area/2.msg", "2");  // another program adds and removes files
  ASSERT_EQ(unlink((s.dir + "/area/1.msg").c_str()), 0);
  EXPECT_TRUE(FileExists(s.host, "AREA\\2.MSG"));
  EXPECT_FALSE(FileExists(s.host, "AREA\\1.MSG"));
}

// The program's own creates, replaces, renames and deletes carry the remembered names along
// without a new listing; a file another program adds meanwhile, in any spelling, is still found,
// also when the directory's time does not show the change.
TEST(PerfListing, OwnChangesKeepTheRememberedNamesWhileOthersChangesAreStillSeen) {
  Scenario s;
  s.WriteFile("area/1.msg", "1");
  usleep(60000);  // an aged directory: the listing the search takes is trusted
  std::vector<DirEntry> entries;
  ASSERT_EQ(ListMatchingNames(s.host, "AREA\\*.MSG", entries), kFileOk);
  const DirectoryListing& listing = s.host.listings.at("area/");
  const long long listedAt = listing.listedAtNs;

  DosFile file;
  ASSERT_EQ(CreateNewFile(s.host, "AREA\\2.msg", file), kFileOk);
  CloseFile(s.host, file);
  ASSERT_EQ(ReplaceFileAtomically(s.host, "AREA\\LASTREAD", "lr", 2), kFileOk);
  ASSERT_EQ(RenameFile(s.host, "AREA\\2.MSG", "AREA\\3.msg"), kFileOk);
  ASSERT_EQ(DeleteFile(s.host, "AREA\\1.MSG"), kFileOk);
  EXPECT_EQ(ResolvePath(s.host, "AREA\\3.MSG"), "area/3.msg");
  EXPECT_TRUE(FileExists(s.host, "AREA\\LASTREAD"));
  EXPECT_EQ(ResolvePath(s.host, "AREA\\LASTREAD"), "area/LASTREAD");
  EXPECT_EQ(listing.listedAtNs, listedAt) << "an own change listed the directory again";
  struct stat directory {};
  ASSERT_EQ(stat("area", &directory), 0);
  EXPECT_EQ(listing.mtimeNs, directory.st_mtim.tv_sec * 1000000000ll + directory.st_mtim.tv_nsec);

  // A tosser's file in the same moment as an own change: the time stays the one remembered.
  s.WriteFile("area/4.MSG", "4");
  const timespec times[2] = {directory.st_mtim, directory.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, "area", times, 0), 0);
  EXPECT_EQ(ResolvePath(s.host, "AREA\\4.msg"), "area/4.MSG");
  EXPECT_TRUE(FileExists(s.host, "AREA\\4.msg"));
  EXPECT_FALSE(FileExists(s.host, "AREA\\1.MSG"));
  EXPECT_FALSE(FileExists(s.host, "AREA\\2.MSG"));

  // Changed behind the program's back in the usual way, the names are listed again.
  s.WriteFile("area/5.msg", "5");
  EXPECT_TRUE(FileExists(s.host, "AREA\\5.MSG"));
}

// Another process adds a file right after a listing, in the same timestamp tick, so that the
// directory's time stays the one the listing saw: a later probe must still find the file. The
// tick is made certain by setting the directory's time back (a fine one, and a whole second as
// FAT or ext3 give); the last row is a plain create, in whatever tick it lands.
TEST(PlatformListing, AFileAnotherProcessAddsInTheTickOfTheListingIsFound) {
  struct Case {
    const char* what;
    bool wholeSecond, setTimeBack;
  } cases[] = {
      {"nanosecond time", false, true},
      {"whole-second time", true, true},
      {"plain create", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.MakeDir("area");
    timespec tick;
    clock_gettime(CLOCK_REALTIME, &tick);
    if (c.wholeSecond) tick.tv_nsec = 0;
    const timespec times[2] = {tick, tick};
    ASSERT_EQ(utimensat(AT_FDCWD, "area", times, 0), 0);
    EXPECT_FALSE(FileExists(s.host, "AREA\\1.MSG"));  // listed now

    ASSERT_EQ(RunInChild(false, [&] {
                const int fd = open("area/1.msg", O_CREAT | O_WRONLY, 0644);
                if (fd < 0 || close(fd) != 0) return 1;
                return c.setTimeBack && utimensat(AT_FDCWD, "area", times, 0) != 0 ? 2 : 0;
              }),
              0);

    EXPECT_TRUE(FileExists(s.host, "AREA\\1.MSG"));
    EXPECT_EQ(ResolvePath(s.host, "AREA\\1.MSG"), "area/1.msg");
    std::vector<DirEntry> entries;
    EXPECT_EQ(ListMatchingNames(s.host, "AREA\\*.MSG", entries), kFileOk);
  }
}

// A directory's stamp tells "unchanged" only once the stamp was taken more than the time stamps'
// granularity and one clock tick (10 ms) after the directory's time: 20 ms after a fine time,
// 2.01 s after a whole second (FAT stamps in steps of two seconds).
TEST(PlatformListing, AStampTrustsTheDirectoryTimeOnlyPastGranularityAndTick) {
  struct Case {
    bool wholeSecond;
    long long takenAfterMs;
    bool told;  // the stamp can tell that nothing changed
  } cases[] = {
      {false, 5, false}, {false, 15, false}, {false, 25, true},
      {true, 1500, false}, {true, 2005, false}, {true, 2015, true},
  };
  Scenario s;
  s.MakeDir("area");
  for (const Case& c : cases) {
    timespec time;
    clock_gettime(CLOCK_REALTIME, &time);
    time.tv_sec -= 60;
    if (c.wholeSecond) time.tv_nsec = 0;
    const timespec times[2] = {time, time};
    ASSERT_EQ(utimensat(AT_FDCWD, "area", times, 0), 0);
    DirectoryStamp stamp = StampDirectory(s.host, "AREA\\");
    ASSERT_TRUE(stamp.localClockTimes) << "the test directory lies on a file system that is not local";
    stamp.takenAtNs = stamp.mtimeNs + c.takenAfterMs * 1000000;
    EXPECT_EQ(DirectoryChangedSince(s.host, "AREA\\", stamp), !c.told)
        << (c.wholeSecond ? "whole second, " : "fine time, ") << c.takenAfterMs << " ms";
    stamp.localClockTimes = false;  // times from another machine's clock: never told
    EXPECT_TRUE(DirectoryChangedSince(s.host, "AREA\\", stamp));
  }
}

// Without root rights (which permissions do not bind), only the full listing marks a file that
// cannot be written.
TEST(PlatformListing, OnlyTheFullListingLooksUpTheReadOnlyBit) {
  Scenario s;
  s.WriteFile("area/1.MSG", "locked");
  chmod(s.dir.c_str(), 0755);
  chmod((s.dir + "/area").c_str(), 0755);
  chmod((s.dir + "/area/1.MSG").c_str(), 0444);
  EXPECT_EQ(RunInChild(true, [&] {
              std::vector<DirEntry> entries;
              if (ListMatchingEntries(s.host, "AREA\\*.MSG", entries) != kFileOk || entries[0].attributes != 0x21) return 1;
              if (ListMatchingNames(s.host, "AREA\\*.MSG", entries) != kFileOk || entries[0].attributes != 0x20) return 2;
              return 0;
            }),
            0);
}

}  // namespace
