// One mail area directory: the scan of its message files, the LASTREAD pointer, moving between
// messages, reading the current message and counting its showings.
#pragma once
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "state/state.h"

constexpr int16_t kHighestMessageNumber = 32767;

// Makes area `number` of the area table the current one: its number, name and directory (whole;
// the table holds none longer than kDirectoryLength). The numbering is read by EnterArea.
void SelectArea(State& state, int number);
// The area's directory + number + ".MSG" (the file layer also finds a tosser's lower-case "n.msg").
std::string MessageFileName(const State& state, int number);
std::string LastReadFileName(const State& state);
// The number a message file name stands for: the digits before the first '.', 0 when the name
// starts with no digit, -1 when the number is beyond 32767 and so unusable.
int MessageNumberOfName(const std::string& fileName);
// True when the message file of number opens (read and write, as every open of the program) and
// is a message: a tosser's high-water mark in 1.MSG is not.
bool MessageFileOpens(State& state, int number);
// True when 1.MSG is a tosser's high-water mark (its subject says so); *recorded gets the number
// it records.
bool ReadHighWaterMark(State& state, int16_t* recorded);
// True for the subject of a tosser's high-water mark: it holds "highwater" or "high water" in any case.
bool IsHighWaterSubject(std::string subject);
// The first `limit` bytes of a file, all of it by default.
FileResult ReadFileStart(Host& host, const std::string& name, std::string& bytes, size_t limit = SIZE_MAX);

// Why an area could not be entered; the caller ends the program with the matching report.
enum class AreaProblem : uint8_t {
  None,
  LastReadUnreadable,  // LASTREAD exists but its two bytes could not be read (code says why)
  NoLastRead,          // LASTREAD could be neither read nor created: the directory is unusable
};
struct AreaResult {
  AreaProblem problem = AreaProblem::None;
  FileResult code = kFileOk;
  bool permissionDenied = false;  // NoLastRead: the directory exists but refuses us
};

// The *.MSG directory's side of the message-area interface (msgbase/message_area.h), which
// is what the commands call.
// Lists the area, reads (or creates) LASTREAD: MessageCount, LowMessage, HighMessage, LastRead.
AreaResult ScanDirectoryArea(State& state);
void NextDirectoryMessage(State& state);
void PreviousDirectoryMessage(State& state);
// Counts the area again when its directory changed since the last count (a tosser wrote into it).
void RecountDirectoryWhenChanged(State& state);
// Loads the current message's file into `current` and MessageText and sets `shown`: a missing
// file (shown as trouble by the reader) or one shorter than a header (damaged) leaves both empty.
// Returns the result of reading an existing file.
FileResult ReadDirectoryMessage(State& state);
// The whole stored file of message number, as it is on disk (for Move, which copies it).
FileResult ReadStoredMessage(State& state, int16_t number, std::string& bytes);
// Counts one showing in message n's file and sets its received bit when it is addressed to the
// user. Only the header fields that change are written back, in place. A missing file is no error.
FileResult MarkDirectoryMessageRead(State& state, int16_t number);
// After message `number` was written from storedBytes: when its header names a message it
// replies to, that message's header gets it as its first reply, unless it has one. Written in
// place like MarkDirectoryMessageRead; the reply is saved either way, so a failure is passed over.
// Returns the number of the message linked, 0 for none.
int LinkDirectoryReply(State& state, const std::string& storedBytes, int16_t number);
// Replaces LASTREAD with LastRead: written to a temporary file and renamed over the old one, or,
// in a directory that refuses new files, written over the old two bytes in place. Returns the
// result code.
FileResult SaveDirectoryLastRead(State& state);
