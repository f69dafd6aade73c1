#include "reader/message_commands.h"

#include <string>

#include "compose/compose.h"
#include "compose/message_text.h"
#include "compose/request.h"
#include "config/areas.h"
#include "console/console.h"
#include "console/error_display.h"
#include "msgbase/control_lines.h"
#include "msgbase/message_area.h"
#include "msgbase/stored_message.h"
#include "platform/files.h"
#include "reader/area_entry.h"
#include "reader/area_list.h"
#include "reader/header_entry.h"
#include "util/bits.h"
#include "util/text.h"

namespace {

constexpr int kNoMove = 99;  // typed, gives up the move (unless area 99 exists)
constexpr int kMoveAborted = kNoAreaChosen;
constexpr int kAreaNumberLength = 10;

// A yes/no question on a cleared row 25, asked again after every other key; true for yes.
bool AskYesNoOnRow25(State& state, const std::string& question) {
  for (;;) {
    ConsoleClearRow(state, state.layout.bottomRow);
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
// A damaged file is shown and can be killed, but holds nothing to reply to, change or move.
bool NoShownMessage(State& state, bool damagedWillDo = false) {
  const MsgbaseState& base = state.msgbase;
  const bool usable = base.shown == ShownFile::Whole || (damagedWillDo && base.shown == ShownFile::Damaged);
  if (base.area.MessageCount != 0 && usable && MessageExists(state, base.area.CurrentMessage)) return false;
  ConsoleWrite(state, "\a\a");
  return true;
}

// Change, a forward and a quote take the whole text: one longer than a message holds is refused
// rather than cut.
bool TextTooLong(State& state) {
  if (!state.msgbase.textCut) return false;
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, "\a" + ErrorText(state, kErrTextTooLong) + ", not loaded ! Hit any key....");
  ConsoleLowIntensity(state);
  ReadConsoleKey(state);
  return true;
}

// The area refused the change (another program held its lock for the whole wait, or the base
// cannot be written): said on row 25, nothing changed.
void ShowRefusedChange(State& state, const AreaWrite& refused, const std::string& what) {
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleHighIntensity(state);
  const char* why = refused.locked ? "Message base locked by another program" : "Message base damaged or read-only";
  ConsoleWrite(state, std::string("\a") + why + ", " + what + " ! Hit any key....");
  ConsoleLowIntensity(state);
  ReadConsoleKey(state);
}

void StartComposing(State& state, ComposeKind kind, const char* title) {
  // Replacing the whole request also resets Broadcast and CarbonCopy, so a broadcast that was
  // accepted and then abandoned does not carry over to the next message.
  state.compose.request = ComposeRequest{kind, title, false, false};
  state.compose.replyMsgId.clear();
}

void StoreLastRead(State& state, bool stopOnError) {
  const FileResult code = SaveLastRead(state);
  if (code != kFileOk && stopOnError) IOErrorReport(state, code, "RemoveCurrent");
}

// With area 99 among the areas, 99 is a target like any other and only Esc gives up.
int AskMoveTargetInList(State& state) {
  if (state.config.AreaCount >= kNoMove)
    return ChooseFromAreaList(state, AreaPrompt{"Move message to areanumber (Esc = abort command) : "});
  return ChooseFromAreaList(state, AreaPrompt{"Move message to areanumber (99 = abort command) : ", kNoMove});
}

// The area to move to, one that can be written; kMoveAborted when the user gives up.
int AskMoveTarget(State& state) {
  if (!AreasFitClassicList(state)) return AskMoveTargetInList(state);
  ShowAreaList(state);
  ConsoleHighIntensity(state);
  const int areaCount = state.config.AreaCount;
  for (;;) {
    ConsoleClearRow(state, state.layout.bottomRow);
    ConsoleWrite(state, "Move message to areanumber (99 = abort command) : ");
    const int n = MoveTargetOf(ReadConsoleLine(state, kAreaNumberLength), state.msgbase.area.CurrentArea);
    if (n == kNoMove) return kMoveAborted;
    // An area of a format this program cannot write (Squish) is no target: asked again.
    if (n >= 0 && n <= areaCount && state.config.AreaTable[n].readable) return n;
  }
}

// Reply and quoting reply: the shown message's sender becomes the addressee.
void Reply(State& state, ComposeKind kind) {
  if (NoShownMessage(state) || (QuotesOriginal(kind) && TextTooLong(state))) return;
  MessageFields& fields = state.msgbase.fields;
  state.msgbase.current = ShownMessage{};
  fields.ToName = fields.FromName;
  fields.DestNet = fields.OrigNet;
  fields.DestNode = fields.OrigNode;
  fields.ToPoint = fields.FromPoint;
  StartComposing(state, kind, "REPLY A MESSAGE");
  AddressReply(state);
  NewHeaderScreen(state);
  ReplyHeader(state);
  if (QuotesOriginal(kind)) DropControlLines(state);
  if (HeaderMenu(state)) ComposeMessage(state);
}

}  // namespace

int MoveTargetOf(const std::string& line, int currentArea) {
  bool empty = false;
  const int number = ParseAreaNumber(line, &empty);
  if (empty) return currentArea;
  if (number != 0) return number;
  // ParseAreaNumber gives 0 for a word that is no number too: only a typed zero is area 0.
  const size_t from = line.find_first_not_of(' ');
  // Without a following blank find gives npos and substr takes the rest of the line; " 00 x"
  // yields "00".
  const std::string word = line.substr(from, line.find(' ', from) - from);
  const size_t digits = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  // At least one digit must follow a sign: "0" and "+00" give area 0, while "-" and "abc" give
  // kNoMove.
  const bool zero = word.size() > digits && word.find_first_not_of('0', digits) == std::string::npos;
  return zero ? 0 : kNoMove;
}

void EnterMessageCommand(State& state) {
  StartComposing(state, ComposeKind::New, "ENTER NEW MESSAGE");
  state.msgbase.current = ShownMessage{};
  NewHeaderScreen(state);
  if (!AskAddressee(state) || !AskSubject(state)) return;
  if (HeaderMenu(state)) ComposeMessage(state);
}


void ReplyCommand(State& state) { Reply(state, ComposeKind::Reply); }
void QuotingReplyCommand(State& state) { Reply(state, ComposeKind::QuotingReply); }

void ChangeCommand(State& state) {
  if (NoShownMessage(state) || TextTooLong(state)) return;
  uint16_t& attributes = state.msgbase.current.attributes;
  if (TestBit(attributes, kAttrSent)) {
    ConsoleHighIntensity(state);
    ConsoleClearRow(state, state.layout.menuRow);
    if (!AskYesNoOnRow25(state, "Message allready sent, Resend it ? [Y,N]")) return;
    ClearBit(attributes, kAttrSent);
  }
  StartComposing(state, ComposeKind::Change, "CHANGE EXISTING MESSAGE");
  if (HeaderMenu(state)) ComposeMessage(state);
}

void ForwardCommand(State& state) {
  if (NoShownMessage(state) || TextTooLong(state)) return;
  StartComposing(state, ComposeKind::Forward, "");
  BuildForwardLines(state);
  DisarmControlLines(state);
  state.msgbase.current = ShownMessage{};
  NewHeaderScreen(state);
  if (!AskAddressee(state) || !AskSubject(state)) return;
  // A forward that could not be written keeps the original: it was reported, nothing is killed.
  if (HeaderMenu(state) && !ComposeMessage(state)) return;
  ConsoleGotoXY(state, 1, state.layout.bottomRow);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, "Do you want to keep a copy [Y,n] ? ");
  if (ReadChoiceKey(state, "YN\r") != 'N') return;
  ConsoleWrite(state, "No, killing.....");
  RemoveCurrent(state, true);
}

