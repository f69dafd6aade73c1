/*
 * Fills in a message header on screen and in State, step by step, before the text is edited. A new
 * message goes through NewHeaderScreen, AskAddressee, AskSubject and HeaderMenu; a reply has
 * ReplyHeader in place of the two questions, and a change goes straight to the menu. The steps
 * share the fields and attributes in state.msgbase and the request in state.compose. They also
 * hand the cursor on: NewHeaderScreen leaves it behind "To  : ", where the next step reads or
 * writes the name.
 */
#include "reader/header_entry.h"

#include <cstring>

#include "compose/address_list.h"
#include "compose/request.h"
#include "console/console.h"
#include "msgbase/control_lines.h"
#include "msgbase/stored_message.h"
#include "reader/node_lookup.h"
#include "platform/files.h"
#include "reader/display.h"
#include "util/bits.h"
#include "util/datetime.h"
#include "util/text.h"

namespace {

constexpr int kAddressLength = 23;  // the longest 4D address, 32767:32767/32767.32767
constexpr size_t kBroadcastNameLength = 80;
constexpr size_t kListFileNameLength = 255;

// Pairs a menu letter with the attribute bit it toggles. A new letter must also go into
// kMenuEntries and into the keys HeaderMenu allows, or it is never shown or never accepted.
struct AttributeKey {
  uint8_t key;
  int bit;
};
constexpr AttributeKey kAttributeKeys[] = {
    {'P', kAttrPrivate},     {'C', kAttrCrash},       {'F', kAttrFileAttached}, {'H', kAttrHold},
    {'K', kAttrKillSent},    {'R', kAttrFileRequest}, {'U', kAttrUpdateRequest},
};

// The menu of row 24: each entry's first letter bright, the rest dim.
struct MenuEntry {
  const char* letter;
  const char* rest;
};
// The entry with an empty letter prints "File" dim, so that the bright R after it reads as
// "FileReq".
constexpr MenuEntry kMenuEntries[] = {
    {"P", "riv "}, {"C", "rash "}, {"F", "ileatt "}, {"H", "old "}, {"K", "ill/sent "},
    {"", "File"},  {"R", "eq "},   {"U", "pdatereq "}, {"G", "oEdit "}, {"Q", "uit "},
};

// The column after "To  : " and the name, where the address part of row 4 begins.
void GotoAfterName(State& state) {
  // The label fills columns 1 to 6 and the name starts at 7, so a name of 4 characters ends at
  // column 10 and the address part begins at 4 + 7 = 11.
  ConsoleGotoXY(state, static_cast<int>(state.msgbase.fields.ToName.size()) + 7, 4);
  ConsoleClearEol(state);
}

// "=name" at the address prompt: true when the broadcast was accepted.
bool AcceptBroadcast(State& state, const std::string& typed) {
  ConsoleGotoXY(state, 1, 5);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, "Broadcast message ? [Y,n] : ");
  ConsoleLowIntensity(state);
  const uint8_t answer = ReadChoiceKey(state, "YN\r");
  ConsoleClearRow(state, 5);
  // Enter counts as yes here. After a no, AskAddressee prompts for the address again.
  if (answer == 'N') return false;
  const std::string fileName = CutTo(typed.substr(1), kBroadcastNameLength);
  GotoAfterName(state);
  ConsoleLowIntensity(state);
  ConsoleWrite(state, " BroadcastFile: ");
  ConsoleWriteGlyphs(state, fileName);
  // The request is touched only once the file is known to open, so a refused name leaves it as it
  // was. The name stays on row 4 until the next prompt clears it.
  if (fileName.empty() || !FileOpens(*state.host, fileName)) return false;
  state.reader.AddressListFile = CutTo(fileName, kListFileNameLength);
  state.compose.request.Broadcast = true;
  state.compose.request.EditTitle = "ENTER BROADCAST MESSAGE";
  return true;
}

// The number shown on row 1: a kind that replaces its original keeps the current number, the
// others take the one after the highest, 42 when HighMessage is 41.
int16_t SaveNumber(const State& state) {
  const AreaCursor& area = state.msgbase.area;
  if (ReplacesOriginal(state.compose.request.kind)) return area.CurrentMessage;
  return static_cast<int16_t>(area.HighMessage + 1);
}

