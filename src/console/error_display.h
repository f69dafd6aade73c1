// Editor errors by number: the texts come from KORVAERR.MSG and show on the prompt line until Esc.
#pragma once
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "state/state.h"

// The numbers the error display shows: the editor's own errors below, and the file result codes and
// system error codes it passes on through ErrorOf, which share the range of the message file.
enum EditorError : uint8_t {
  kErrNone = 0,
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
  kErrTextTooLong = 42,  // a message text beyond kMaxMessageText
};

// The one mapping from what a file operation gives to the number shown: the same number, whose
// text the message file holds.
constexpr EditorError ErrorOf(FileResult code) { return static_cast<EditorError>(code); }
constexpr EditorError ErrorOf(DosError code) { return static_cast<EditorError>(code); }

constexpr const char* kErrorMessageFile = "KORVAERR.MSG";

// The text of error n from the message file (at most 80 characters), or a stand-in naming n.
std::string ErrorText(State& state, EditorError n);
// Shows error n with " - Press <Esc>" at the prompt line's next free column and waits for Esc;
// keys typed before and during the wait are dropped. For kErrNone nothing is shown.
void ShowError(State& state, EditorError n);
