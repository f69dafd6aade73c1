// Program frame: start-up, main loop, command bar.
#pragma once
#include <string>

struct AppState {
  bool QuitRequested = false;
  std::string FirstName;     // UserName up to and including its first blank
};
