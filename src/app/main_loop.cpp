/*
 * Runs the reader's commands: each key from the command bar is looked up in a constant table and
 * handed to its handler, until one of them sets the quit flag. The handlers share one signature,
 * so the table can hold them as plain function pointers; they work on State and return nothing.
 * RunCommandKey therefore redraws by the entry's flag alone, whatever the handler achieved.
 */
#include "app/main_loop.h"

#include <cstring>

#include "app/command_bar.h"
#include "app/help_screen.h"
#include "config/areas.h"
#include "console/console.h"
#include "msgbase/message_area.h"
#include "reader/area_entry.h"
#include "reader/area_list.h"
#include "reader/message_list.h"
#include "reader/threads.h"
#include "reader/display.h"
#include "reader/message_commands.h"

namespace {

void AreaCommand(State& state, uint8_t) { ChooseArea(state); }
void AreaListKey(State& state, uint8_t) { AreaListCommand(state); }
void MessageListKey(State& state, uint8_t) { MessageListCommand(state); }
void ReplyParentKey(State& state, uint8_t) { ReplyParentCommand(state); }
void FirstReplyKey(State& state, uint8_t) { FirstReplyCommand(state); }
void ThreadKey(State& state, uint8_t) { ThreadCommand(state); }
void NextCommand(State& state, uint8_t) { NextMessage(state); }
void PreviousCommand(State& state, uint8_t) { PreviousMessage(state); }
void QuitCommand(State& state, uint8_t) { state.app.QuitRequested = true; }
void SeeCommand(State& state, uint8_t) { state.reader.ShowKludges = !state.reader.ShowKludges; }
// The only handler that uses its key: one entry covers nine digits, and the typed one is passed on
// as a character, '5' and not 5.
void GotoCommand(State& state, uint8_t key) { GotoEntry(state, key); }
void HelpCommand(State& state, uint8_t) { ShowHelpScreen(state); }

// Enter goes on in the direction held in MovedForward. StartUp sets it to true, so at first Enter
// acts like N.
void OnwardCommand(State& state, uint8_t) {
  if (state.msgbase.MovedForward)
    NextMessage(state);
  else
    PreviousMessage(state);
}

// Page keys redraw only the text window. An empty area shows its notice and has no text to page.
void TurnPage(State& state, int page) {
  if (state.msgbase.area.MessageCount == 0) return;
  state.reader.TextPage = page;
  ShowTextPage(state, state.reader.TextPage);
}
void PageUpCommand(State& state, uint8_t) { TurnPage(state, state.reader.TextPage - 1); }
void PageDownCommand(State& state, uint8_t) { TurnPage(state, state.reader.TextPage + 1); }
void FirstPageCommand(State& state, uint8_t) { TurnPage(state, 1); }

// A message saved into an echo area is put in the tosser's echo-toss log, so that it is exported.
void ComposingCommand(State& state, void (*command)(State&)) {
  // Cleared first because a command that returns without reaching ComposeMessage would otherwise
  // leave the true of an earlier save, and the area would be logged again.
  state.compose.saved = false;
  command(state);
  if (state.compose.saved) LogEchomailWritten(state, state.msgbase.area.CurrentArea);
}

void ChangeKey(State& state, uint8_t) { ComposingCommand(state, ChangeCommand); }
void EnterKey(State& state, uint8_t) { ComposingCommand(state, EnterMessageCommand); }
void ForwardKey(State& state, uint8_t) { ComposingCommand(state, ForwardCommand); }
void KillKey(State& state, uint8_t) { KillCommand(state); }
void MoveKey(State& state, uint8_t) { MoveCommand(state); }
void ReplyKey(State& state, uint8_t) { ComposingCommand(state, ReplyCommand); }
void QuotingReplyKey(State& state, uint8_t) { ComposingCommand(state, QuotingReplyCommand); }

// Matching is exact, so letters are listed in both cases. The page keys draw their own window,
// help puts the screen back and Quit leaves nothing to show, hence false for these.
constexpr CommandEntry kCommands[] = {
    {"Aa", AreaCommand, true},
    {"Ii", AreaListKey, true},
    {"Ll", MessageListKey, true},
    {"-", ReplyParentKey, true},
    {"+", FirstReplyKey, true},
    {"Tt", ThreadKey, true},
    {"Cc", ChangeKey, true},
    {"Ee", EnterKey, true},
    {"Ff", ForwardKey, true},
    {"Kk", KillKey, true},
    {"Mm", MoveKey, true},
    {"Rr", ReplyKey, true},
    {">", QuotingReplyKey, true},
    {"Nn", NextCommand, true},
    {"Pp", PreviousCommand, true},
    {"Qq", QuitCommand, false},
    {"Ss", SeeCommand, true},
    {"Uu", PageUpCommand, false},
    {"Dd", PageDownCommand, false},
    {"Hh", FirstPageCommand, false},
    {"123456789", GotoCommand, true},
    {"\r", OnwardCommand, true},
    {"?", HelpCommand, false},
};

}  // namespace

const CommandEntry* FindCommand(uint8_t key) {
  // strchr also finds the terminating NUL, so key 0 would match the first entry and run
  // AreaCommand.
  if (key == 0) return nullptr;
  for (const CommandEntry& entry : kCommands)
    if (std::strchr(entry.keys, key) != nullptr) return &entry;
  return nullptr;
}

void RunCommandKey(State& state, uint8_t key) {
  const CommandEntry* entry = FindCommand(key);
  if (entry == nullptr) {
    ConsoleWrite(state, "\a\a");
    return;
  }
  entry->run(state, key);
  if (entry->showAfter) ShowCurrent(state);
}

void RunMainLoop(State& state) {
  AppState& app = state.app;
  // The flag is tested only between passes, so the command that sets it still runs to its end.
  app.QuitRequested = false;
  while (!app.QuitRequested) RunCommandKey(state, CommandBar(state));
}
