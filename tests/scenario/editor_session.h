// Helpers for tests that drive the editor: a session typed through the key queue, whose ^K D
// takes a snapshot of the text, the window and the screen and then leaves the editor.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "msgbase/stored_message.h"
#include "scenario/editor_text.h"
#include "scenario/harness.h"

struct EditorSnapshot {
  std::vector<std::string> lines;  // each line without its trailing blanks
  std::vector<bool> soft;
  std::vector<int> capacity;
  EditWindow window;  // its links are not valid after the session
  int lineIndex = 0;  // the current line, 0-based
  int topIndex = 0;
  int saves = 0;
  int deletedLines = 0;
  bool markerSet[kMarkerCount + 1] = {};
};

inline EditorSnapshot& LastSnapshot() {
  static EditorSnapshot snapshot;
  return snapshot;
}

inline std::string TrimmedText(const TextLine& line) {
  return std::string(line.text.begin() + 1, line.text.begin() + 1 + LastNonBlank(line, 0));
}

inline int IndexOf(const TextLine* first, const TextLine* line) {
  int i = 0;
  for (const TextLine* l = first; l; l = l->next, ++i)
    if (l == line) return i;
  return -1;
}

inline void TakeSnapshot(State& state) {
  EditorSnapshot& snapshot = LastSnapshot();
  snapshot.lines.clear();
  snapshot.soft.clear();
  snapshot.capacity.clear();
  const TextLine* first = FirstLineOfText(state);
  for (const TextLine* line = first; line; line = line->next) {
    snapshot.lines.push_back(TrimmedText(*line));
    snapshot.soft.push_back(EndsSoft(*line));
    snapshot.capacity.push_back(line->capacity);
  }
  const EditWindow& window = CurrentWindow(state);
  snapshot.window = window;
  snapshot.lineIndex = IndexOf(first, window.currentLine);
  snapshot.topIndex = IndexOf(first, window.topLine);
  snapshot.deletedLines = state.editor.DeletedLines.count;
  for (int i = 1; i <= kMarkerCount; ++i) snapshot.markerSet[i] = state.editor.Markers[i] != nullptr;
  ++snapshot.saves;
}

// The save action of the test sessions: the screen brought up to date, a snapshot, and out.
inline void SnapshotAndLeave(State& state) {
  UpdateEditorScreen(state);
  TakeSnapshot(state);
  LeaveEditor(state);
}

// Types keys into a fresh editor; the script should end with ^KD (or <F2>).
inline int RunEditorSession(Scenario& scenario, const std::string& keys, EditorEntry entry = {}) {
  LastSnapshot() = EditorSnapshot{};
  if (entry.title.empty()) entry.title = "ENTER NEW MESSAGE";
  if (!entry.save) entry.save = SnapshotAndLeave;
  scenario.Keys(keys);
  return scenario.Run([&](State& s) { RunEditor(s, entry); });
}

inline std::vector<std::string> EditorText(State& state) {
  std::vector<std::string> lines;
  for (const TextLine* line = FirstLineOfText(state); line; line = line->next) lines.push_back(TrimmedText(*line));
  return lines;
}

// A fresh editor on a scenario's state, released at the end of the test.
struct EditorFixture : ::testing::Test {
  Scenario sc;
  State& s = *sc.state;
  void SetUp() override { ASSERT_TRUE(BeginEditing(s, EditorEntry{"ENTER NEW MESSAGE"})); }
  void TearDown() override {
    EndEditing(s);
    EXPECT_EQ(sc.host.memoryInUse, 0) << "every line released";
  }
  EditWindow& W() { return CurrentWindow(s); }
  TextLine* Line(int index) {
    TextLine* line = const_cast<TextLine*>(FirstLineOfText(s));
    while (index-- > 0 && line) line = line->next;
    return line;
  }
  // Runs body with Esc keys available for the error messages it shows.
  void WithEsc(int count, const std::function<void(State&)>& body) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += "<Esc>";
    sc.Keys(keys);
    EXPECT_EQ(sc.Run(body), -1);
    EXPECT_TRUE(sc.backend.keys.empty()) << "each expected error was shown";
  }
  void LoadText(const std::string& text, bool quoting) {
    SetMessageText(s.msgbase, text);
    LoadMessageText(s, quoting);
  }
};
