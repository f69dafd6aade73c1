#include "compose/compose.h"

#include <string_view>

#include "compose/address_list.h"
#include "compose/message_text.h"
#include "compose/request.h"
#include "console/console.h"
#include "console/error_display.h"
#include "console/prompt_line.h"
#include "config/configuration.h"
#include "editor/editor.h"
#include "msgbase/message_area.h"
#include "msgbase/stored_message.h"
#include "util/charset.h"

namespace {

constexpr const char* kSavingNotice = "Saving message ...[Wait]....";
constexpr const char* kCarbonListFile = "Carbons";

// Written straight onto row 6 (and into the prompt line, which the editor draws there): an editor
// redraw would look for waiting keys, and a key typed after the save belongs to the reader.
void ShowSavingNotice(State& state) {
  ClearPrompt(state);
  ShowPrompt(state, kSavingNotice);
  ConsoleClearRow(state, 6);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, kSavingNotice);
  ConsoleLowIntensity(state);
}

void ClearSavingNotice(State& state) {
  ClearPrompt(state);
  ConsoleClearRow(state, 6);
}

// A save that could not be written: in the editor through the error display, by number; on the
// reader screen (direct save) as a line on row 25 that waits for a key.
void ReportFailedSave(State& state, EditorError error, const std::string& who) {
  if (!SavesDirectly(state.compose.request.kind)) {
    ClearPrompt(state);
    ShowPrompt(state, who);
    ShowError(state, error);
    if (error == kErrNone) RunScreenRedraw(state);  // a notice without a number waits for no key
    return;
  }
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, who + (error == kErrNone ? std::string() : ErrorText(state, error)) + " ! Hit any key....");
  ConsoleLowIntensity(state);
  ReadConsoleKey(state);
}

// A write the area refused says why in words (the text stays, to be saved again); a file
// error by its number.
void ReportFailedWrite(State& state, const AreaWrite& written, const std::string& who) {
  if (written.locked) return ReportFailedSave(state, kErrNone, who + ", " + kLockedAreaNotice);
  if (written.unwritable) return ReportFailedSave(state, kErrNone, who + ", " + kUnwritableAreaNotice);
  ReportFailedSave(state, ErrorOf(written.code), who + ":");
}

// The text as it is stored: the forward lines and the carbon-copy notice put in.
std::string MessageBody(State& state, bool withNotice, const std::string& notice) {
  const MsgbaseState& base = state.msgbase;
  std::string front;
  if (SavesDirectly(state.compose.request.kind)) front += InWriteCharset(state, ForwardPreamble(state));
  if (withNotice) front += InWriteCharset(state, notice);
  const std::string_view text = MessageTextView(base);
  // Tossers read control lines from the top of the text, so with 4D addressing the message's own
  // go before the forward lines and the carbon-copy notice.
  const size_t at = FourDAddressing(state) ? ControlLinesEnd(text) : 0;
  std::string body(text.substr(0, at));
  body += front;
  body.append(text.substr(at));
  return body;
}

// What a failed save must give back, so that saving again starts as the first attempt did.
struct Addressee {
  std::string toName;
  int16_t destNet, destNode, toPoint;
  bool broadcast;
};

Addressee CurrentAddressee(const State& state) {
  const MessageFields& f = state.msgbase.fields;
  return Addressee{f.ToName, f.DestNet, f.DestNode, f.ToPoint, state.compose.request.Broadcast};
}

void RestoreAddressee(State& state, const Addressee& a) {
  MessageFields& f = state.msgbase.fields;
  f.ToName = a.toName;
  f.DestNet = a.destNet;
  f.DestNode = a.destNode;
  f.ToPoint = a.toPoint;
  state.compose.request.Broadcast = a.broadcast;
}

// With 4D addressing a reply's header names the message it answers, as tossers of the day link
// echomail, and a change keeps the links its message had; classic headers carry no links.
void SetHeaderLinks(State& state, int16_t replyTo, const ShownMessage& before, bool changing) {
  if (!FourDAddressing(state)) return;
  ShownMessage& message = state.msgbase.current;
  message.replyTo = changing ? before.replyTo : replyTo;
  message.nextReply = changing ? before.nextReply : 0;
}

