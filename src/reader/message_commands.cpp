#include "reader/message_commands.h"

#include <cstring>
#include <string>

#include "compose/compose.h"
#include "compose/message_text.h"
#include "config/areas.h"
#include "console/console.h"
#include "msgbase/area_directory.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"
#include "reader/header_entry.h"
#include "util/bits.h"
#include "util/text.h"

namespace {

constexpr int kNoMove = 99;
constexpr int kAreaNumberLength = 10;

// A yes/no question on a cleared row 25, asked again after every other key; true for yes.
bool AskYesNoOnRow25(State& state, const std::string& question) {
  for (;;) {
    ConsoleClearRow(state, 25);
    ConsoleWrite(state, question);
    uint8_t key = ReadConsoleKey(state);
    if (ConsoleKeyPasted(state)) continue;
    if (key == 'y' || key == 'n') key = static_cast<uint8_t>(key - 32);
    if (key == 'Y' || key == 'N') return key == 'Y';
  }
}

// The commands that work on the shown message have none in an empty area, nor on a number
// without a file (typed at Goto, or deleted by another program meanwhile): the buffers then
// still hold the message shown before.
bool NoShownMessage(State& state) {
  const MsgbaseState& base = state.msgbase;
  if (base.MessageCount != 0 && MessageFileOpens(state, base.CurrentMessage)) return false;
  ConsoleWrite(state, "\a\a");
  return true;
}

void StartComposing(State& state, bool directSave) {
  ReaderState& reader = state.reader;
  state.app.CarbonCopy = false;
  reader.Broadcast = false;
  reader.DirectSave = directSave;
  reader.ChangeMode = false;
}

void StoreLastRead(State& state, bool stopOnError) {
  const int code = SaveLastRead(state);
  if (code != kFileOk && stopOnError) IOErrorReport(state, code, "RemoveCurrent");
}

void SetMailDirectoryOf(State& state, int area) {
  state.config.settings.MailDirectory = state.config.AreaTable[area].Directory;
}

// What Move changes by entering the target area, and gives back afterwards.
struct AreaPosition {
  int16_t area, low, high, current, count, lastRead;
};

AreaPosition PositionOf(const State& state) {
  const MsgbaseState& b = state.msgbase;
  return AreaPosition{state.config.CurrentArea, b.LowMessage, b.HighMessage, b.CurrentMessage, b.MessageCount,
                      b.LastRead};
}

void RestorePosition(State& state, const AreaPosition& p) {
  MsgbaseState& b = state.msgbase;
  state.config.CurrentArea = p.area;
  b.LowMessage = p.low;
  b.HighMessage = p.high;
  b.CurrentMessage = p.current;
  b.MessageCount = p.count;
  b.LastRead = p.lastRead;
  SetMailDirectoryOf(state, p.area);
}

int AskMoveTarget(State& state) {
  const int areaCount = state.config.AreaCount;
  for (;;) {
    ConsoleClearRow(state, 25);
    ConsoleWrite(state, "Move message to areanumber (99 = abort command) : ");
    const int n = MoveTargetOf(ReadConsoleLine(state, kAreaNumberLength), state.config.CurrentArea);
    if (n == kNoMove || (n >= 0 && n <= areaCount)) return n;
  }
}

}  // namespace

int MoveTargetOf(const std::string& line, int currentArea) {
  bool empty = false;
  const int number = ParseAreaNumber(line, &empty);
  if (empty) return currentArea;
  if (number != 0) return number;
  // ParseAreaNumber gives 0 for a word that is no number too: only a typed zero is area 0.
  const size_t from = line.find_first_not_of(' ');
  const std::string word = line.substr(from, line.find(' ', from) - from);
  const size_t digits = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  const bool zero = word.size() > digits && word.find_first_not_of('0', digits) == std::string::npos;
  return zero ? 0 : kNoMove;
}

void EnterMessageCommand(State& state) {
  StartComposing(state, false);
  std::memset(state.msgbase.MessageHeader, 0, kHeaderSize);
  state.reader.EditTitle = "ENTER NEW MESSAGE";
  NewHeaderScreen(state);
  if (!AskAddressee(state) || !AskSubject(state)) return;
  if (HeaderMenu(state)) ComposeMessage(state);
}

