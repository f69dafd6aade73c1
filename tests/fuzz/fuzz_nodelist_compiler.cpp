// A nodelist text (and a points list) of any bytes, compiled, and the three files read back by
// the program's own keyed-file layer: whatever the compiler writes must be sound for the reader,
// hold every node it counted in key order, and point each number key at its node's record.
//
// Input: the nodelist, then optionally "\n@@\n" and the points list.
#include "fuzz_support.h"
#include "nodelist/keyed_index.h"
#include "nodelist_compiler.h"

namespace {

FUZZ_UNTRACED std::string RecordNumberText(const uint8_t* record, int offset) {
  return std::string(reinterpret_cast<const char*>(record + offset + 1), std::min<int>(record[offset], kNodeNumberField));
}

// Every key in order; returns how many there are. Number keys must name their own record.
int WalkIndex(State& s, KeyIndexFile& index, bool numberKeys, int nodes) {
  std::string previous, key;
  int16_t previousRef = 0, dataRef = 0;
  int count = 0;
  for (IndexNext(s, index, dataRef, key); s.nodelist.IndexStatusOK; IndexNext(s, index, dataRef, key)) {
    ++count;
    fuzz::Check(dataRef >= 1 && dataRef <= nodes, "a data reference outside the data file");
    if (count > 1) {
      const int order = CompareKeys(previous, key);
      fuzz::Check(order < 0 || (order == 0 && !numberKeys && previousRef < dataRef), "keys out of order");
    }
    uint8_t record[kNodeRecordSize];
    ReadDataRecord(s, s.nodelist.NodelistData, dataRef, record);
    if (numberKeys) {
      fuzz::Check(key == RecordNumberText(record, kNodeNetOffset) + RecordNumberText(record, kNodeNodeOffset),
                  "a number key names another node's record");
      std::string search = key;
      int16_t found = 0;
      IndexFindExact(s, index, found, search);
      fuzz::Check(s.nodelist.IndexStatusOK && found == dataRef, "an exact search missed a listed node");
      // The search moved the position onto the same key, so the walk goes on from there.
    }
    previous = key;
    previousRef = dataRef;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> parts =
      fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), "\n@@\n", 2);
  fuzz::Program program;
  fuzz::WriteFile("NODELIST.TXT", parts[0]);
  CompileOptions options;
  options.nodelistFile = "NODELIST.TXT";
  if (!parts[1].empty()) {
    fuzz::WriteFile("POINTS.TXT", parts[1]);
    options.pointsFile = "POINTS.TXT";
  }
  options.outputDirectory = "out";
  fuzz::WorkDirectory::MakeFolders("out");
  CompileResult result;
  const fuzz::DescriptorSet before = fuzz::OpenDescriptors();
  const bool compiled = CompileNodelist(options, result);
  fuzz::Check(fuzz::OpenDescriptors() == before, "the compiler left a file open");
  if (!compiled) {
    fuzz::Check(!result.error.empty(), "a failed compilation without a reason");
    return 0;
  }
  (void)CompileSummary(result);

  const fuzz::Ending ending = program.Run([&](State& s) {
    NodelistState& nodelist = s.nodelist;
    OpenKeyedData(s, nodelist.NodelistData, "out/Nodelist.dat", kNodeRecordSize);
    fuzz::Check(nodelist.IndexStatusOK && nodelist.NodelistData.recordCount == result.nodes + 1,
                "the data file does not hold one record per node");
    ResetPagePool(s);
    OpenKeyIndex(s, nodelist.NumberIndex, "out/Nodelist.k1", kNumberKeyLength, 0);
    fuzz::Check(nodelist.IndexStatusOK, "the number index did not open");
    OpenKeyIndex(s, nodelist.NameIndex, "out/Nodelist.k2", kNameKeyLength, 1);
    fuzz::Check(nodelist.IndexStatusOK, "the name index did not open");
    fuzz::Check(WalkIndex(s, nodelist.NumberIndex, true, result.nodes) == result.nodes,
                "the number index does not hold every node once");
    const int names = WalkIndex(s, nodelist.NameIndex, false, result.nodes);
    fuzz::Check(names <= result.nodes + result.points && names >= result.points,
                "the name index does not hold the points and named nodes");
    CloseKeyIndex(s, nodelist.NameIndex);
    CloseKeyIndex(s, nodelist.NumberIndex);
    CloseKeyedData(s, nodelist.NodelistData);
  });
  fuzz::Check(ending == fuzz::Ending::Returned, "the reader refused what the compiler wrote");
  return 0;
}
