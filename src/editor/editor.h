// The editor's entry point for composing, and what saving needs from it.
#pragma once
#include <string>

#include "state/state.h"

struct EditorEntry {
  std::string title;        // the window title (EditTitle)
  bool loadText = false;    // start from the stored MessageText
  bool quoting = false;     // the loaded lines are quoted (" >")
  bool directSave = false;  // load and save at once: no screen, no key loop
  // ^K Q's question, naming what would be thrown away.
  const char* discardQuestion = kDiscardMessageQuestion;
  // ^K D and F2. It writes the message from the editor's lines and then calls LeaveEditor.
  void (*save)(State& state) = nullptr;
};

// Enters the editor below the header rows and returns when it has been left. Its lines are
// released on return, so the save action must read them while it runs.
void RunEditor(State& state, const EditorEntry& entry);
// Ends the key loop after the running command.
void LeaveEditor(State& state);

// RunEditor's two halves around the loading and the key loop, for benchmarks and tests that
// work on the editor's state directly: a fresh editor with one empty window, and its release.
bool BeginEditing(State& state, const EditorEntry& entry);
void EndEditing(State& state);

// Hand-over for saving: the text's lines from the first, each with its characters
// 1..last non-blank (an empty line gives one blank) and whether it ends soft (word wrap).
const TextLine* FirstLineOfText(State& state);
std::string LineTextForSaving(const TextLine& line);
bool EndsSoft(const TextLine& line);
