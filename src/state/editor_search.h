// What find and replace keep from one use to the next while the editor runs.
#pragma once
#include <string>

struct EditorSearchState {
  std::string searchText;       // at most 80 characters
  std::string replacementText;  // at most 80 characters; never used empty
  std::string options;          // at most 80 characters, in upper case
  bool lastWasReplace = false;  // ^L repeats a replace when set, a find otherwise
};
