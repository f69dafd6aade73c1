#include "msgbase/jam_area.h"

#include <algorithm>

#include "msgbase/jam_base.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"

namespace {

// The cursor counts in 16 bits: a base numbered beyond them shows its messages up to 32767.
int16_t CursorNumber(uint32_t number) { return static_cast<int16_t>(std::min<uint32_t>(number, kHighestMessageNumber)); }

// The base's files under the spelling the file system has (the area file may give it in capitals).
std::string BasePath(State& state) {
  const std::string& given = state.msgbase.area.MailDirectory;
  const std::string resolved = ResolvePath(*state.host, given + ".jhr");
  return resolved.size() >= 4 ? resolved.substr(0, resolved.size() - 4) : given;
}

void TakeCounts(State& state) {
  const JamBase& base = state.msgbase.jam;
  AreaCursor& area = state.msgbase.area;
  area.MessageCount = CursorNumber(JamMessageCount(base));
  area.LowMessage = CursorNumber(JamLowMessage(base));
  area.HighMessage = CursorNumber(JamHighMessage(base));
  if (area.MessageCount == 0) area.LowMessage = area.HighMessage = 0;
}

// Another program may have added or killed messages since the base was read.
void Refresh(State& state) {
  RefreshJamBase(state.msgbase.jam);
  TakeCounts(state);
}

bool IsNetmailArea(const State& state) { return state.msgbase.area.CurrentArea == 0; }

JamMessageKind KindOfArea(const State& state) {
  return IsNetmailArea(state) ? JamMessageKind::Netmail : JamMessageKind::Echomail;
}

// Reading goes on when the base refuses an update; a disk that refuses one is an I/O error.
FileResult ReadingResult(JamResult result) {
  return result == JamResult::WriteFailed ? kFileDiskWriteError : kFileOk;
}

AreaWrite WritingResult(JamResult result) {
  switch (result) {
    case JamResult::Ok: return AreaWrite{};
    case JamResult::Locked: return AreaWrite{kFileAccessDenied, true};
    case JamResult::WriteFailed: return AreaWrite{kFileDiskWriteError, false};
    case JamResult::NoMessage: return AreaWrite{kFileNotFound, false};
    case JamResult::Damaged:
    case JamResult::ReadOnly: break;
  }
  return AreaWrite{kFileAccessDenied, false, true};
}

}  // namespace

AreaResult ScanJamArea(State& state) {
  JamBase& base = state.msgbase.jam;
  AreaCursor& area = state.msgbase.area;
  // A base that cannot be read shows no messages and is never written into (its damaged flag).
  OpenJamBase(BasePath(state), base);
  TakeCounts(state);
  area.LastRead = CursorNumber(GetJamLastRead(base, state.config.settings.UserName).lastRead);
  if (area.LastRead > area.HighMessage) area.LastRead = area.HighMessage;
  area.highWaterNumber = 0;
  return AreaResult{};
}

void NextJamAreaMessage(State& state) {
  MsgbaseState& msgbase = state.msgbase;
  AreaCursor& area = msgbase.area;
  msgbase.MovedForward = true;
  if (area.MessageCount == 0) Refresh(state);
  if (area.MessageCount == 0) return;
  const uint32_t from = static_cast<uint32_t>(std::max<int>(area.CurrentMessage, 0));
  uint32_t next = JamNextMessage(msgbase.jam, from);
  if (next == 0 || next > kHighestMessageNumber) {
    Refresh(state);
    next = JamNextMessage(msgbase.jam, from);
  }
  if (next == 0 || next > kHighestMessageNumber) {
    area.CurrentMessage = area.HighMessage;
    return;
  }
  area.CurrentMessage = static_cast<int16_t>(next);
  if (area.CurrentMessage > area.HighMessage) area.HighMessage = area.CurrentMessage;
}

