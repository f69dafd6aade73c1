// Whole sessions in-process on the headless backend: a fixture directory, a key script, and the
// screen, files and exit code afterwards.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/headless.h"
#include "state/state.h"

struct Scenario {
  std::string dir;  // fresh fixture directory; the current directory while the scenario lives
  Host host;
  HeadlessBackend backend;
  std::unique_ptr<State> state;
  std::string home;  // the current directory before the scenario, restored at its end

  Scenario();   // temp dir + chdir, headless host, fresh State, clock fixed at 5 May 1987 09:05:03
  ~Scenario();  // chdir back, remove the directory

  void WriteFile(const std::string& relativePath, const std::string& bytes);  // makes parent dirs
  std::string ReadFile(const std::string& relativePath) const;  // exact bytes; "" when missing
  bool Exists(const std::string& relativePath) const;
  void MakeDir(const std::string& relativePath);

  // The terminal's size from the start (before Run), 80x25 unless set.
  void SetTerminalSize(int rows, int columns);
  // Queues a resize of the terminal, taken in order with the keys around it.
  void Resize(int rows, int columns);

  // Appends keys in the key-name notation (platform/key_names.h); a bad name fails the test.
  void Keys(const std::string& script);
  // Runs body; returns the exit code when the program ended through EndProgram, -1 when body
  // returned. A script that runs out of keys fails the test (and returns -2); it never hangs.
  int Run(const std::function<void(State&)>& body);
  // Runs the whole program with these command-line arguments (not counting the program name).
  int RunProgram(const std::vector<std::string>& args = {});

  std::string Row(int row) const;                 // the character bytes of a screen row (1-based)
  std::string RowTrimmed(int row) const;          // without trailing blanks
  uint8_t Attr(int column, int row) const;
  std::string ScreenText() const;                 // every row trimmed, joined by '\n', for diffs
};

// Runs check in a child process and returns its exit status. unprivileged: without root rights,
// since permissions do not bind root.
int RunInChild(bool unprivileged, const std::function<int()>& check);
