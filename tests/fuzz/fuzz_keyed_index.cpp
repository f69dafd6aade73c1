// A nodelist triple of any bytes (Nodelist.k1, Nodelist.k2, Nodelist.dat) opened as start-up
// opens it and driven through exact and at-least searches, steps forward and back, record reads,
// header name lookups and the addressee lookup. Damage must end the program with the keyed-file
// report, never read out of bounds or loop.
//
// Input: an operation script, then the three files, separated by "\n@@\n". An empty script runs
// full walks over both indexes.
#include "fuzz_support.h"
#include "nodelist/keyed_index.h"
#include "nodelist/lookup.h"
#include "reader/node_lookup.h"

namespace {

constexpr std::string_view kSeparator = "\n@@\n";
// Walk k2 forward and back, k1 forward, search the smallest name, look up 1/1.
constexpr uint8_t kDefaultScript[] = {0x0B, 0xFF, 0x0C, 0xFF, 0x03, 0xFF, 0x0A, 0x00, 0x00, 0x01, 0x00, 0x01};

struct Script {
  std::string_view bytes;
  size_t at = 0;
  bool more() const { return at < bytes.size(); }
  uint8_t Byte() { return at < bytes.size() ? static_cast<uint8_t>(bytes[at++]) : 0; }
  int16_t Word() {
    const uint8_t low = Byte();
    return static_cast<int16_t>(low | (Byte() << 8));
  }
  // A length byte, then up to that many bytes of text.
  std::string Text(size_t maxLength) {
    const size_t wanted = Byte() % (maxLength + 1);
    std::string text(bytes.substr(std::min(at, bytes.size()), wanted));
    at += text.size();
    return text;
  }
};

void CheckPosition(const State& s, const KeyIndexFile& index, const std::string& key) {
  fuzz::Check(index.pathDepth >= 0 && index.pathDepth <= kMaxIndexDepth, "a path deeper than five levels");
  if (s.nodelist.IndexStatusOK) fuzz::Check(key.size() <= size_t(index.keyLength), "a key longer than its index allows");
}

void ReadFound(State& s, int16_t dataRef) {
  uint8_t record[kNodeRecordSize];
  if (s.nodelist.IndexStatusOK) ReadDataRecord(s, s.nodelist.NodelistData, dataRef, record);
}

void Walk(State& s, KeyIndexFile& index, bool forward, int steps) {
  for (int i = 0; i < steps; ++i) {
    std::string key;
    int16_t dataRef = 0;
    if (forward) IndexNext(s, index, dataRef, key);
    else IndexPrevious(s, index, dataRef, key);
    CheckPosition(s, index, key);
    if (!s.nodelist.IndexStatusOK) return;
    ReadFound(s, dataRef);
  }
}

// The keys of the addressee lookup: step, accept, give up, or something else.
std::vector<KeyStroke> LookupKeys(Script& script) {
  static constexpr KeyStroke kChoices[] = {{'N', 0x31}, {'P', 0x19}, {0, 0x4D}, {0, 0x4B},
                                           {'x', 0x2D}, {13, 0x1C},  {27, 0x01}, {'n', 0x31}};
  std::vector<KeyStroke> keys;
  for (int count = script.Byte() % 16; count > 0; --count) keys.push_back(kChoices[script.Byte() % 8]);
  keys.push_back({27, 0x01});
  return keys;
}

void RunOperation(fuzz::Program& program, State& s, Script& script) {
  NodelistState& nodelist = s.nodelist;
  const uint8_t op = script.Byte();
  KeyIndexFile& index = (op & 8) ? nodelist.NameIndex : nodelist.NumberIndex;
  const bool indexOpen = index.poolId != 0;
  std::string key;
  int16_t dataRef = 0;
  switch (op % 8) {
    case 0: {
      const int16_t net = script.Word();
      ShowNodeName(s, net, script.Word());
      break;
    }
    case 1:
    case 2:
      key = script.Text(kMaxKeyLength + 6);
      if (!indexOpen) break;
      if (op % 8 == 1) IndexFindExact(s, index, dataRef, key);
      else IndexFindAtLeast(s, index, dataRef, key);
      CheckPosition(s, index, key);
      ReadFound(s, dataRef);
      break;
    case 3:
    case 4: {
      const int steps = script.Byte() + 1;
      if (indexOpen) Walk(s, index, op % 8 == 3, steps);
      break;
    }
    case 5: {
      s.msgbase.fields.ToName = script.Text(36);
      const std::vector<KeyStroke> keys = LookupKeys(script);
      program.backend.keys.assign(keys.begin(), keys.end());
      LookupAddressee(s);
      program.backend.keys.clear();
      break;
    }
    case 6: {
      uint8_t record[kNodeRecordSize];
      const int16_t number = script.Word();
      if (nodelist.NodelistData.file.isOpen()) ReadDataRecord(s, nodelist.NodelistData, number, record);
      break;
    }
    default:
      ResetPagePool(s);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> parts =
      fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), kSeparator, 4);
  fuzz::Program program;
  // A missing part is a missing file: start-up's own handling of that is exercised too.
  if (!parts[1].empty()) fuzz::WriteFile("Nodelist.k1", parts[1]);
  if (!parts[2].empty()) fuzz::WriteFile("Nodelist.k2", parts[2]);
  if (!parts[3].empty()) fuzz::WriteFile("Nodelist.dat", parts[3]);
  Script script{parts[0]};
  if (script.bytes.empty()) script.bytes = std::string_view(reinterpret_cast<const char*>(kDefaultScript), sizeof kDefaultScript);

  program.Run([&](State& s) {
    s.config.settings.NodelistEnabled = true;
    s.app.FirstName = "Tom ";
    OpenNodelistFiles(s);
    // The program ends at the first keyed-file failure; so does the script.
    for (int operations = 0; script.more() && operations < 64 && !KeyedFileFailed(s); ++operations)
      RunOperation(program, s, script);
    CloseKeyIndex(s, s.nodelist.NameIndex);
    CloseKeyIndex(s, s.nodelist.NumberIndex);
    CloseKeyedData(s, s.nodelist.NodelistData);
  });
  return 0;
}