// One file per pass: the message itself, then (broadcast, carbon copies) one per list entry.
// Returns the number of copies that could not be written; each was reported.
int WriteCopies(State& state, AddressList& list) {
  ComposeRequest& request = state.compose.request;
  MessageFields& fields = state.msgbase.fields;
  const bool carbonCopy = request.CarbonCopy;
  const std::string notice = CarbonCopyNotice(state);
  const bool changing = ReplacesOriginal(request.kind);
  // A reply is linked to the message it answers, where the area keeps such links.
  const int16_t replyTo = IsReply(request.kind) ? state.msgbase.area.CurrentMessage : 0;
  const ShownMessage before = state.msgbase.current;
  int failures = 0;
  for (bool first = true;; first = false) {
    if (request.Broadcast) {
      AddressListEntry entry;
      if (!NextAddressListEntry(state, list, entry)) break;
      TakeAddressListEntry(state, entry);
      ShowAddresseeRow(state);
    }
    if (carbonCopy) request.Broadcast = true;
    if (!BuildMessageText(state, FirstLineOfText(state))) {
      ReportFailedSave(state, kErrTextTooLong, "Not saved:");
      return failures + 1;
    }
    BuildHeader(state, fields.OrigNet, fields.OrigNode, InWriteCharset(state, fields.FromName, kNameWidth),
                fields.DestNet, fields.DestNode, InWriteCharset(state, fields.ToName, kNameWidth),
                InWriteCharset(state, fields.Subject, kSubjectWidth));
    SetHeaderLinks(state, replyTo, before, changing);
    const std::string body = MessageBody(state, carbonCopy && !first, notice);
    const ShownMessage& message = state.msgbase.current;
    const AreaWrite written =
        changing ? ReplaceCurrentMessage(state, message, body) : WriteNewMessage(state, message, body, replyTo);
    if (written.code != kFileOk) {
      ++failures;
      const std::string who = request.Broadcast ? "Not saved for " + fields.ToName : "Not saved";
      ReportFailedWrite(state, written, who);
    }
    if (!request.Broadcast) break;
  }
  return failures;
}

}  // namespace

bool ComposeMessage(State& state) {
  const ComposeRequest& request = state.compose.request;
  state.compose.saved = false;
  ConsoleClearRow(state, state.layout.bottomRow);
  EditorEntry entry;
  entry.title = request.EditTitle;
  entry.loadText = LoadsOriginalText(request.kind);
  entry.quoting = QuotesOriginal(request.kind);
  entry.directSave = SavesDirectly(request.kind);
  entry.discardQuestion = DiscardQuestion(request.kind);
  entry.save = SaveMessage;
  RunEditor(state, entry);
  return state.compose.saved;
}

bool SaveMovedMessage(State& state, const MovedMessage& moved) {
  const AreaWrite written = WriteMovedMessage(state, moved);
  if (written.code != kFileOk) ReportFailedWrite(state, written, "Not saved");
  return written.code == kFileOk;
}

void SaveMessage(State& state) {
  ReaderState& reader = state.reader;
  const ComposeRequest& request = state.compose.request;
  const bool carbonCopy = request.CarbonCopy;
  const Addressee original = CurrentAddressee(state);
  ShowSavingNotice(state);

  if (carbonCopy) reader.AddressListFile = kCarbonListFile;
  AddressList list;
  if (request.Broadcast || carbonCopy) OpenAddressList(state, reader.AddressListFile, list);
  int failures = 0;
  if (request.Broadcast && !carbonCopy && !list.open) {
    // A broadcast whose list has gone since it was chosen would write nothing and lose the text.
    failures = 1;
    ReportFailedSave(state, ErrorOf(kFileNotFound), "Not saved, no " + reader.AddressListFile + ":");
  } else {
    failures = WriteCopies(state, list);
  }
  state.compose.saved = failures == 0;
  if (failures == 0) {
    ClearSavingNotice(state);
    LeaveEditor(state);
  } else {
    // The text stays in the editor, so the user can save again or write it to a file; the last
    // failure stays on the prompt line until the next key.
    RestoreAddressee(state, original);
  }
}
