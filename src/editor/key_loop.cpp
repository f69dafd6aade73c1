#include "editor/key_loop.h"

#include "console/console.h"
#include "console/error_display.h"
#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "editor/cursor_commands.h"
#include "editor/editor.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "editor/typing_commands.h"

namespace {

struct KeyBinding {
  uint8_t key;
  EditorCommand command;  // none: the key does nothing (yet)
};

constexpr uint8_t Ctrl(char letter) { return static_cast<uint8_t>(letter & 31); }

void CtrlKMenu(State& state);
void CtrlOMenu(State& state);
void CtrlQMenu(State& state);
void SaveCommand(State& state);

// Codes 0..31 and 127. ^U never arrives here: the key queue handles it.
constexpr KeyBinding kKeyMap[] = {
    {Ctrl('A'), WordLeftCommand},
    {Ctrl('B'), nullptr},  // reformat paragraph
    {Ctrl('C'), PageDownCommand},
    {Ctrl('D'), CharRightCommand},
    {Ctrl('E'), LineUpCommand},
    {Ctrl('F'), WordRightCommand},
    {Ctrl('G'), DeleteUnderCursorCommand},
    {Ctrl('H'), DeleteLeftCommand},
    {Ctrl('I'), TabCommand},
    {Ctrl('J'), LineStartOrEndCommand},
    {Ctrl('K'), CtrlKMenu},
    {Ctrl('L'), nullptr},  // repeat the last find or replace
    {Ctrl('M'), EnterCommand},
    {Ctrl('N'), SplitLineCommand},
    {Ctrl('O'), CtrlOMenu},
    {Ctrl('P'), LiteralCommand},
    {Ctrl('Q'), CtrlQMenu},
    {Ctrl('R'), PageUpCommand},
    {Ctrl('S'), CharLeftCommand},
    {Ctrl('T'), DeleteWordRightCommand},
    {Ctrl('V'), SwitchInsertCommand},
    {Ctrl('W'), ScrollTextDownCommand},
    {Ctrl('X'), LineDownCommand},
    {Ctrl('Y'), DeleteLineCommand},
    {Ctrl('Z'), ScrollTextUpCommand},
    {27, RestoreDeletedLineCommand},
    {127, DeleteUnderCursorCommand},
};

constexpr KeyBinding kCtrlKMenu[] = {
    {Ctrl('A'), nullptr},  // carbon copies
    {Ctrl('B'), nullptr},  // mark block begin
    {Ctrl('C'), nullptr},  // copy block
    {Ctrl('D'), SaveCommand},
    {Ctrl('H'), nullptr},  // hide / show block
    {Ctrl('K'), nullptr},  // mark block end
    {Ctrl('M'), nullptr},  // set a marker (asks its number)
    {Ctrl('Q'), nullptr},  // discard and leave
    {Ctrl('R'), nullptr},  // read a file into the text
    {Ctrl('T'), nullptr},  // tab width
    {Ctrl('V'), nullptr},  // move block
    {Ctrl('W'), nullptr},  // write the text to a file
    {Ctrl('Y'), nullptr},  // delete block
    {'1', nullptr},        // set marker 1 .. 9
    {'2', nullptr},
    {'3', nullptr},
    {'4', nullptr},
    {'5', nullptr},
    {'6', nullptr},
    {'7', nullptr},
    {'8', nullptr},
    {'9', nullptr},
};

constexpr KeyBinding kCtrlOMenu[] = {
    {Ctrl('C'), nullptr},  // centre the line
    {Ctrl('I'), nullptr},  // go to column
    {Ctrl('K'), SwitchCaseCommand},
    {Ctrl('L'), nullptr},  // left margin
    {Ctrl('N'), nullptr},  // go to line
    {Ctrl('R'), nullptr},  // right margin
    {Ctrl('W'), SwitchWordWrapCommand},
};

constexpr KeyBinding kCtrlQMenu[] = {
    {Ctrl('A'), nullptr},  // find and replace
    {Ctrl('B'), nullptr},  // go to block begin
    {Ctrl('C'), TextEndCommand},
    {Ctrl('D'), LineEndCommand},
    {Ctrl('E'), EraseTextCommand},
    {Ctrl('F'), nullptr},  // find
    {Ctrl('I'), SwitchAutoIndentCommand},
    {Ctrl('J'), nullptr},  // jump to a marker
    {Ctrl('K'), nullptr},  // go to block end
    {Ctrl('R'), TextStartCommand},
    {Ctrl('S'), LineStartCommand},
    {Ctrl('Y'), DeleteToLineEndCommand},
    {'1', nullptr},  // jump to marker 1 .. 9
    {'2', nullptr},
    {'3', nullptr},
    {'4', nullptr},
    {'5', nullptr},
    {'6', nullptr},
    {'7', nullptr},
    {'8', nullptr},
    {'9', nullptr},
};

template <size_t N>
void RunBinding(State& state, const KeyBinding (&table)[N], uint8_t key) {
  for (const KeyBinding& binding : table) {
    if (binding.key != key) continue;
    if (binding.command) binding.command(state);
    return;
  }
}

template <size_t N>
void RunMenu(State& state, const char* label, const KeyBinding (&table)[N]) {
  ShowPrompt(state, label);
  uint8_t key = ReadSecondKey(state);
  if (key != kKeyInterrupted) RunBinding(state, table, key);
}

void CtrlKMenu(State& state) { RunMenu(state, "<Ctrl-K>", kCtrlKMenu); }
void CtrlOMenu(State& state) { RunMenu(state, "<Ctrl-O>", kCtrlOMenu); }
void CtrlQMenu(State& state) { RunMenu(state, "<Ctrl-Q>", kCtrlQMenu); }

void SaveCommand(State& state) {
  if (state.editor.Save) state.editor.Save(state);
}

// Waits for a queued key, keeping the screen drawn; false when ^U interrupted the wait.
bool WaitForQueuedKey(State& state) {
  const bool& interrupted = state.editorConsole.Interrupted;
  for (;;) {
    if (KeyWaiting(state)) return !interrupted;
    if (interrupted) return false;
    RedrawEditorScreen(state);
    if (KeyWaitingIdle(state)) return !interrupted;
    if (interrupted) return false;
  }
}

// The code of one key: an extended key without translation arrives as 0 and its scan code.
uint8_t ReadOneKey(State& state, bool* extended) {
  uint8_t code = ReadQueuedKey(state);
  *extended = code == 0;
  if (code == 0 && KeyWaiting(state)) code = ReadQueuedKey(state);
  return code;
}

void RedrawChangedRows(State& state) { RedrawEditorScreen(state); }

void RunKeyLoop(State& state) {
  EditorConsoleState& console = state.editorConsole;
  while (!state.editor.QuitRequest) {
    if (KeyWaiting(state))
      HandleOneKey(state);
    else if (console.ScreenStale || console.CursorDirty)
      UpdateEditorScreen(state);
    else
      KeyWaitingIdle(state);
  }
}

}  // namespace

