// Saving composed messages.
#pragma once

struct ComposeState {
  // The editor's file writing (^K W) appends instead of creating the file anew.
  bool AppendFlag = false;
  // The last save wrote every copy it meant to; the commands that remove the original after a
  // save (Forward without a copy, Move) look at it.
  bool Saved = false;
};
