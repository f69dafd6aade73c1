// Utilities: the directory search buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

// One directory search at a time: FindFirstFile fills the entries, FindNextFile walks them.
struct UtilState {
  std::vector<DirEntry> searchEntries;  // the matches, directories already left out
  size_t searchNext = 0;                // index of the entry the next FindNextFile returns
  std::string foundName;                // the last entry found
  uint8_t foundAttributes = 0;          // its DOS attribute byte
};
