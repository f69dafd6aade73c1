// The editor's prompt line (screen row 6): requests, status marks, errors and typed answers.
#pragma once
#include <string>

#include "state/state.h"

// All 80 cells blank, next free column 1.
void ClearPrompt(State& state);
// Appends text at the next free column; what falls past column 80 is not stored. The screen
// shows it at the next screen update.
void ShowPrompt(State& state, const std::string& text);
// Reads an answer typed on the prompt line from the next free column until Enter; control
// characters are kept as their codes and shown as two cells (^A). Ctrl-U gives an empty text.
// With Interrupted already set it returns at once and leaves text unchanged.
void ReadPromptLine(State& state, std::string& text);

// The editor's screen update (cursor placement included) and its redraw of changed rows,
// when the editor has set them; nothing otherwise.
void RunScreenUpdate(State& state);
void RunScreenRedraw(State& state);
