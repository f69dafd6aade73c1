// The current mail area behind one interface, whatever its format (a *.MSG directory or a JAM
// base): the reader, composing and Move reach messages only through these. Each call dispatches
// on the area's format; the formats keep their bytes to themselves.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/area_directory.h"
#include "msgbase/decoded_message.h"
#include "state/state.h"

// Counts the area and reads the user's last-read number: MessageCount, LowMessage, HighMessage,
// LastRead.
AreaResult ScanArea(State& state);
// ScanArea, then positions on the first existing message numbered LastRead or above; a failed scan
// returns at once.
AreaResult EnterArea(State& state);
void NextMessage(State& state);
void PreviousMessage(State& state);
// The typed number clamped to LowMessage..HighMessage; no message need have it.
void GotoMessage(State& state, int16_t typed);
// True when message number exists now (another program may have removed it).
bool MessageExists(State& state, int16_t number);
// Reads the current message into `current` and MessageText and sets `shown`.
FileResult ReadMessage(State& state);
// Counts one showing of message number, and marks it received when it is to the user.
FileResult MarkRead(State& state, int16_t number);
// Stores LastRead as the user's last-read number of the area.
FileResult SaveLastRead(State& state);
// Where message number is kept, for the trouble and damage lines: its file, or the base.
std::string MessageLocation(const State& state, int16_t number);

// What writing into an area gave: a file result, and whether the area refused it (another
// program held its lock all the while, or it cannot be written); nothing was written then.
struct AreaWrite {
  FileResult code = kFileOk;
  bool locked = false;
  bool unwritable = false;  // a base that cannot be read whole, or cannot be written: left alone
};
// The words for a refused write, on the prompt line or row 25.
constexpr const char* kLockedAreaNotice = "message base locked by another program";
constexpr const char* kUnwritableAreaNotice = "message base damaged or read-only";
// Removes message number from the area; the counters are the caller's.
AreaWrite RemoveMessage(State& state, int16_t number);
// A new message from the bytes of a stored message file (header, text, NUL), numbered after the
// highest; replyTo (0 for none) is the message it answers. The counters take it in.
AreaWrite WriteNewMessage(State& state, const std::string& storedBytes, int16_t replyTo);
// The current message replaced by the bytes of a stored message file.
AreaWrite ReplaceCurrentMessage(State& state, const std::string& storedBytes);
// The same from a composed message and its text (control lines in it): each format encodes it.
AreaWrite WriteNewMessage(State& state, const ShownMessage& message, std::string_view text, int16_t replyTo);
AreaWrite ReplaceCurrentMessage(State& state, const ShownMessage& message, std::string_view text);

// A message taken for Move, as its own area keeps it.
struct MovedMessage {
  AreaFormat format = AreaFormat::MsgDirectory;
  std::string stored;      // a *.MSG file, byte for byte
  DecodedMessage decoded;  // a JAM message
};
FileResult ReadMovedMessage(State& state, int16_t number, MovedMessage& moved);
// Writes the moved message into the current area: byte for byte between *.MSG directories, else
// through the decoded form, its attributes mapped and its type added for the target.
AreaWrite WriteMovedMessage(State& state, const MovedMessage& moved);
// Opens the current area's files again after another area was used (Move); the numbering stays.
void ReopenArea(State& state);
