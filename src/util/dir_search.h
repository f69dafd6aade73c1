// Directory search: the entries of a directory that match a wildcard pattern, one at a time.
#pragma once
#include <bitset>
#include <cstdint>
#include <string>

#include "state/state.h"

// The attribute set of a found entry: member n is bit n. 0 plain, 1 read-only, 2 hidden,
// 3 system, 4 volume label, 5 directory, 6 archive.
using AttributeSet = std::bitset<7>;
constexpr int kAttrMemberVolumeLabel = 4;
constexpr int kAttrMemberDirectory = 5;

// Starts a search over pattern (a directory text followed by a wildcard name, "MAIL/*.MSG").
// Hidden, system and read-only files are found, directories are not. Returns 0 when an entry was
// found, kNoMoreFiles (18) when nothing matched or the directory does not exist.
int FindFirstFile(State& state, const std::string& pattern);
// The next entry of the search: 0, or kNoMoreFiles after the last one.
int FindNextFile(State& state);
// Name of the last entry found (at most 80 characters), each byte with its top bit cleared.
std::string FoundFileName(const State& state);
AttributeSet FoundAttributes(const State& state);

// The set for a DOS attribute byte: a volume label or a directory replaces the set.
AttributeSet AttributeSetOf(uint8_t dosAttributes);
// True when the set holds member and nothing else (the area scan skips {4} and {5}).
bool IsExactly(AttributeSet set, int member);
