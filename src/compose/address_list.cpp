/*
 * Shows the addressee held in the message fields and replaces it, entry by entry, from a list
 * file. A broadcast save opens the list once, then for each copy reads the next entry, takes it
 * into the fields and redraws the row. The row is drawn from the fields, so the entry must be
 * taken first.
 */
#include "compose/address_list.h"

#include "console/console.h"
#include "msgbase/control_lines.h"
#include "msgbase/stored_message.h"
#include "nodelist/lookup.h"
#include "util/text.h"

namespace {

constexpr size_t kListLineLength = 255;

}  // namespace

void ShowAddresseeAddress(State& state) {
  const MessageFields& fields = state.msgbase.fields;
  ConsoleLowIntensity(state);
  ConsoleWrite(state, " on " + ZonePrefix(fields.destZone));
  ConsoleWriteNumber(state, fields.DestNet);
  ConsoleWrite(state, "/");
  ConsoleWriteNumber(state, fields.DestNode);
  ConsoleWrite(state, ".");
  ConsoleWriteNumber(state, fields.ToPoint);
  ConsoleWrite(state, ", ");
  if (fields.ToPoint != 0) ConsoleWrite(state, "Point under ");
  // The lookup is by net and node alone, so a point gets its node's name. A false result is
  // handled as a keyed-file fault.
  if (!FindNodeName(state, fields.DestNet, fields.DestNode)) ReportKeyedFileFault(state);
  ConsoleWriteGlyphs(state, state.nodelist.LastNodeName);
}

void ShowAddresseeRow(State& state) {
  ConsoleGotoXY(state, 7, 4);
  ConsoleClearEol(state);
  ConsoleHighIntensity(state);
  ConsoleWriteGlyphs(state, state.msgbase.fields.ToName);
  ShowAddresseeAddress(state);
}

bool ParseAddressListLine(const std::string& line, AddressListEntry& entry) {
  if (line.find('/') == std::string::npos) return false;
  const size_t blank = line.find(' ');
  // "2/5  Sysop" gives the address "2/5" and the name "Sysop"; without a blank, substr takes the
  // whole line.
  entry.address = line.substr(0, blank);
  entry.name.clear();
  if (blank != std::string::npos) {
    const size_t from = line.find_first_not_of(' ', blank);
    if (from != std::string::npos) entry.name = line.substr(from);
  }
  return true;
}

void OpenAddressList(State& state, const std::string& fileName, AddressList& list) {
  list.open = !fileName.empty() && OpenTextFile(*state.host, fileName, list.reader) == kFileOk;
}

bool NextAddressListEntry(State& state, AddressList& list, AddressListEntry& entry) {
  if (!list.open) return false;
  std::string line;
  while (ReadTextLine(*state.host, list.reader, line, kListLineLength))
    if (ParseAddressListLine(line, entry)) return true;
  return false;
}

void TakeAddressListEntry(State& state, const AddressListEntry& entry) {
  std::string& toName = state.msgbase.fields.ToName;
  // Without a name ToName stays as it is, which in a broadcast is what the previous entry left.
  if (!entry.name.empty()) {
    toName = CutTo(entry.name, kNameWidth);
    UpperCase(toName);
  }
  NameCase(toName);
  ParseAddress(state, entry.address);
}
