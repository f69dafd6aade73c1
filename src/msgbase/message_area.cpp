/*
 * Sends each operation on the current area to its JAM or its directory implementation, chosen by
 * the format in the area cursor. Writes go through Forgetting or ForgettingNew, which make the
 * message lists take in the change after the write has run. A move takes two calls:
 * ReadMovedMessage in the source area, then WriteMovedMessage once the target is the current area.
 */
#include "msgbase/message_area.h"

#include <algorithm>

#include "msgbase/area_directory.h"
#include "msgbase/jam_area.h"
#include "msgbase/message_file.h"
#include "msgbase/message_summaries.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"

namespace {

bool IsJam(const State& state) { return state.msgbase.area.format == AreaFormat::Jam; }

// A directory write has no base lock to wait for, so its outcome is the file code alone.
AreaWrite FromFileResult(FileResult code) { return AreaWrite{code, false}; }

// The lists read again what this program wrote into the area: a new message is the highest now.
AreaWrite Forgetting(State& state, int number, AreaWrite written) {
  // Runs after the write, since that was evaluated as an argument, and also when it failed.
  // Relisting alone would not do: a number still present keeps its summary, so a replaced message
  // would go on showing its old subject.
  ForgetSummary(state, number);
  return written;
}
AreaWrite ForgettingNew(State& state, AreaWrite written) {
  // HighMessage is read here, when the write has already counted the new message. After a failed
  // write it may still name an older message, whose summary is then merely read again.
  return Forgetting(state, state.msgbase.area.HighMessage, written);
}

}  // namespace

AreaResult ScanArea(State& state) { return IsJam(state) ? ScanJamArea(state) : ScanDirectoryArea(state); }

AreaResult EnterArea(State& state) {
  DropSummaries(state);
  const AreaResult result = ScanArea(state);
  if (result.problem != AreaProblem::None) return result;
  AreaCursor& area = state.msgbase.area;
  // The stored number can lie above the highest message, for instance when messages were removed
  // since.
  if (area.LastRead > area.HighMessage) area.LastRead = area.HighMessage;
  // One below the starting point, because NextMessage looks above CurrentMessage. With LastRead 7
  // and LowMessage 3 this gives 6, so message 7 is found if it exists, else the next one after it.
  area.CurrentMessage = static_cast<int16_t>(std::max(area.LastRead, area.LowMessage) - 1);
  NextMessage(state);
  return result;
}

void NextMessage(State& state) { IsJam(state) ? NextJamAreaMessage(state) : NextDirectoryMessage(state); }

void PreviousMessage(State& state) {
  IsJam(state) ? PreviousJamAreaMessage(state) : PreviousDirectoryMessage(state);
}

void GotoMessage(State& state, int16_t typed) {
  AreaCursor& area = state.msgbase.area;
  // A number above the count may have been written by a tosser since.
  if (typed > area.HighMessage) IsJam(state) ? RefreshJamArea(state) : RecountDirectoryWhenChanged(state);
  // Tested again because the refresh may have raised HighMessage: with 60 typed and the count
  // going from 50 to 55, the cursor lands on 55. The lower bound comes last and wins if the two
  // ever cross.
  if (typed > area.HighMessage) typed = area.HighMessage;
  if (typed < area.LowMessage) typed = area.LowMessage;
  area.CurrentMessage = typed;
}

bool MessageExists(State& state, int16_t number) {
  return IsJam(state) ? JamAreaMessageExists(state, number) : MessageFileOpens(state, number);
}

std::string MessageLocation(const State& state, int16_t number) {
  // For JAM, MailDirectory is the base's path without extension, and number plays no part.
  return IsJam(state) ? state.msgbase.area.MailDirectory + ".jhr" : MessageFileName(state, number);
}

FileResult ReadMessage(State& state) {
  MsgbaseState& base = state.msgbase;
  // Everything about the previous message is reset first, so a read that fails cannot leave its
  // text or damage notes on show under the new number.
  base.current = ShownMessage{};
  // A single NUL, so that the empty text is still terminated.
  base.MessageText.assign(1, 0);
  base.textCut = false;
  base.shown = ShownFile::Missing;
  base.shownFileSize = 0;
  base.damage.clear();
  return IsJam(state) ? ReadJamAreaMessage(state) : ReadDirectoryMessage(state);
}

FileResult MarkRead(State& state, int16_t number) {
  if (!IsJam(state)) return MarkDirectoryMessageRead(state, number);
  // Every message shown raises the base's ModCounter; the lists need not read the base again for it.
  const uint32_t counter = state.msgbase.jam.modCounter;
  const FileResult result = MarkJamAreaMessageRead(state, number);
  // Needs the counter from before the marking. A step from 41 to 42 is this program's own and the
  // summaries stay; 43 means another program wrote too, and they are read again.
  KeepSummariesOverOwnCount(state, counter);
  return result;
}

FileResult SaveLastRead(State& state) { return IsJam(state) ? SaveJamAreaLastRead(state) : SaveDirectoryLastRead(state); }

