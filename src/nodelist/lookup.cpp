/*
 * Finds nodelist entries through two indexes, one by net/node number and one by name, and reads
 * the matching fixed-size record from the data file. OpenNodelistFiles has to run first, since the
 * lookups use the files it opens. FindNodeEntry sets a position in the name index and
 * StepNodeEntry moves from there; both pass the key and data reference to TakeEntry, which fills
 * the shared `shown` entry. AcceptNodeEntry then copies that entry into the message being
 * addressed.
 */
#include "nodelist/lookup.h"

#include <algorithm>

#include "msgbase/control_lines.h"
#include "nodelist/keyed_index.h"
#include "util/text.h"

namespace {

constexpr size_t kNameLength = 36;

// A length-prefixed text of a record, never read past the field's maximum or the record's end.
std::string RecordText(const uint8_t* record, int offset, size_t maxLength) {
  // The byte at offset holds the length and the text starts one further on, so room counts what is
  // left after it. The smallest of the three limits wins, which keeps a damaged length byte from
  // running past the record.
  const size_t room = static_cast<size_t>(kNodeRecordSize - offset - 1);
  const size_t length = std::min<size_t>({record[offset], maxLength, room});
  return std::string(reinterpret_cast<const char*>(record + offset + 1), length);
}

std::string SystemNameOf(const uint8_t* record) {
  return RecordText(record, kNodeSystemOffset, kNodeRecordSize);
}

// "JOHN Q PUBLIC" gives "John Q": the first two words of the name key, name-cased.
std::string DisplayNameOf(const std::string& key) {
  const size_t blank = key.find(' ');
  std::string first = key.substr(0, blank);
  std::string second;
  // Without a blank, find gives npos: first is then the whole key and second stays empty.
  if (blank != std::string::npos) {
    second = key.substr(blank + 1, kNameLength);
    second = second.substr(0, second.find(' '));
  }
  std::string name = first + " " + second;
  NameCase(name);
  return name;
}

int16_t PointOf(const std::string& key) {
  const std::string field = key.size() > kNameKeyNameField ? key.substr(kNameKeyNameField) : "";
  // A blank field means the entry has no point, which counts as point 0.
  if (field == std::string(kNameKeyPointField, ' ')) return 0;
  return StrToInt(field);
}

// Takes the entry into `shown`; nothing when its record could not be read (KeyedFileFailed).
void TakeEntry(State& state, const std::string& key, int16_t dataRef) {
  NodelistState& nodelist = state.nodelist;
  uint8_t record[kNodeRecordSize];
  // The read comes before any change to `shown`, so a failed one leaves the previous entry whole.
  if (!ReadDataRecord(state, nodelist.NodelistData, dataRef, record)) return;

  ShownNodeEntry& shown = nodelist.shown;
  shown.key = key;
  shown.dataRef = dataRef;
  shown.point = PointOf(key);
  shown.displayName = DisplayNameOf(key);
  shown.net = StrToInt(RecordText(record, kNodeNetOffset, kNodeNumberField));
  shown.node = StrToInt(RecordText(record, kNodeNodeOffset, kNodeNumberField));
  shown.systemName = SystemNameOf(record);
}

}  // namespace

bool StepNodeEntry(State& state, bool forward) {
  NodelistState& nodelist = state.nodelist;
  std::string key;
  int16_t dataRef = 0;
  if (forward) IndexNext(state, nodelist.NameIndex, dataRef, key);
  else IndexPrevious(state, nodelist.NameIndex, dataRef, key);
  if (!nodelist.IndexStatusOK) return false;
  TakeEntry(state, key, dataRef);
  // TakeEntry returns nothing, so a failed record read shows only in the fault state.
  return !KeyedFileFailed(state);
}

NodelistStart OpenNodelistFiles(State& state) {
  ConfigSettings& settings = state.config.settings;
  NodelistState& nodelist = state.nodelist;
  if (!settings.NodelistEnabled) return NodelistStart::Ready;
  OpenKeyedData(state, nodelist.NodelistData, "Nodelist.dat", kNodeRecordSize);
  // The fault is tested before IndexStatusOK after each open. A fault clears that status too, so
  // the other order would report a damaged file as a missing one.
  if (KeyedFileFailed(state)) return NodelistStart::Failed;
  if (!nodelist.IndexStatusOK) return NodelistStart::NoDataFile;
  ResetPagePool(state);
  OpenKeyIndex(state, nodelist.NumberIndex, "Nodelist.k1", kNumberKeyLength, 0);
  if (KeyedFileFailed(state)) return NodelistStart::Failed;
  if (!nodelist.IndexStatusOK) {
    // With lookups off, FindNodeName returns early with an empty name and does not touch the
    // unopened index.
    settings.NodelistEnabled = false;
    return NodelistStart::NoNumberIndex;
  }
  OpenKeyIndex(state, nodelist.NameIndex, "Nodelist.k2", kNameKeyLength, 1);
  if (KeyedFileFailed(state)) return NodelistStart::Failed;
  // A missing name index is no reason to stop: the result is still Ready, and NameIndexOpen
  // records that only lookups by number will work.
  nodelist.NameIndexOpen = nodelist.IndexStatusOK;
  return NodelistStart::Ready;
}

bool FindNodeName(State& state, int16_t net, int16_t node) {
  NodelistState& nodelist = state.nodelist;
  // Cleared before any return, so a failed or fruitless lookup cannot leave the name of an earlier
  // node behind.
  nodelist.LastNodeName.clear();
  if (!state.config.settings.NodelistEnabled) return true;
  std::string key = NumberKey(net, node);
  int16_t dataRef = 0;
  IndexFindExact(state, nodelist.NumberIndex, dataRef, key);
  // An unknown node also clears IndexStatusOK, so the fault state decides: true with an empty name
  // for an unknown node, false for a failure.
  if (!nodelist.IndexStatusOK) return !KeyedFileFailed(state);
  uint8_t record[kNodeRecordSize];
  if (!ReadDataRecord(state, nodelist.NodelistData, dataRef, record)) return false;
  nodelist.LastNodeName = SystemNameOf(record);
  return true;
}

bool FindNodeEntry(State& state, const std::string& name) {
  NodelistState& nodelist = state.nodelist;
  std::string key = name;
  UpperCase(key);
  // Blanks fill up a short name before the cut to key length, so "SMITH" is searched as "SMITH"
  // followed by blanks.
  key = CutTo(key + std::string(35, ' '), kNameKeyLength);
  int16_t dataRef = 0;
  IndexFindAtLeast(state, nodelist.NameIndex, dataRef, key);
  if (!nodelist.IndexStatusOK) return false;
  // The search has replaced key with the entry it found, so `shown` gets the index's own key and
  // not the typed name.
  TakeEntry(state, key, dataRef);
  return !KeyedFileFailed(state);
}

// Needs an earlier FindNodeEntry or StepNodeEntry that succeeded, because it copies whatever
// `shown` holds without a check.
void AcceptNodeEntry(State& state) {
  const NodelistState& nodelist = state.nodelist;
  const ShownNodeEntry& shown = nodelist.shown;
  MessageFields& fields = state.msgbase.fields;
  fields.ToName = CutTo(shown.displayName, kNameLength);
  fields.DestNet = shown.net;
  fields.DestNode = shown.node;
  fields.ToPoint = shown.point;
  fields.destZone = OwnZone(state);  // the nodelist holds the own zone only
  state.nodelist.LastNodeName = shown.systemName;
}
