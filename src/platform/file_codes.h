// The codes file operations give: the program's result codes and the DOS error codes of failed
// system calls. Apart from files.h so that the host's records can hold them.
#pragma once

// Result codes of file operations.
enum class FileResult : int {
  kFileOk = 0,
  kFileNotFound = 1,
  kFileNotOpenInput = 2,
  kFileNotOpenOutput = 3,
  kFileNotOpen = 4,
  kFileReadPastEnd = 0x99,
  kFileDiskWriteError = 0xF0,
  kFileDirectoryFull = 0xF1,
  kFileTooManyOpen = 0xF3,
  kFileCloseFailed = 0xFF,
  kNoMoreFiles = 18,  // directory search ended
  kFileAccessDenied = 5,  // delete or rename refused (permissions, target exists)
};
using enum FileResult;

// DOS error codes of failed operating-system calls (LastSystemErrorCode).
enum class DosError : int {
  kDosNone = 0,
  kDosFileNotFound = 2, kDosPathNotFound = 3, kDosTooManyOpen = 4, kDosAccessDenied = 5, kDosInvalidHandle = 6,
  kDosNoMoreFiles = 18,  // a directory search found nothing (more)
  kDosDiskFull = 39,
  kDosFileExists = 80,
  kDosGeneralFailure = 83,  // not 31: that number is the editor's own margin error
};
using enum DosError;
