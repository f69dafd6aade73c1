// Editor errors by number: the texts come from KORVAERR.MSG and show on the prompt line until Esc.
#pragma once
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "state/state.h"

// The numbers the error display shows: the editor's own errors, and the file result codes and
// system error codes it passes on through ErrorOf, which share the range of the message file.
enum class EditorError : uint8_t {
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
  // Passed on from file operations; one number may stand for a file result and a DOS code.
  kErrFileDoesNotExist = 1,
  kErrNotFoundOrNotOpenInput = 2,
  kErrPathNotFoundOrNotOpenOutput = 3,
  kErrTooManyOpenOrNotOpen = 4,
  kErrAccessDenied = 5,
  kErrNoMoreFiles = 18,
  kErrFileExists = 80,
  kErrSystemRefused = 83,
  kErrReadPastEnd = 0x99,
  kErrDiskWriteError = 0xF0,
  kErrDirectoryFull = 0xF1,
  kErrTooManyOpenFiles = 0xF3,
  kErrCloseFailed = 0xFF,
};
using enum EditorError;

// The mappings from what a file operation gives to the number shown, whose text the message file
// holds: each code keeps its own number.
constexpr EditorError ErrorOf(FileResult code) {
  switch (code) {
    case kFileOk: return kErrNone;
    case kFileNotFound: return kErrFileDoesNotExist;
    case kFileNotOpenInput: return kErrNotFoundOrNotOpenInput;
    case kFileNotOpenOutput: return kErrPathNotFoundOrNotOpenOutput;
    case kFileNotOpen: return kErrTooManyOpenOrNotOpen;
    case kFileAccessDenied: return kErrAccessDenied;
    case kNoMoreFiles: return kErrNoMoreFiles;
    case kFileReadPastEnd: return kErrReadPastEnd;
    case kFileDiskWriteError: return kErrDiskWriteError;
    case kFileDirectoryFull: return kErrDirectoryFull;
    case kFileTooManyOpen: return kErrTooManyOpenFiles;
    case kFileCloseFailed: return kErrCloseFailed;
  }
  return kErrSystemRefused;  // not reached: every code is listed
}
constexpr EditorError ErrorOf(DosError code) {
  switch (code) {
    case kDosNone: return kErrNone;
    case kDosFileNotFound: return kErrNotFoundOrNotOpenInput;
    case kDosPathNotFound: return kErrPathNotFoundOrNotOpenOutput;
    case kDosTooManyOpen: return kErrTooManyOpenOrNotOpen;
    case kDosAccessDenied: return kErrAccessDenied;
    case kDosInvalidHandle: return kErrWriteFailed;
    case kDosNoMoreFiles: return kErrNoMoreFiles;
    case kDosDiskFull: return kErrDiskFull;
    case kDosFileExists: return kErrFileExists;
    case kDosGeneralFailure: return kErrSystemRefused;
  }
  return kErrSystemRefused;  // not reached: every code is listed
}

constexpr const char* kErrorMessageFile = "KORVAERR.MSG";

// The text of error n from the message file (at most 80 characters), or a stand-in naming n.
std::string ErrorText(State& state, EditorError n);
// Shows error n with " - Press <Esc>" at the prompt line's next free column and waits for Esc;
// keys typed before and during the wait are dropped. For kErrNone nothing is shown.
void ShowError(State& state, EditorError n);