void PreviousJamAreaMessage(State& state) {
  MsgbaseState& msgbase = state.msgbase;
  AreaCursor& area = msgbase.area;
  msgbase.MovedForward = false;
  if (area.MessageCount == 0) return;
  const int current = std::min<int>(area.CurrentMessage, area.HighMessage + 1);
  const uint32_t previous = current <= 0 ? 0 : JamPreviousMessage(msgbase.jam, static_cast<uint32_t>(current));
  area.CurrentMessage = previous == 0 ? area.LowMessage : CursorNumber(previous);
}

void RefreshJamArea(State& state) { Refresh(state); }

bool JamAreaMessageExists(State& state, int16_t number) {
  return number > 0 && JamMessageExists(state.msgbase.jam, static_cast<uint32_t>(number));
}

namespace {

// A JAM text field as the screens hold it: up to its first NUL and at most width bytes.
std::string FieldText(const std::string& text, int width) {
  return text.substr(0, std::min(text.find('\0'), static_cast<size_t>(width)));
}

// Numbers above what the screens count are shown as none.
int16_t ShownNumber(uint32_t number) { return number <= 32767 ? static_cast<int16_t>(number) : 0; }

ShownMessage ShownFromJam(const DecodedMessage& message) {
  ShownMessage m;
  m.fromName = FieldText(message.fromName, kNameWidth);
  m.toName = FieldText(message.toName, kNameWidth);
  m.subject = FieldText(message.subject, kSubjectWidth);
  m.dateText = FieldText(WallClockDateText(message.dateWritten), kDateTimeWidth);
  m.dateWritten = message.dateWritten;
  m.origNet = message.origin.net;
  m.origNode = message.origin.node;
  m.destNet = message.destination.net;
  m.destNode = message.destination.node;
  m.timesRead = static_cast<int16_t>(std::min<uint32_t>(message.timesRead, 32767));
  m.attributes = StoredAttributesFromJam(message.attributes);
  m.replyTo = ShownNumber(message.replyTo);
  m.nextReply = ShownNumber(message.reply1st);
  return m;
}

}  // namespace

DecodedMessage DecodedFromShown(const ShownMessage& m, std::string_view text) {
  DecodedMessage message;
  message.fromName = FieldText(m.fromName, kNameWidth);
  message.toName = FieldText(m.toName, kNameWidth);
  message.subject = FieldText(m.subject, kSubjectWidth);
  message.dateWritten = StoredDateSeconds(FieldText(m.dateText, kDateTimeWidth));
  message.timesRead = static_cast<uint16_t>(m.timesRead);
  message.origin.net = m.origNet;
  message.origin.node = m.origNode;
  message.destination.net = m.destNet;
  message.destination.node = m.destNode;
  message.attributes = JamAttributesFromStored(m.attributes);
  message.text = std::string(text.substr(0, text.find('\0')));
  return message;
}

FileResult ReadJamAreaMessage(State& state) {
  MsgbaseState& msgbase = state.msgbase;
  const int16_t number = msgbase.area.CurrentMessage;
  DecodedMessage message;
  const JamResult result =
      number > 0 ? ReadJamMessage(msgbase.jam, static_cast<uint32_t>(number), message) : JamResult::NoMessage;
  if (result == JamResult::NoMessage) return kFileOk;  // Missing
  if (result != JamResult::Ok) {
    msgbase.shown = ShownFile::Damaged;
    msgbase.damage = message.damage.empty() ? msgbase.jam.damage : message.damage;
    return kFileOk;
  }
  const bool netmail = IsNetmailArea(state) || (message.attributes & kJamTypeNet);
  // The text as a *.MSG text holds it, its control lines in it, for the display and the editor.
  const std::string bytes = EncodeStoredMessage(message, netmail);
  msgbase.current = ShownFromJam(message);
  const std::string_view text = std::string_view(bytes).substr(kHeaderSize);
  msgbase.textCut = text.size() > kMaxMessageText + 1;
  SetMessageText(msgbase, msgbase.textCut ? text.substr(0, kMaxMessageText) : text);
  msgbase.shown = ShownFile::Whole;
  return kFileOk;
}

