// The host layer: the only code that knows whether a terminal or a test script sits on the other
// side. Everything above it draws into the cells of the terminal's size (80x25 at least), takes
// PC keystrokes and uses DOS-style files through these functions.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_codes.h"
#include "platform/keys.h"

// The smallest screen, and the classic one: a smaller terminal gets a notice instead.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
// The largest: the program's row and column numbers are 16-bit, and a terminal that reports a
// size beyond any screen gets its top left part used.
constexpr int kMostScreenColumns = 1000;
constexpr int kMostScreenRows = 1000;

// A cell holds one character that the terminal draws one column wide: a code point (the console
// turns bytes into characters through its charset), 0 for a blank.
struct Cell {
  char32_t ch = ' ';
  uint8_t attr = 0x07;  // PC attribute byte
};

// The cells row by row: grid[r] is row r + 1, `columns` cells. Always: cells.size() == rows *
// columns, and rows and columns lie within kScreenRows..kMostScreenRows, kScreenColumns..kMostScreenColumns.
struct CellGrid {
  int rows = kScreenRows;
  int columns = kScreenColumns;
  std::vector<Cell> cells = std::vector<Cell>(static_cast<size_t>(kScreenRows) * kScreenColumns);
  std::span<Cell> operator[](int rowIndex) {
    return {cells.data() + static_cast<size_t>(rowIndex) * columns, static_cast<size_t>(columns)};
  }
  std::span<const Cell> operator[](int rowIndex) const {
    return {cells.data() + static_cast<size_t>(rowIndex) * columns, static_cast<size_t>(columns)};
  }
};

// Positions are 1-based, as everywhere in the program: cell[row - 1][col - 1].
struct ScreenCells {
  CellGrid cell;
  int cursorColumn = 1;
  int cursorRow = 1;
  bool cursorVisible = true;
  bool changed = true;  // set by every writer; the backend clears it when it has presented
};

// A BIOS keystroke: character code and scan code; ch == 0 marks an extended key.
struct KeyStroke {
  uint8_t ch = 0;
  uint8_t scan = 0;
};
// A paste mark (platform/keys.h) arrives as an extended key.
constexpr bool IsPasteMark(KeyStroke key) { return key.ch == 0 && IsPasteMarkScan(key.scan); }

struct ClockReading {
  int year = 1987, month = 5, day = 1;  // year with century
  int hour = 0, minute = 0, second = 0;
  int utcOffsetMinutes = 0;  // local time minus UTC; negative west of Greenwich
};

// Test-only fault injection: the Nth operation of a kind fails with the chosen result code.
enum class FaultKind { Create, Write, Rename, Delete, Count };
struct FaultPlan {
  int failAt[static_cast<int>(FaultKind::Count)] = {0, 0, 0, 0};  // 0 = never
  FileResult code[static_cast<int>(FaultKind::Count)] = {kFileOk, kFileOk, kFileOk, kFileOk};
  int seen[static_cast<int>(FaultKind::Count)] = {0, 0, 0, 0};
};

// A name as a listing found it, under its case-folded form: one spelling (the lowest when the
// directory holds several, which `several` then tells).
struct ListedName {
  std::string spelling;
  bool several = false;
};

// What a listing of one directory learnt: folded (lower-case) name -> name on disk.
// A listing is trusted while the directory keeps its identity and modification time, and once it
// was taken clearly after that time (a change in the same timestamp tick would not move it; see
// ListingSettled in files.cpp).
// The program's own creates, deletes and renames update the names and the time instead of a new
// listing; such a listing no longer proves a name absent (another program may have added one in
// the same moment), so a probe that misses in it lists again.
struct DirectoryListing {
  long long mtimeNs = -1;
  std::unordered_map<std::string, ListedName> byFoldedName;
  long long listedAtNs = 0;  // wall-clock time when the listing started
  unsigned long long device = 0, inode = 0;
  bool provesAbsence = true;  // false once own changes were applied to it
  bool localClockTimes = false;  // the directory's times come from this kernel's clock
};