void ShowHeaderMenu(State& state) {
  ConsoleClearRow(state, state.layout.menuRow);
  for (const MenuEntry& entry : kMenuEntries) {
    ConsoleHighIntensity(state);
    ConsoleWrite(state, entry.letter);
    ConsoleLowIntensity(state);
    ConsoleWrite(state, entry.rest);
  }
}

// Q in the menu: true when the user confirms giving up.
bool ConfirmQuit(State& state) {
  ConsoleGotoXY(state, 1, state.layout.bottomRow);
  const bool changing = LoadsOriginalText(state.compose.request.kind);
  ConsoleWrite(state, changing ? "Abort changes [y,n] ? " : "Abort message [y,N] ? ");
  return ReadChoiceKey(state, "YN") == 'Y';
}

}  // namespace

uint8_t ReadChoiceKey(State& state, const char* allowed) {
  for (;;) {
    uint8_t key = ReadConsoleKey(state);
    // Pasted keys are dropped, so that a stray paste cannot answer a question or toggle
    // attributes.
    if (ConsoleKeyPasted(state)) continue;
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
    // strchr also finds the terminating NUL, so key 0 has to be ruled out first or it would be
    // returned as a choice.
    if (key != 0 && std::strchr(allowed, key) != nullptr) return key;
  }
}

void NewHeaderScreen(State& state) {
  MsgbaseState& base = state.msgbase;
  AreaCursor& area = base.area;
  const ConfigSettings& settings = state.config.settings;
  // Clears the attributes of the message shown before, which would otherwise carry over into the
  // new one.
  base.current = ShownMessage{};
  // One NUL byte is left, so the buffer still reads as an empty, terminated string.
  if (!UsesStoredText(state.compose.request.kind)) base.MessageText.assign(1, 0);

  ConsoleClearScreen(state);
  ConsoleLowIntensity(state);
  ConsoleClearRow(state, 1);
  ConsoleWrite(state, "Message #");
  ConsoleWriteNumber(state, static_cast<int16_t>(area.HighMessage + 1));

  ConsoleGotoXY(state, 1, 2);
  ConsoleWrite(state, "Date: " + DateString(state) + "  " + TimeString(state));

  ConsoleGotoXY(state, 1, 3);
  ConsoleWrite(state, "From: ");
  ConsoleHighIntensity(state);
  ConsoleWriteGlyphs(state, settings.UserName);
  ConsoleLowIntensity(state);
  if (state.msgbase.area.CurrentArea == 0) {
    ConsoleWrite(state, " on " + OwnAddressText(state) + ", ");
    ShowNodeName(state, settings.PointNet, settings.PointNode);
  }

  ConsoleGotoXY(state, 1, 4);
  ConsoleWrite(state, "To  : ");
  ConsoleHighIntensity(state);

  // This overwrites the sender fields, so a reply must copy the old sender to the addressee before
  // it calls NewHeaderScreen.
  MessageFields& fields = base.fields;
  fields.FromName = settings.UserName;
  fields.OrigNet = settings.PointNet;
  fields.OrigNode = settings.PointNode;
  fields.FromPoint = 0;
}

bool AskAddressee(State& state) {
  MessageFields& fields = state.msgbase.fields;
  fields.ToName = ReadConsoleLine(state, kNameWidth);
  NameCase(fields.ToName);
  if (fields.ToName.empty()) return false;
  // Only area 0 needs an address; elsewhere the name alone completes the addressee.
  if (state.msgbase.area.CurrentArea != 0) return true;
  switch (LookupAddressee(state)) {
    case LookupResult::Accepted: return true;
    case LookupResult::Failed: ReportKeyedFileFault(state);
    case LookupResult::NotTaken: break;
  }
  // Only a refused broadcast comes round again: an empty line gives up, and other text is parsed
  // as the address and ends the loop.
  for (;;) {
    GotoAfterName(state);
    ConsoleLowIntensity(state);
    ConsoleWrite(state, " on ");
    const std::string typed = ReadConsoleLine(state, kAddressLength);
    if (typed.empty()) return false;
    if (typed[0] == '=') {
      if (AcceptBroadcast(state, typed)) return true;
      continue;
    }
    ParseAddress(state, typed);
    // Wipes the typed text and draws the address from the fields in its place.
    GotoAfterName(state);
    ShowAddresseeAddress(state);
    return true;
  }
}

