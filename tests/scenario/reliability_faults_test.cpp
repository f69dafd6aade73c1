// Every create, write, rename and delete of each writing operation made to fail in turn: the
// program says so (or ends with the I/O error report where it must), goes on, and no message or
// LASTREAD that existed is damaged or lost. Each file afterwards is as it was before, or as the
// same operation without a fault leaves it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/files.h"
#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "platform/key_names.h"
#include "scenario/writing_session.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // relative path -> bytes

Files Snapshot(const std::string& dir);

// The headless backend with a look at every screen it is shown: the failure reports on it, and
// (for the run without a fault) the files at that moment, every state they pass through.
struct ReportWatch : HeadlessBackend {
  std::set<std::string> seen;
  std::string dir;
  std::map<std::string, std::set<std::string>>* states = nullptr;
};

constexpr const char* kReports[] = {"Not saved", "- Press <Esc>", "I/O error ", "Mailarea problem with "};

void WatchScreen(void* context, ScreenCells& screen) {
  auto& watch = static_cast<ReportWatch&>(*static_cast<HeadlessBackend*>(context));
  for (int row = 0; row < screen.cell.rows; ++row) {
    std::string text;
    for (const Cell& cell : screen.cell[row]) text.push_back(static_cast<char>(cell.ch));
    for (const char* report : kReports)
      if (text.find(report) != std::string::npos) watch.seen.insert(report);
  }
  if (watch.states)
    for (const auto& [path, bytes] : Snapshot(watch.dir)) (*watch.states)[path].insert(bytes);
}

Files Snapshot(const std::string& dir) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), dir).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
bool IsLastRead(const std::string& path) { return Lower(path).ends_with("lastread"); }
bool IsMessageBase(const std::string& path) { return Lower(path).ends_with(".msg") || IsLastRead(path); }

struct Operation {
  const char* name;
  std::string keys;  // the command, then what a failure leaves waiting: Esc and a retry or a discard
  bool retried = false;         // a failed save is tried again, so the end must be as without a fault
  bool removalIgnored = false;  // Move: failures in removing the original are ignored, unreported
};

const Operation kOperations[] = {
    {"enter", "EJohn Doe<Enter>5<Enter>Subject<Enter><Enter>Typed text^KD<Esc>^KD", true},
    {"change", "C<Enter>Changed ^KD<Esc>^KD", true},
    {"broadcast", "EJohn Doe<Enter>=list.txt<Enter>YNews<Enter><Enter>Hi all^KD<Esc>^KQy"},
    {"carbon copies", "EJohn Doe<Enter>512/3.7<Enter>Plans<Enter><Enter>512/4 ann other^KAy^QEThe message^KD<Esc>^KQy"},
    {"forward, keep a copy", "FAnn<Enter>5<Enter>Fwd<Enter><Enter>Y"},
    {"forward, no copy", "FAnn<Enter>5<Enter>Fwd<Enter><Enter>N"},
    {"move", "M1<Enter> ", false, true},
    {"kill", "Ky"},
    {"next raises LASTREAD, kill the highest lowers it", "NKy"},
    {"area without LASTREAD", "A2<Enter>"},
    {"^K W to a new file", "EJohn Doe<Enter>5<Enter>S<Enter><Enter>Some text^KWout.txt<Enter><Esc>^KQy"},
    {"^K W appended", "EJohn Doe<Enter>5<Enter>S<Enter><Enter>Some text^KWold.txt<Enter>a<Esc>^KQy"},
};

struct FaultCase {
  FaultKind kind;
  const char* name;
  FileResult code;
};
constexpr FaultCase kFaults[] = {{FaultKind::Create, "create", kFileDirectoryFull},
                                 {FaultKind::Write, "write", kFileDiskWriteError},
                                 {FaultKind::Rename, "rename", kFileAccessDenied},
                                 {FaultKind::Delete, "delete", kFileAccessDenied}};

struct Outcome {
  int code = 0;        // -1: ran on to Quit
  int operations = 0;  // of the armed kind, counted from the start of the operation
  Files before, after;
  std::set<std::string> reports;
  std::map<std::string, std::set<std::string>> states;  // every state of each file on the way
};

// The point of writing_session.h: messages 7 (shown) and 9 in the net mail area, one message in
// each echo area, the second of them without LASTREAD.
Outcome RunOperation(const Operation& op, const FaultCase& fault, int failAt) {
  WritingPoint p;
  FixtureMessage m;
  m.subject = "Seven";
  m.text = "\x01" "FMPT 7\r\nSee you";
  p.Put("MAIL/7.MSG", m);
  m.subject = "Nine";
  m.text = "Later";
  p.Put("MAIL/9.MSG", m);
  p.s.WriteFile("MAIL/LASTREAD", LastReadBytes(7));
  p.Put("ECHO/3.MSG", FixtureMessage{});
  p.s.WriteFile("ECHO/LASTREAD", LastReadBytes(3));
  p.Put("OTHER/5.MSG", FixtureMessage{});  // and no LASTREAD
  p.s.WriteFile("list.txt", "512/3\r\n512/4 Ann\r\n");
  p.s.WriteFile("old.txt", "Kept\x1a\x1a");

  ReportWatch watch;
  watch.now = p.s.backend.now;
  AttachHeadless(p.s.host, watch);
  p.s.host.backend.present = WatchScreen;
  Outcome outcome;
  EXPECT_EQ(p.Start(), -1);
  outcome.before = Snapshot(p.s.dir);
  if (failAt == 0) {
    watch.dir = p.s.dir;
    watch.states = &outcome.states;
  }
  ArmFault(p.s.host, fault.kind, failAt, fault.code);

  std::vector<KeyStroke> keys;
  EXPECT_TRUE(ParseKeyScript(op.keys + "q", keys));
  QueueKeys(watch, keys);
  outcome.code = p.s.Run([](State& st) {
    for (uint8_t key = CommandBar(st); key != 'q'; key = CommandBar(st)) RunCommandKey(st, key);
  });
  outcome.operations = p.s.host.faults.seen[static_cast<int>(fault.kind)];
  outcome.after = Snapshot(p.s.dir);
  outcome.reports = watch.seen;
  for (const auto& [path, bytes] : outcome.after) outcome.states[path].insert(bytes);
  return outcome;
}

