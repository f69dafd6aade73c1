// Editor console: prompt line, error display, type-ahead queue.
#pragma once
#include <cstdint>

struct State;

constexpr int kPromptWidth = 80;
constexpr int kTypeAheadSize = 500;  // ring slots; holds at most 499 codes

struct EditorConsoleState {
  // The prompt row while the editor runs (ScreenLayout); PromptLine[c - 1] is column c.
  uint8_t PromptLine[kPromptWidth];
  int16_t PromptColumn = 1;       // next free column
  bool PromptInputActive = false;  // a prompt answer is being typed: keys keep the line
  // The editor's screen may be out of date: its cursor, a row, the prompt line. Anyone may set
  // it; only the editor's screen update clears it, placing the cursor again and drawing, and it
  // sets it again when a waiting key put part of the drawing off. The idle loops update only
  // while it is set.
  bool CursorDirty = true;

  uint8_t TypeAheadQueue[kTypeAheadSize] = {};
  int16_t queueWrite = 0;
  int16_t queueRead = 0;  // empty when equal to queueWrite
  bool Interrupted = false;   // Ctrl-U was pressed during the current command
  bool interruptGuard = false;  // the Ctrl-U message is being shown
  bool EditorReady = false;     // the editor's windows exist; drawing may give way to keys

  // Set by the editor while it runs, so that the prompt line and the error display can keep
  // its screen current without calling upwards. updateScreen is the whole update with cursor
  // placement; redrawScreen only draws the rows that changed.
  void (*updateScreen)(State& state) = nullptr;
  void (*redrawScreen)(State& state) = nullptr;

  EditorConsoleState() {
    for (uint8_t& c : PromptLine) c = ' ';
  }
};