bool AskSubject(State& state) {
  ConsoleLowIntensity(state);
  ConsoleGotoXY(state, 1, 5);
  ConsoleWrite(state, "Info: ");
  ConsoleHighIntensity(state);
  state.msgbase.fields.Subject = ReadConsoleLine(state, kSubjectWidth);
  return !state.msgbase.fields.Subject.empty();
}

void ReplyHeader(State& state) {
  MessageFields& fields = state.msgbase.fields;
  ConsoleWriteGlyphs(state, fields.ToName);
  if (state.msgbase.area.CurrentArea == 0) {
    GotoAfterName(state);
    ShowAddresseeAddress(state);
  }
  ConsoleLowIntensity(state);
  ConsoleGotoXY(state, 1, 5);
  ConsoleWrite(state, "Info: ");
  ConsoleHighIntensity(state);
  ConsoleClearRow(state, state.layout.menuRow);
  // The old subject is shown on the menu row while row 5 takes the new one; the row is cleared
  // afterwards because HeaderMenu draws its menu there.
  ConsoleWrite(state, "ENTER= ");
  ConsoleWriteGlyphs(state, fields.Subject);
  ConsoleGotoXY(state, 7, 5);
  const std::string typed = ReadConsoleLine(state, kSubjectWidth, false);
  ConsoleClearRow(state, state.layout.menuRow);
  // An empty entry keeps the old subject, which is then written on row 5, since nothing was typed
  // there.
  if (!typed.empty()) fields.Subject = typed;
  ConsoleGotoXY(state, 7, 5);
  ConsoleWriteGlyphs(state, fields.Subject);
  ConsoleLowIntensity(state);
}

bool HeaderMenu(State& state) {
  // Set here rather than earlier because NewHeaderScreen resets current and the bit would be lost.
  SetBit(state.msgbase.current.attributes, kAttrLocal);
  ShowHeaderMenu(state);
  for (;;) {
    ConsoleClearRow(state, state.layout.bottomRow);
    ConsoleHighIntensity(state);
    ConsoleWrite(state, "Yes " + state.app.FirstName + "? : ");
    uint8_t key = ReadChoiceKey(state, "PCFHKRUGQ\r");
    if (key == '\r') key = 'G';
    if (key == 'G') return true;
    if (key == 'Q') {
      if (ConfirmQuit(state)) return false;
      continue;
    }
    ToggleAttribute(state, key);
  }
}

// The toggle comes first and the exclusions after it, so the order of the checks decides. With F
// set, typing R sets the request and clears it again at once, so F must be switched off first.
// With U set, typing R does switch over, as the request clears the update request.
void ToggleAttribute(State& state, uint8_t key) {
  uint16_t& attributes = state.msgbase.current.attributes;
  for (const AttributeKey& entry : kAttributeKeys)
    if (entry.key == key) ToggleBit(attributes, entry.bit);
  // The subject names files for only one of these: the file wins over the request, the request
  // over the update request.
  if (TestBit(attributes, kAttrFileAttached)) {
    ClearBit(attributes, kAttrFileRequest);
    ClearBit(attributes, kAttrUpdateRequest);
  }
  if (TestBit(attributes, kAttrFileRequest)) ClearBit(attributes, kAttrUpdateRequest);
  if (TestBit(attributes, kAttrUpdateRequest)) ClearBit(attributes, kAttrFileRequest);

  ConsoleLowIntensity(state);
  ConsoleClearRow(state, 1);
  ConsoleWrite(state, "Message #");
  ConsoleWriteNumber(state, SaveNumber(state));
  ConsoleWrite(state, "  ");
  ShowAttributes(state);
}
