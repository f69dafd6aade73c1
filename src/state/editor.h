// The editor: text lines, windows, block ends, markers, deleted lines, and its screen image.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host.h"
#include "state/editor_search.h"

struct State;

constexpr uint16_t kInBlock = 1;  // display mark of the shown block, set by each screen update
constexpr uint16_t kSoftEnd = 2;  // broken by word wrap: the paragraph goes on in the next line
constexpr int kMaxLineLength = 32751;  // 32767 - 16
constexpr int kMaxColumn = 32766;
constexpr int kMarkerCount = 9;
constexpr int kWindowRecords = 5;

// One line of text. Always: text.size() == capacity + 1, capacity == 16k - 1, text[0] unused,
// positions past the text are blanks; next/prev form one list whose first line has prev == none.
struct TextLine {
  TextLine* next = nullptr;
  TextLine* prev = nullptr;
  std::vector<uint8_t> text;  // positions 1..capacity
  uint16_t flags = 0;
  int16_t capacity = 0;
};

// A view of the text. Always: topLine is currentLine or lies before it, cursorRow - 1 lines
// separate them (1 <= cursorRow <= lastRow - firstRow), and leftEdge <= column.
struct EditWindow {
  EditWindow* next = nullptr;  // ring links
  EditWindow* prev = nullptr;
  std::string title;  // at most 80
  bool overwrite = false;
  bool wordWrap = true;
  bool autoIndent = true;
  int16_t firstRow = 7;  // the status line; text rows follow
  int16_t lastRow = 24;
  int16_t leftMargin = 1;
  int16_t rightMargin = 78;
  int16_t cursorRow = 1;
  int16_t column = 1;
  int32_t lineNumber = 0;  // not 16-bit: a text read from a file can have more than 32767 lines
  TextLine* topLine = nullptr;
  TextLine* currentLine = nullptr;
  int16_t id = 0;
  int16_t leftEdge = 1;
  int16_t textColumns = 79;  // columns of text shown; the column after them shows the line's end
  // The line last counted and its number, valid while EditorState::linkChanges equals
  // countedAt: the next count walks only from there.
  TextLine* countedLine = nullptr;
  int32_t countedNumber = 0;
  uint64_t countedAt = 0;
};

// Lines removed from the text, newest first, linked through next (prev of the newest is none).
struct DeletedLineStack {
  TextLine* newest = nullptr;
  TextLine* oldest = nullptr;
  int16_t count = 0;
};

constexpr uint8_t kStatusColour = 112;  // black on light grey
constexpr uint8_t kTextColour = 11;     // light cyan on black
constexpr uint8_t kBlockColour = 48;    // black on cyan
constexpr uint8_t kPromptColour = kTextColour;

// Every line the editor made and has not disposed of, in the text, the deleted lines or on its way
// between them: the editor's lines are owned here, and released together when it is left.
using LineStore = std::unordered_map<const TextLine*, std::unique_ptr<TextLine>>;

// ^K Q's question unless the entry names what else would be thrown away.
inline constexpr const char* kDiscardMessageQuestion = "Discard Message ? [y,N]: ";

// Everything here is set up afresh each time the editor is entered and released when it is left.
struct EditorState {
  LineStore lines;
  EditWindow* currentWindow = nullptr;
  EditWindow* WindowRing = nullptr;
  EditWindow windowRecords[kWindowRecords];
  int16_t freeWindows = 0;  // records windowRecords[kWindowRecords - freeWindows..] are free
  int16_t nextWindowId = 0;

  TextLine* BlockBegin = nullptr;
  TextLine* BlockEnd = nullptr;
  bool BlockHidden = true;
  TextLine* Markers[kMarkerCount + 1] = {};  // 1..9
  DeletedLineStack DeletedLines;
  int16_t deletedLinesLimit = 20;
  bool quitRequest = false;
  bool pasting = false;  // between the marks of a pasted text: its keys are text, not commands
  int16_t TabWidth = 8;
  uint64_t linkChanges = 0;  // bumped whenever a line joins or leaves the text, or is released
  EditorSearchState search;  // find and replace: the kept texts and options

  // The save action of this use of the editor (^K D, F2); it calls LeaveEditor when done.
  void (*save)(State& state) = nullptr;
  const char* discardQuestion = kDiscardMessageQuestion;  // ^K Q's, from the entry

  // Screen image: what the screen's rows show, so that only changed rows are written.
  // shadowValid[r - 1]: row r shows shadow[r - 1]. Only the editor's row writer sets it (and sizes
  // the image to the screen) and only InvalidateEditorScreen clears it; a row not known to be
  // shown is written whatever it holds.
  CellGrid shadow;
  std::vector<bool> shadowValid = std::vector<bool>(kScreenRows);
  // The screen's own redraw after a resize from before the editor was entered, back when it is left.
  std::function<void(State& state)> outerRedraw;
};
