// Program frame: start-up, main loop, command bar.
#pragma once
#include <string>

struct AppState {
  bool QuitRequested = false;
  bool QuotedReply = false;  // set only by '>' for the one pass in which it runs
  bool CarbonCopy = false;   // cleared every pass; set by the editor's carbon-copy command
  std::string FirstName;     // UserName up to and including its first blank
};
