/*
 * Runs an editing session from setup to teardown: it opens one window, optionally loads text, then
 * either saves at once or feeds queued keys to typing and commands until a quit is requested.
 * Control codes are looked up in constant tables, and three of the entries open a menu that reads
 * a second key and looks it up in a table of its own. Commands take only the shared state and
 * return nothing, so they report back through flags there: one ends the loop, another asks for a
 * redraw. Setup replaces the console's redraw hooks and teardown puts the outer one back, so
 * teardown must follow setup even when setup fails.
 */
#include "editor/key_loop.h"

#include "console/console.h"
#include "console/error_display.h"
#include "console/key_queue.h"
#include "console/prompt_line.h"
#include "editor/block_commands.h"
#include "editor/cursor_commands.h"
#include "editor/editor.h"
#include "editor/emergency_save.h"
#include "editor/file_commands.h"
#include "editor/margin_commands.h"
#include "editor/screen.h"
#include "editor/search_commands.h"
#include "editor/text_buffer.h"
#include "editor/typing_commands.h"
#include "platform/keys.h"

namespace {

struct KeyBinding {
  uint8_t key;
  EditorCommand command;  // none: the key does nothing (yet)
};

// Declared ahead because the main key table stores these functions, while their bodies need menu
// tables that come after it.
void CtrlKMenu(State& state);
void CtrlOMenu(State& state);
void CtrlQMenu(State& state);
void SaveCommand(State& state);

// Codes 0..31 and 127. ^U never arrives here: the key queue handles it.
constexpr KeyBinding kKeyMap[] = {
    {Ctrl('A'), WordLeftCommand},
    {Ctrl('B'), ReformatParagraph},
    {Ctrl('C'), PageDownCommand},
    {Ctrl('D'), CharRightCommand},
    {Ctrl('E'), LineUpCommand},
    {Ctrl('F'), WordRightCommand},
    {Ctrl('G'), DeleteUnderCursorCommand},
    {Ctrl('H'), DeleteLeftCommand},
    {Ctrl('I'), TabCommand},
    {Ctrl('J'), LineStartOrEndCommand},
    {Ctrl('K'), CtrlKMenu},
    {Ctrl('L'), RepeatSearchCommand},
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
    {kEsc, RestoreDeletedLineCommand},
    {kDeleteChar, DeleteUnderCursorCommand},
};

// Letters are listed only as control codes because ReadSecondKey folds them first: ^K b, ^K B and
// ^K ^B all find the Ctrl('B') entry. Digits are not folded, so they stand as plain characters.
constexpr KeyBinding kCtrlKMenu[] = {
    {Ctrl('A'), CarbonCopiesCommand},
    {Ctrl('B'), MarkBlockBeginCommand},
    {Ctrl('C'), CopyBlockCommand},
    {Ctrl('D'), SaveCommand},
    {Ctrl('H'), HideBlockCommand},
    {Ctrl('K'), MarkBlockEndCommand},
    {Ctrl('M'), SetMarkerCommand},
    {Ctrl('Q'), DiscardCommand},
    {Ctrl('R'), ReadFileCommand},
    {Ctrl('T'), TabWidthCommand},
    {Ctrl('V'), MoveBlockCommand},
    {Ctrl('W'), WriteFileCommand},
    {Ctrl('Y'), DeleteBlockCommand},
    {'1', SetMarkerNCommand<1>},
    {'2', SetMarkerNCommand<2>},
    {'3', SetMarkerNCommand<3>},
    {'4', SetMarkerNCommand<4>},
    {'5', SetMarkerNCommand<5>},
    {'6', SetMarkerNCommand<6>},
    {'7', SetMarkerNCommand<7>},
    {'8', SetMarkerNCommand<8>},
    {'9', SetMarkerNCommand<9>},
};

constexpr KeyBinding kCtrlOMenu[] = {
    {Ctrl('C'), CentreLineCommand},
    {Ctrl('I'), GotoColumnCommand},
    {Ctrl('K'), SwitchCaseCommand},
    {Ctrl('L'), LeftMarginCommand},
    {Ctrl('N'), GotoLineCommand},
    {Ctrl('R'), RightMarginCommand},
    {Ctrl('W'), SwitchWordWrapCommand},
};

constexpr KeyBinding kCtrlQMenu[] = {
    {Ctrl('A'), ReplaceCommand},
    {Ctrl('B'), GotoBlockBeginCommand},
    {Ctrl('C'), TextEndCommand},
    {Ctrl('D'), LineEndCommand},
    {Ctrl('E'), EraseTextCommand},
    {Ctrl('F'), FindCommand},
    {Ctrl('I'), SwitchAutoIndentCommand},
    {Ctrl('J'), JumpToMarkerCommand},
    {Ctrl('K'), GotoBlockEndCommand},
    {Ctrl('R'), TextStartCommand},
    {Ctrl('S'), LineStartCommand},
    {Ctrl('Y'), DeleteToLineEndCommand},
    {'1', JumpToMarkerNCommand<1>},
    {'2', JumpToMarkerNCommand<2>},
    {'3', JumpToMarkerNCommand<3>},
    {'4', JumpToMarkerNCommand<4>},
    {'5', JumpToMarkerNCommand<5>},
    {'6', JumpToMarkerNCommand<6>},
    {'7', JumpToMarkerNCommand<7>},
    {'8', JumpToMarkerNCommand<8>},
    {'9', JumpToMarkerNCommand<9>},
};

// A linear search in which the first matching entry wins. A key without an entry falls off the end
// and has no effect, the same as an entry whose command is null.
template <size_t N>
void RunBinding(State& state, const KeyBinding (&table)[N], uint8_t key) {
  for (const KeyBinding& binding : table) {
    if (binding.key != key) continue;
    if (binding.command) binding.command(state);
    return;
  }
}

// The label stays up while the second key is awaited. It is not cleared here, because HandleOneKey
// clears the prompt line once the whole command has returned.
template <size_t N>
void RunMenu(State& state, const char* label, const KeyBinding (&table)[N]) {
  ShowPrompt(state, label);
  uint8_t key = ReadSecondKey(state);
  if (key != kKeyInterrupted) RunBinding(state, table, key);
}

void CtrlKMenu(State& state) { RunMenu(state, "<Ctrl-K>", kCtrlKMenu); }
void CtrlOMenu(State& state) { RunMenu(state, "<Ctrl-O>", kCtrlOMenu); }
void CtrlQMenu(State& state) { RunMenu(state, "<Ctrl-Q>", kCtrlQMenu); }

// Saving does not end the session by itself; the loop stops only if the callback, or something it
// calls, sets quitRequest. Without a callback nothing happens.
void SaveCommand(State& state) {
  if (state.editor.save) state.editor.save(state);
}

void RedrawChangedRows(State& state) { RedrawEditorScreen(state); }

// The update that follows a resize draws every row at the new size.
void RedrawAfterResize(State& state) { FitEditorToScreen(state); }

// Waiting keys go before drawing, so fast typing is not held up by a redraw per key.
// UpdateEditorScreen sets CursorDirty again when a key cut it short, so an unfinished drawing is
// taken up once the queue is empty.
void RunKeyLoop(State& state) {
  EditorConsoleState& console = state.editorConsole;
  while (!state.editor.quitRequest) {
    if (KeyWaiting(state))
      HandleOneKey(state);
    else if (console.CursorDirty)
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
  // Held in a local because the editor state is reset before the hook can be stored there, and the
  // console's own copy is then overwritten.
  std::function<void(State&)> outerRedraw = state.console.redrawScreen;
  state.editor = EditorState{};
  state.editor.outerRedraw = outerRedraw;
  state.console.redrawScreen = RedrawAfterResize;
  state.editor.freeWindows = kWindowRecords;
  state.editor.save = entry.save;
  state.editor.discardQuestion = entry.discardQuestion;
  InvalidateEditorScreen(state);
  console.CursorDirty = true;
  console.updateScreen = UpdateEditorScreenIfStale;
  console.redrawScreen = RedrawChangedRows;
  const ScreenLayout& layout = state.layout;
  // The row count includes the status row: with the status on row 7 and the last text row 24 it is
  // 24 - 7 + 1 = 18, one status row and 17 text rows.
  EditWindow* window = OpenEditWindow(state, layout.editorStatusRow,
                                      layout.editorTextLastRow - layout.editorStatusRow + 1, entry.title, 1, 1);
  if (!window) {
    ShowError(state, kErrNoMemory);
    return false;
  }
  // The column of the line-end marker is kept out of the text: a marker in column 80 leaves 79
  // text columns.
  window->textColumns = static_cast<int16_t>(layout.markerColumn - 1);
  state.editor.currentWindow = state.editor.WindowRing = window;
  console.EditorReady = true;
  ArmEmergencySave(state);
  return true;
}

// Also runs after a failed BeginEditing, which has by then already swapped the redraw hooks.
void EndEditing(State& state) {
  DisarmEmergencySave(state);
  ReleaseEditorText(state);
  EditorConsoleState& console = state.editorConsole;
  console.EditorReady = false;
  console.PromptInputActive = false;
  console.updateScreen = nullptr;
  console.redrawScreen = nullptr;
  state.console.redrawScreen = state.editor.outerRedraw;
}

void HandleOneKey(State& state) {
  EditorConsoleState& console = state.editorConsole;
  // An interruption left over from an earlier command would otherwise make this one stop early.
  console.Interrupted = false;
  bool extended;
  uint8_t code = ReadEditorKey(state, &extended);
  // Paste marks only switch the mode and insert nothing. Between them every code goes to
  // PasteCharacter, so a pasted control code does not run its command.
  if (extended && IsPasteMarkScan(code)) {
    state.editor.pasting = code == kScanPasteBegin;
  } else if (state.editor.pasting) {
    PasteCharacter(state, code);
  } else if (code >= 32 && code != 127) {
    if (code != 255) TypeCharacter(state, code);  // 255 stands for no key
  } else {
    RunBinding(state, kKeyMap, code);
    ClearPrompt(state);
  }
  console.CursorDirty = true;  // whatever the key did, the next update shows it
  // After the command that left the editor, a key typed ahead belongs to the reader: not taken.
  if (state.editor.currentWindow && !state.editor.quitRequest && !KeyWaiting(state)) ShowStatusLine(state);
}

uint8_t ReadSecondKey(State& state) {
  if (!WaitForEditorKey(state, EditorDraw::ChangedRows)) return kKeyInterrupted;
  bool extended;
  uint8_t key = ReadEditorKey(state, &extended);
  // No menu table has an entry for 0, so such a key just closes the menu.
  if (extended) return 0;  // taken whole, so its scan code does not turn into typing
  if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) key = Ctrl(static_cast<char>(key));
  return key;
}

// On false, answer keeps its old value, so callers must test the result first. A typed 'y' (121)
// comes back as 'Y' (121 - 32 = 89), and an extended key as 0.
bool AskEditorQuestion(State& state, const std::string& question, uint8_t& answer) {
  ClearPrompt(state);
  ShowPrompt(state, question);
  HostBell(*state.host);
  HostBell(*state.host);
  if (!WaitForEditorKey(state, EditorDraw::ChangedRows)) return false;
  bool extended;
  uint8_t key = ReadEditorKey(state, &extended);
  if (extended) key = 0;  // no letter
  answer = (key >= 'a' && key <= 'z') ? static_cast<uint8_t>(key - 32) : key;
  return true;
}

void RunEditor(State& state, const EditorEntry& entry) {
  ConsoleClearRow(state, state.layout.bottomRow);
  if (BeginEditing(state, entry)) {
    // Counts as loaded when there is nothing to load. A failed load stops the session only when
    // not quoting; a quote goes on with whatever text arrived.
    const bool loaded = !(entry.loadText || entry.directSave) || LoadMessageText(state, entry.quoting);
    if (!loaded && !entry.quoting) {
      // A change or forward of part of a text would save it cut: the message stays as it is.
    } else if (entry.directSave) {
      if (entry.save) entry.save(state);
    } else {
      UpdateEditorScreen(state);
      RunKeyLoop(state);
    }
  }
  EndEditing(state);
}

// Only raises the flag: the running command finishes, and the loop ends before taking another key.
void LeaveEditor(State& state) { state.editor.quitRequest = true; }

const TextLine* FirstLineOfText(State& state) { return FirstLineOf(CurrentWindow(state).currentLine); }

// Text positions count from 1, so index 0 is skipped. If the last non-blank is at position 3, the
// three bytes at 1 to 3 are copied and trailing blanks are dropped.
std::string LineTextForSaving(const TextLine& line) {
  return std::string(line.text.begin() + 1, line.text.begin() + 1 + LastNonBlank(line, 1));
}

// A soft end means the paragraph runs on into the next line; a hard end is the one the screen
// marks.
bool EndsSoft(const TextLine& line) { return (line.flags & kSoftEnd) != 0; }
