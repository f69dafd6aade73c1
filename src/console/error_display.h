// Editor errors by number: the texts come from KORVAERR.MSG and show on the prompt line until Esc.
#pragma once
#include <cstdint>
#include <string>

#include "state/state.h"

// The program's own error numbers (file result codes and system codes share the range).
enum EditorError : uint8_t {
  kErrWriteFailed = 6,
  kErrTypeAheadFull = 21,
  kErrCannotWrap = 25,
  kErrNoBlock = 26,
  kErrBlockGone = 27,
  kErrBadMarker = 28,
  kErrMarkerNotSet = 29,
  kErrMarkerGone = 30,
  kErrBadMargin = 31,
  kErrNoMemory = 35,
  kErrInterrupted = 37,
  kErrNotFound = 38,
  kErrDiskFull = 39,
  kErrReadNoMemory = 40,
  kErrLineTooLong = 41,
};

constexpr const char* kErrorMessageFile = "KORVAERR.MSG";

// The text of error n from the message file (at most 80 characters), or a stand-in naming n.
std::string ErrorText(State& state, uint8_t n);
// Shows error n with " - Press <Esc>" at the prompt line's next free column and waits for Esc;
// keys typed before and during the wait are dropped. For 0 nothing is shown.
void ShowError(State& state, uint8_t n);