FileResult MarkJamAreaMessageRead(State& state, int16_t number) {
  if (number <= 0) return kFileOk;
  return ReadingResult(MarkJamMessageRead(state.msgbase.jam, static_cast<uint32_t>(number), state.config.settings.UserName));
}

FileResult SaveJamAreaLastRead(State& state) {
  JamBase& base = state.msgbase.jam;
  const std::string& user = state.config.settings.UserName;
  if (base.damaged || !base.exists) return kFileOk;  // nothing to read, nothing to remember
  JamLastRead record = GetJamLastRead(base, user);
  record.lastRead = static_cast<uint32_t>(std::max<int>(state.msgbase.area.LastRead, 0));
  record.highRead = std::max(record.highRead, record.lastRead);
  return ReadingResult(SetJamLastRead(base, user, record));
}

AreaWrite RemoveJamAreaMessage(State& state, int16_t number) {
  if (number <= 0) return AreaWrite{kFileNotFound, false};
  // A damaged message is killed as a damaged file is: it goes, and nothing of it is trusted.
  JamBase& base = state.msgbase.jam;
  const uint32_t n = static_cast<uint32_t>(number);
  if (state.msgbase.shown == ShownFile::Damaged && !base.damaged) return WritingResult(RemoveDamagedJamMessage(base, n));
  return WritingResult(RemoveJamMessage(base, n));
}

AreaWrite WriteJamAreaMessage(State& state, DecodedMessage message, bool moved) {
  AreaCursor& area = state.msgbase.area;
  // A new message's sender is the point itself; with 4D addressing the base names its whole address.
  const ConfigSettings& settings = state.config.settings;
  if (!moved && settings.pointAddressGiven) {
    message.origin.zone = settings.pointZone;
    message.origin.point = settings.pointNumber;
  }
  uint32_t number = 0;
  const AreaWrite written = WritingResult(WriteJamMessage(state.msgbase.jam, message, KindOfArea(state), moved, &number));
  if (written.code != kFileOk) return written;
  const int16_t n = CursorNumber(number);
  if (area.HighMessage == 0) {
    area.LowMessage = n;
    area.CurrentMessage = n;
  }
  area.HighMessage = n;
  if (area.MessageCount < kHighestMessageNumber) ++area.MessageCount;
  return written;
}

// A stored header holds no zone or point: a changed message keeps those its base gave it.
void KeepZoneAndPoint(const FidoAddress& stored, FidoAddress& changed) {
  if (stored.net != changed.net || stored.node != changed.node) return;
  if (changed.zone == 0) changed.zone = stored.zone;
  if (changed.point == 0) changed.point = stored.point;
}

AreaWrite ReplaceJamAreaMessage(State& state, DecodedMessage message) {
  const int16_t number = state.msgbase.area.CurrentMessage;
  if (number <= 0) return AreaWrite{kFileNotFound, false};
  DecodedMessage stored;
  if (ReadJamMessage(state.msgbase.jam, static_cast<uint32_t>(number), stored) == JamResult::Ok) {
    KeepZoneAndPoint(stored.origin, message.origin);
    KeepZoneAndPoint(stored.destination, message.destination);
  }
  return WritingResult(ReplaceJamMessage(state.msgbase.jam, static_cast<uint32_t>(number), message));
}

FileResult ReadJamAreaMovedMessage(State& state, int16_t number, DecodedMessage& message) {
  if (number <= 0) return kFileNotFound;
  const JamResult result = ReadJamMessage(state.msgbase.jam, static_cast<uint32_t>(number), message);
  return result == JamResult::Ok ? kFileOk : kFileReadPastEnd;
}

void ReopenJamArea(State& state) { OpenJamBase(BasePath(state), state.msgbase.jam); }