// A backend is a plain record of functions over its own context.
struct Backend {
  void* context = nullptr;
  // Brings the real screen up to date with the cells (terminal); nothing in tests.
  void (*present)(void* context, ScreenCells& screen) = nullptr;
  // True when a keystroke is waiting. With none waiting the backend may wait up to waitMs for one.
  bool (*keyWaiting)(void* context, int waitMs) = nullptr;
  // Takes the next keystroke, waiting as long as it takes. A change of the terminal's size comes
  // as a keystroke too (kScanResize), in order with the keys typed around it.
  KeyStroke (*takeKey)(void* context) = nullptr;
  // The terminal's size as of the last resize keystroke taken (or the start).
  void (*terminalSize)(void* context, int* rows, int* columns) = nullptr;
  void (*bell)(void* context) = nullptr;
  ClockReading (*clock)(void* context) = nullptr;
  // Ends the program and never returns. showScreen: leave the last screen's text readable after
  // the end. (Not marked noreturn: the attribute cannot stand on a pointer in every compiler.)
  void (*end)(void* context, int code, bool showScreen) = nullptr;
};

struct Host {
  Backend backend;
  ScreenCells screen;
  // Editor memory budget in bytes ("free memory"); tests set a small one.
  long long memoryBudget = 64ll * 1024 * 1024;
  long long memoryInUse = 0;
  FaultPlan faults;
  std::unordered_map<std::string, DirectoryListing> listings;  // keyed by host directory path
  DosError lastSystemError = kDosNone;  // DOS-style code of the last failed system call (LastSystemErrorCode)
  // DOS directory text (separators turned to '/') -> the host directory it resolved to.
  std::unordered_map<std::string, std::string> resolvedDirectories;
  // Set while ending now would lose typed text (the editor is open): the terminal backend calls it
  // once on hangup or termination, before the terminal is restored, so the text can go to a file.
  // It runs from the next key probe rather than inside the signal handler, so it may write files;
  // while it runs, key probes find no key and a key read answers Esc.
  void (*emergencySave)(void* context) = nullptr;
  void* emergencyContext = nullptr;
  // Printed after the terminal is restored on such an end, to tell where the text went.
  std::string emergencyNotice;
  // Called when a resize keystroke is taken: resizes the cells (ResizeScreen) to the size given
  // and draws the current screen again. Null: the cells are resized and nothing more.
  void (*screenResized)(void* context, int rows, int columns) = nullptr;
  void* resizeContext = nullptr;
  // A keystroke a probe took from the backend and the program has not taken yet.
  bool keyHeld = false;
  KeyStroke heldKey;
  // The full display's keyboard: the character each byte 128..255 of the local charset stands
  // for (0 for none), so that typed characters become those bytes. Null: CP437, the classic way.
  const char32_t* typingGlyphs = nullptr;
};

// --- screen and keys --------------------------------------------------------------------------
// The size of the cells for a terminal of this size: at least 80x25, at most 1000x1000.
int ScreenRowsFor(int terminalRows);
int ScreenColumnsFor(int terminalColumns);
// The cells at a new size (as ScreenRowsFor/ScreenColumnsFor make it): what fits stays where it
// was, the rest is blank; the cursor is kept inside.
void ResizeScreen(ScreenCells& screen, int rows, int columns);
// Marks the cells changed after a direct write into host.screen.
void MarkScreenChanged(Host& host);
// Presents the cells when changed, then asks the backend whether a key waits (it waits briefly
// when none does, so that polling loops never spin). A resize keystroke found by any of these
// three is handled there (screenResized) and not reported as a key: the probes answer no key
// then, and HostTakeKey takes the next one.
bool HostKeyWaiting(Host& host);
// Asks without waiting and without presenting: for loops that watch for a key while they work
// (drawing, searching), which must not slow down.
bool HostKeyWaitingNow(Host& host);
// Presents the cells, then waits for and takes one keystroke.
KeyStroke HostTakeKey(Host& host);
// Presents the cells now when changed: for a screen that shows its main part before it works on
// the rest.
void HostPresent(Host& host);
void HostBell(Host& host);
ClockReading HostClock(Host& host);

// --- memory budget ----------------------------------------------------------------------------
long long HostFreeMemory(const Host& host);
void HostNoteAllocation(Host& host, long long bytes);  // negative when released

// --- program end ------------------------------------------------------------------------------
// The single way the program ends. The terminal backend restores the terminal and exits; the
// headless backend unwinds to the test runner.
[[noreturn]] void EndProgram(Host& host, int code, bool showScreen = true);
