/*
 * Shows a system's name at the cursor and lets the user step through the name index to pick an
 * addressee. LookupAddressee finds an entry for the typed name, then draws the prompt and reads a
 * key until the entry is accepted, given up or a step fails. The entry on offer is in
 * state.nodelist.shown, which ShowEntry draws after each successful find or step. A false result
 * can mean a keyed-file failure or simply no entry, so KeyedFileFailed tells them apart.
 */
#include "reader/node_lookup.h"

#include <string>

#include "console/console.h"
#include "nodelist/keyed_index.h"
#include "nodelist/lookup.h"
#include "platform/keys.h"

namespace {

void ShowEntry(State& state) {
  const ShownNodeEntry& shown = state.nodelist.shown;
  ConsoleLowIntensity(state);
  ConsoleClearRow(state, 4);
  ConsoleWrite(state, "To  : ");
  ConsoleHighIntensity(state);
  ConsoleWriteGlyphs(state, shown.displayName);
  ConsoleLowIntensity(state);
  // The parentheses keep the address out of the false branch, so both wordings get it: net 100,
  // node 5 gives " on 100/5.0, " and its point 3 gives " Point under 100/5.3, ".
  ConsoleWriteGlyphs(state, (shown.point != 0 ? " Point under " : " on ") + std::to_string(shown.net) + "/" +
                                std::to_string(shown.node) + "." + std::to_string(shown.point) + ", " +
                                shown.systemName);
}

void WriteHelpAndPrompt(State& state) {
  struct Piece {
    bool high;
    const char* text;
  };
  static constexpr Piece kHelpLine[] = {
      {true, "Left & Right Arrow = "}, {false, "Search, "},
      {true, "ESC = "},                {false, "Retain Original Name, "},
      {true, "ENTER = "},              {false, "Accept"},
  };
  ConsoleGotoXY(state, 1, state.layout.menuRow);
  for (const Piece& piece : kHelpLine) {
    if (piece.high) ConsoleHighIntensity(state);
    else ConsoleLowIntensity(state);
    ConsoleWrite(state, piece.text);
  }
  ConsoleGotoXY(state, 1, state.layout.bottomRow);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, "Yes " + state.app.FirstName + " ? : ");
  ConsoleLowIntensity(state);
}

// One step through the name index; at either end the bell rings and the shown entry stays.
void Step(State& state, bool forward) {
  // A failure rings no bell here; the loop in LookupAddressee tests for it and ends.
  if (StepNodeEntry(state, forward)) ShowEntry(state);
  else if (!KeyedFileFailed(state)) ConsoleWriteChar(state, kBell);
}

}  // namespace

void ShowNodeName(State& state, int16_t net, int16_t node) {
  if (!FindNodeName(state, net, node)) ReportKeyedFileFault(state);
  ConsoleWriteGlyphs(state, state.nodelist.LastNodeName);
}

LookupResult LookupAddressee(State& state) {
  const MessageFields& fields = state.msgbase.fields;
  if (!state.nodelist.NameIndexOpen) return LookupResult::NotTaken;
  if (!FindNodeEntry(state, fields.ToName))
    return KeyedFileFailed(state) ? LookupResult::Failed : LookupResult::NotTaken;
  ShowEntry(state);
  while (!KeyedFileFailed(state)) {
    WriteHelpAndPrompt(state);
    const uint8_t command = ReadCommandKey(state);
    if (command == 'N') {
      Step(state, true);
    } else if (command == 'P') {
      Step(state, false);
    } else if (command == kEsc) {
      ConsoleGotoXY(state, 1, 4);
      ConsoleLowIntensity(state);
      ConsoleWrite(state, "To  : ");
      ConsoleHighIntensity(state);
      ConsoleWriteGlyphs(state, fields.ToName);
      ConsoleLowIntensity(state);
      return LookupResult::NotTaken;
    } else if (command == kEnter) {
      break;
    } else {
      ConsoleWriteChar(state, kBell);
    }
  }
  // The loop also ends when a step fails, so this test must precede the accept, or an entry the
  // user never confirmed would be taken.
  if (KeyedFileFailed(state)) return LookupResult::Failed;
  AcceptNodeEntry(state);
  return LookupResult::Accepted;
}