bool BeginEditing(State& state, const EditorEntry& entry) {
  EditorConsoleState& console = state.editorConsole;
  console.EditorReady = false;
  console.PromptInputActive = false;
  ClearPrompt(state);
  ResetKeyQueue(state);
  state.editor = EditorState{};
  state.editor.FreeWindows = kWindowRecords;
  state.editor.Save = entry.save;
  InvalidateEditorScreen(state);
  console.CursorDirty = true;
  console.UpdateScreen = UpdateEditorScreenIfStale;
  console.RedrawScreen = RedrawChangedRows;
  EditWindow* window = OpenEditWindow(state, 7, 18, entry.title, 1, 1);
  if (!window) {
    ShowError(state, kErrNoMemory);
    return false;
  }
  state.editor.CurrentWindow = state.editor.WindowRing = window;
  console.EditorReady = true;
  return true;
}

void EndEditing(State& state) {
  ReleaseEditorText(state);
  EditorConsoleState& console = state.editorConsole;
  console.EditorReady = false;
  console.PromptInputActive = false;
  console.UpdateScreen = nullptr;
  console.RedrawScreen = nullptr;
}

void HandleOneKey(State& state) {
  EditorConsoleState& console = state.editorConsole;
  console.Interrupted = false;
  bool extended;
  uint8_t code = ReadOneKey(state, &extended);
  if (code >= 32 && code != 127) {
    if (code != 255) TypeCharacter(state, code);  // 255 stands for no key
  } else {
    RunBinding(state, kKeyMap, code);
    ClearPrompt(state);
    console.CursorDirty = true;
  }
  console.ScreenStale = true;
  if (state.editor.CurrentWindow && !KeyWaiting(state)) ShowStatusLine(state);
}

uint8_t ReadSecondKey(State& state) {
  if (!WaitForQueuedKey(state)) return kKeyInterrupted;
  bool extended;
  uint8_t key = ReadOneKey(state, &extended);
  if (extended) return 0;  // taken whole, so its scan code does not turn into typing
  if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) key = static_cast<uint8_t>(key & 31);
  return key;
}

bool AskEditorQuestion(State& state, const std::string& question, uint8_t& answer) {
  ClearPrompt(state);
  ShowPrompt(state, question);
  HostBell(*state.host);
  HostBell(*state.host);
  if (!WaitForQueuedKey(state)) return false;
  bool extended;
  uint8_t key = ReadOneKey(state, &extended);
  if (extended) key = 0;  // no letter
  answer = (key >= 'a' && key <= 'z') ? static_cast<uint8_t>(key - 32) : key;
  return true;
}

void RunEditor(State& state, const EditorEntry& entry) {
  ConsoleClearRow(state, 25);
  if (BeginEditing(state, entry)) {
    if (entry.loadText || entry.directSave) LoadMessageText(state, entry.quoting);
    if (entry.directSave) {
      if (entry.save) entry.save(state);
    } else {
      UpdateEditorScreen(state);
      RunKeyLoop(state);
    }
  }
  EndEditing(state);
}

void LeaveEditor(State& state) { state.editor.QuitRequest = true; }

const TextLine* FirstLineOfText(State& state) { return FirstLineOf(CurrentWindow(state).currentLine); }

std::string LineTextForSaving(const TextLine& line) {
  return std::string(line.text.begin() + 1, line.text.begin() + 1 + LastNonBlank(line, 1));
}

bool EndsSoft(const TextLine& line) { return (line.flags & kSoftEnd) != 0; }
