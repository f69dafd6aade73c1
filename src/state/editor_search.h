// What find and replace keep from one use to the next while the editor runs.
#pragma once
#include <string>

struct EditorSearchState {
  std::string SearchText;       // at most 80 characters
  std::string ReplacementText;  // at most 80 characters; never used empty
  std::string Options;          // at most 80 characters, in upper case
  bool LastWasReplace = false;  // ^L repeats a replace when set, a find otherwise
};