void KillCommand(State& state) {
  if (NoShownMessage(state, true)) return;
  const std::string question = "Kill THIS msg #" + std::to_string(state.msgbase.area.CurrentMessage) + "? [y,n]";
  if (!AskYesNoOnRow25(state, question)) {
    ConsoleWrite(state, "No");
    return;
  }
  ConsoleWrite(state, "Yes, killing.....");
  RemoveCurrent(state, true);
}

void MoveCommand(State& state) {
  if (NoShownMessage(state)) return;
  const AreaCursor shown = state.msgbase.area;
  const int target = AskMoveTarget(state);
  if (target == kMoveAborted || target == shown.CurrentArea) return;

  // The message goes over as it is stored: within *.MSG byte for byte, else as decoded.
  MovedMessage moved;
  const FileResult read = ReadMovedMessage(state, shown.CurrentMessage, moved);
  if (read != kFileOk) IOErrorReport(state, read, "MoveMessage");
  SelectArea(state, target);
  EnterAreaOrEnd(state);
  StartComposing(state, ComposeKind::Move, "");
  const bool saved = SaveMovedMessage(state, moved);
  state.msgbase.area = shown;
  ReopenArea(state);
  // The original goes only once its copy is safely in the other area.
  if (!saved) return;
  LogEchomailWritten(state, target);
  RemoveCurrent(state, false);
}

void RemoveCurrent(State& state, bool stopOnError) {
  MsgbaseState& base = state.msgbase;
  AreaCursor& area = base.area;
  const AreaWrite removed = RemoveMessage(state, area.CurrentMessage);
  if (removed.locked || removed.unwritable) return ShowRefusedChange(state, removed, "not killed");
  if (removed.code != kFileOk) {
    if (stopOnError) IOErrorReport(state, removed.code, "RemoveCurrent");
    return;  // the message is still there, and so are the counters
  }
  --area.MessageCount;
  if (area.MessageCount == 0) {
    area.CurrentMessage = area.HighMessage = area.LowMessage = area.LastRead = 0;
    StoreLastRead(state, stopOnError);
    NextMessage(state);
  } else if (area.CurrentMessage == area.LowMessage) {
    NextMessage(state);
    area.LowMessage = area.CurrentMessage;
    if (area.LastRead < area.LowMessage) {
      area.LastRead = area.LowMessage;
      StoreLastRead(state, stopOnError);
    }
  } else if (area.CurrentMessage == area.HighMessage) {
    PreviousMessage(state);
    area.HighMessage = area.CurrentMessage;
    if (area.LastRead > area.HighMessage) {
      area.LastRead = area.HighMessage;
      StoreLastRead(state, stopOnError);
    }
  } else if (base.MovedForward) {
    NextMessage(state);
  } else {
    PreviousMessage(state);
  }
}
