// The key loop: every queued code goes to typing or to a command of the key map, whose ^K, ^O
// and ^Q entries read a second key from their menus.
#pragma once
#include <cstdint>
#include <string>

#include "state/state.h"

using EditorCommand = void (*)(State& state);

constexpr uint8_t kKeyInterrupted = 255;

// Handles the next queued key (the queue must hold one).
void HandleOneKey(State& state);
// A command's second key: letters of either case give their control code; 255 when ^U
// interrupted the wait. The screen stays current while it waits.
uint8_t ReadSecondKey(State& state);
// Asks a one-key question on the prompt line with two bells; answer is the key in upper case.
// False when ^U abandoned the question.
bool AskEditorQuestion(State& state, const std::string& question, uint8_t& answer);