// Showing a message counts it in its header (times read, the received bit): not a damage.
std::string WithoutShowings(std::string bytes) {
  if (bytes.size() >= kHeaderSize) {
    bytes[kHdrTimesRead] = bytes[kHdrTimesRead + 1] = 0;
    bytes[kHdrAttributes] = static_cast<char>(bytes[kHdrAttributes] & ~(1 << kAttrReceived));
  }
  return bytes;
}

// One of the states the file had on the run without a fault (or before it), up to showings.
bool KnownState(const Outcome& clean, const std::string& path, const std::string& bytes) {
  const auto states = clean.states.find(path);
  if (states == clean.states.end()) return false;
  for (const std::string& state : states->second)
    if (WithoutShowings(state) == WithoutShowings(bytes)) return true;
  return false;
}

std::string ReportsOf(const Outcome& o) {
  std::string text;
  for (const std::string& r : o.reports) text += "[" + r + "]";
  return text;
}

// What a faulted run may leave: each message and LASTREAD as before or in a state the run without
// a fault passed through; one gone only where that run removed it too and everything it wrote is
// there; new ones only whole (as that run wrote them, perhaps under another number); other files
// at most appended to; no temporary files.
void ExpectNothingLost(const Outcome& clean, const Outcome& faulted) {
  std::set<std::string> cleanNew;
  for (const auto& [path, states] : clean.states)
    if (!clean.before.count(path))
      for (const std::string& state : states) cleanNew.insert(WithoutShowings(state));
  for (const auto& [path, bytes] : faulted.before) {
    const auto after = faulted.after.find(path);
    const auto cleanAfter = clean.after.find(path);
    if (after == faulted.after.end()) {
      EXPECT_TRUE(cleanAfter == clean.after.end()) << path << " lost";
      for (const auto& [cleanPath, cleanBytes] : clean.after)
        if (!clean.before.count(cleanPath) && IsMessageBase(cleanPath)) {
          EXPECT_TRUE(faulted.after.count(cleanPath)) << path << " removed before " << cleanPath << " was written";
        }
      continue;
    }
    if (IsMessageBase(path))
      EXPECT_TRUE(WithoutShowings(after->second) == WithoutShowings(bytes) || KnownState(clean, path, after->second))
          << path << " damaged";
    else
      EXPECT_TRUE(after->second.starts_with(bytes) || KnownState(clean, path, after->second)) << path << " damaged";
  }
  for (const auto& [path, bytes] : faulted.after) {
    EXPECT_EQ(fs::path(path).filename().string().find(".korvane-"), std::string::npos) << path << " left behind";
    if (faulted.before.count(path) || !IsMessageBase(path)) continue;
    const bool wholeLastRead = IsLastRead(path) && bytes.size() == 2;
    EXPECT_TRUE(wholeLastRead || cleanNew.count(WithoutShowings(bytes))) << path << " written, but not whole";
  }
}

TEST(ReliabilityFaults, NoFaultLosesOrDamagesAMessageOrLastRead) {
  for (const Operation& op : kOperations) {
    for (const FaultCase& fault : kFaults) {
      const Outcome clean = RunOperation(op, fault, 0);
      ASSERT_EQ(clean.code, -1) << op.name << " without a fault: " << ReportsOf(clean);
      for (int n = 1; n <= clean.operations; ++n) {
        SCOPED_TRACE(std::string(op.name) + ": " + fault.name + " " + std::to_string(n) + " of " +
                     std::to_string(clean.operations) + " fails");
        const Outcome faulted = RunOperation(op, fault, n);
        ExpectNothingLost(clean, faulted);
        const bool reported = !faulted.reports.empty();
        switch (faulted.code) {
          case -1:
            // A fault worked around (LASTREAD written in place) leaves what the clean run leaves.
            EXPECT_TRUE(reported || op.removalIgnored || faulted.after == clean.after)
                << "a failure that nobody was told about";
            if (op.retried) {
              EXPECT_EQ(faulted.after, clean.after) << "the retried save left a difference";
            }
            break;
          case 1:
            EXPECT_TRUE(faulted.reports.count("I/O error ") || faulted.reports.count("Mailarea problem with "))
                << ReportsOf(faulted);
            break;
          default:
            ADD_FAILURE() << "ended with " << faulted.code << " " << ReportsOf(faulted);
        }
      }
    }
  }
}

}  // namespace