AreaWrite RemoveMessage(State& state, int16_t number) {
  if (IsJam(state)) return Forgetting(state, number, RemoveJamAreaMessage(state, number));
  return Forgetting(state, number, FromFileResult(DeleteFile(*state.host, MessageFileName(state, number))));
}

AreaWrite WriteNewMessage(State& state, const std::string& storedBytes, int16_t replyTo) {
  if (IsJam(state)) {
    DecodedMessage message;
    DecodeStoredMessage(storedBytes, message);
    // Overrides any link decoded from the bytes. A negative number becomes 0, as the bare cast
    // would turn -1 into 4294967295. Only the JAM branch uses replyTo; the directory branch links
    // from storedBytes.
    message.replyTo = replyTo > 0 ? static_cast<uint32_t>(replyTo) : 0;
    return ForgettingNew(state, WriteJamAreaMessage(state, std::move(message), false));
  }
  // A named variable, because WriteNewMessageFile changes it to the spelling of a file found in
  // the way.
  std::string extension = NewMessageExtension(state);
  const FileResult code = WriteNewMessageFile(state, extension, storedBytes);
  // The message it answers may have got it as its first reply.
  if (code == kFileOk) ForgetSummary(state, LinkDirectoryReply(state, storedBytes, state.msgbase.area.HighMessage));
  return ForgettingNew(state, FromFileResult(code));
}

AreaWrite ReplaceCurrentMessage(State& state, const std::string& storedBytes) {
  // Taken before the write, so the summary forgotten is that of the message being replaced.
  const int16_t number = state.msgbase.area.CurrentMessage;
  if (!IsJam(state)) return Forgetting(state, number, FromFileResult(ReplaceCurrentMessageFile(state, storedBytes)));
  DecodedMessage message;
  DecodeStoredMessage(storedBytes, message);
  return Forgetting(state, number, ReplaceJamAreaMessage(state, message));
}

AreaWrite WriteNewMessage(State& state, const ShownMessage& message, std::string_view text, int16_t replyTo) {
  // Calls the overload for stored bytes, which also links the reply; a JAM area skips the file
  // form and encodes from the decoded one.
  if (!IsJam(state)) return WriteNewMessage(state, StoredMessageFile(message, text), replyTo);
  DecodedMessage decoded = DecodedFromShown(message, text);
  decoded.replyTo = replyTo > 0 ? static_cast<uint32_t>(replyTo) : 0;
  return ForgettingNew(state, WriteJamAreaMessage(state, std::move(decoded), false));
}

AreaWrite ReplaceCurrentMessage(State& state, const ShownMessage& message, std::string_view text) {
  const int16_t number = state.msgbase.area.CurrentMessage;
  if (!IsJam(state))
    return Forgetting(state, number, FromFileResult(ReplaceCurrentMessageFile(state, StoredMessageFile(message, text))));
  return Forgetting(state, number, ReplaceJamAreaMessage(state, DecodedFromShown(message, text)));
}

FileResult ReadMovedMessage(State& state, int16_t number, MovedMessage& moved) {
  moved = MovedMessage{};
  // Kept with the message because the current area is another one by the time it is written.
  moved.format = state.msgbase.area.format;
  if (IsJam(state)) return ReadJamAreaMovedMessage(state, number, moved.decoded);
  return ReadStoredMessage(state, number, moved.stored);
}

AreaWrite WriteMovedMessage(State& state, const MovedMessage& moved) {
  const bool fromJam = moved.format == AreaFormat::Jam;
  // Its reply numbers name messages of the area it left: in this one they would link it to
  // strangers (and a JAM write would even link the stranger back).
  if (IsJam(state)) {
    DecodedMessage message = moved.decoded;
    // From a directory moved.decoded is still empty, and the message is filled from the stored
    // bytes instead.
    if (!fromJam) DecodeStoredMessage(moved.stored, message);
    // Must follow the decoding, which can bring in the links held in the stored header.
    message.replyTo = message.reply1st = message.replyNext = 0;
    return ForgettingNew(state, WriteJamAreaMessage(state, std::move(message), true));
  }
  // Between directories the file goes over byte for byte but for those numbers; from JAM its
  // control lines become lines of the text again.
  const bool netmail = state.msgbase.area.CurrentArea == 0;
  // Area 0 is the netmail area; it is the target that counts here, not the area the message came
  // from.
  std::string bytes = fromJam ? EncodeStoredMessage(moved.decoded, netmail) : moved.stored;
  // Covers both sources, and leaves bytes shorter than a header unchanged. Unlike WriteNewMessage,
  // no reply is linked afterwards.
  ClearReplyLinks(bytes);
  std::string extension = NewMessageExtension(state);
  return ForgettingNew(state, FromFileResult(WriteNewMessageFile(state, extension, bytes)));
}

void ReopenArea(State& state) {
  // Nothing to do for a directory, whose message files are opened by name when needed.
  if (IsJam(state)) ReopenJamArea(state);
}