void ReplyCommand(State& state) {
  if (NoShownMessage(state)) return;
  MessageFields& fields = state.msgbase.Fields;
  std::memset(state.msgbase.MessageHeader, 0, kHeaderSize);
  fields.ToName = fields.FromName;
  fields.DestNet = fields.OrigNet;
  fields.DestNode = fields.OrigNode;
  fields.ToPoint = fields.FromPoint;
  StartComposing(state, false);
  state.reader.EditTitle = "REPLY A MESSAGE";
  NewHeaderScreen(state);
  ReplyHeader(state);
  if (state.app.QuotedReply) {
    state.reader.ChangeMode = true;
    DropControlLines(state);
  }
  if (HeaderMenu(state)) ComposeMessage(state);
}

void ChangeCommand(State& state) {
  if (NoShownMessage(state)) return;
  uint8_t* header = state.msgbase.MessageHeader;
  uint16_t attributes = HeaderAttributes(header);
  if (TestBit(attributes, kAttrSent)) {
    ConsoleHighIntensity(state);
    ConsoleClearRow(state, 24);
    if (!AskYesNoOnRow25(state, "Message allready sent, Resend it ? [Y,N]")) return;
    ClearBit(attributes, kAttrSent);
    SetHeaderAttributes(header, attributes);
  }
  StartComposing(state, false);
  state.reader.ChangeMode = true;
  state.reader.EditTitle = "CHANGE EXISTING MESSAGE";
  if (HeaderMenu(state)) ComposeMessage(state);
}

void ForwardCommand(State& state) {
  if (NoShownMessage(state)) return;
  StartComposing(state, true);
  BuildForwardLines(state);
  DisarmControlLines(state);
  std::memset(state.msgbase.MessageHeader, 0, kHeaderSize);
  NewHeaderScreen(state);
  if (!AskAddressee(state) || !AskSubject(state)) return;
  // A forward that could not be written keeps the original: it was reported, nothing is killed.
  if (HeaderMenu(state) && !ComposeMessage(state)) return;
  ConsoleGotoXY(state, 1, 25);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, "Do you want to keep a copy [Y,n] ? ");
  if (ReadChoiceKey(state, "YN\r") != 'N') return;
  ConsoleWrite(state, "No, killing.....");
  RemoveCurrent(state, true);
}

void KillCommand(State& state) {
  if (NoShownMessage(state)) return;
  const std::string question = "Kill THIS msg #" + std::to_string(state.msgbase.CurrentMessage) + "? [y,n]";
  if (!AskYesNoOnRow25(state, question)) {
    ConsoleWrite(state, "No");
    return;
  }
  ConsoleWrite(state, "Yes, killing.....");
  RemoveCurrent(state, true);
}

void MoveCommand(State& state) {
  if (NoShownMessage(state)) return;
  ShowAreaList(state);
  ConsoleHighIntensity(state);
  const AreaPosition shown = PositionOf(state);
  const int target = AskMoveTarget(state);
  if (target == kNoMove || target == shown.area) return;

  state.config.CurrentArea = static_cast<int16_t>(target);
  SetMailDirectoryOf(state, target);
  EnterArea(state);
  for (std::string& line : state.reader.ForwardLines) line.clear();
  StartComposing(state, true);
  const bool saved = ComposeMessage(state);
  RestorePosition(state, shown);
  // The original goes only once its copy is safely in the other area.
  if (saved) RemoveCurrent(state, false);
}

void RemoveCurrent(State& state, bool stopOnError) {
  MsgbaseState& base = state.msgbase;
  const int code = DeleteFile(*state.host, MessageFileName(state, base.CurrentMessage));
  if (code != kFileOk) {
    if (stopOnError) IOErrorReport(state, code, "RemoveCurrent");
    return;  // the message is still there, and so are the counters
  }
  --base.MessageCount;
  if (base.MessageCount == 0) {
    base.CurrentMessage = base.HighMessage = base.LowMessage = base.LastRead = 0;
    StoreLastRead(state, stopOnError);
    NextMessage(state);
  } else if (base.CurrentMessage == base.LowMessage) {
    NextMessage(state);
    base.LowMessage = base.CurrentMessage;
    if (base.LastRead < base.LowMessage) {
      base.LastRead = base.LowMessage;
      StoreLastRead(state, stopOnError);
    }
  } else if (base.CurrentMessage == base.HighMessage) {
    PreviousMessage(state);
    base.HighMessage = base.CurrentMessage;
    if (base.LastRead > base.HighMessage) {
      base.LastRead = base.HighMessage;
      StoreLastRead(state, stopOnError);
    }
  } else if (base.MovedForward) {
    NextMessage(state);
  } else {
    PreviousMessage(state);
  }
}
