/*
 * Collects the matching entries in state.util when a search starts, then hands them out one at a
 * time. The name and attribute getters read a copy of the last entry taken. A State holds one
 * search, so a new FindFirstFile drops the one in progress.
 */
#include "util/dir_search.h"

#include "util/text.h"

namespace {

constexpr uint8_t kDosDirectory = 0x10;

int TakeNextEntry(State& state) {
  UtilState& search = state.util;
  // At the end foundName and foundAttributes still hold the previous entry; only the result code
  // tells.
  if (search.searchNext >= search.searchEntries.size()) return kNoMoreFiles;
  const DirEntry& entry = search.searchEntries[search.searchNext++];
  search.foundName = entry.name;
  search.foundAttributes = entry.attributes;
  return 0;
}

}  // namespace

int FindFirstFile(State& state, const std::string& pattern) {
  UtilState& search = state.util;
  search.searchEntries.clear();
  search.searchNext = 0;
  if (ListMatchingEntries(*state.host, pattern, search.searchEntries) != kFileOk)
    search.searchEntries.clear();
  std::erase_if(search.searchEntries,
                [](const DirEntry& entry) { return (entry.attributes & kDosDirectory) != 0; });
  return TakeNextEntry(state);
}

int FindNextFile(State& state) { return TakeNextEntry(state); }

std::string FoundFileName(const State& state) {
  std::string name = CutTo(state.util.foundName, 80);
  for (char& ch : name) ch = static_cast<char>(static_cast<uint8_t>(ch) & 0x7F);
  return name;
}

AttributeSet FoundAttributes(const State& state) { return AttributeSetOf(state.util.foundAttributes); }

AttributeSet AttributeSetOf(uint8_t dosAttributes) {
  AttributeSet set;
  set.set(0);
  if (dosAttributes & 0x01) set.set(1);
  if (dosAttributes & 0x02) set.set(2);
  if (dosAttributes & 0x04) set.set(3);
  // Order matters: label and directory discard the members gathered so far, archive is added
  // afterwards. 0x11 gives {5}, 0x30 gives {5, 6}.
  if (dosAttributes & 0x08) set = AttributeSet().set(kAttrMemberVolumeLabel);
  if (dosAttributes & 0x10) set = AttributeSet().set(kAttrMemberDirectory);
  if (dosAttributes & 0x20) set.set(6);
  return set;
}

bool IsExactly(AttributeSet set, int member) { return set == AttributeSet().set(member); }
