/*
 * Wraps a session between a fixture directory on disk and a screen held in memory. Construction
 * enters the directory and ties the host to the backend and the state to the host. Key scripts and
 * resizes then queue on the backend, Run hands the state to a body and turns the way it ends into
 * a number, and the row and attribute readers look at the host's screen cells afterwards. The
 * current directory belongs to the whole process, so scenarios that overlap must end in reverse
 * order.
 */
#include "scenario/harness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/program.h"
#include "console/console.h"
#include "platform/cp437.h"
#include "platform/key_names.h"

namespace fs = std::filesystem;

Scenario::Scenario() {
  // mkdtemp replaces the X's in place, so this must be a writable array, and the result is copied
  // into dir before the array goes away.
  char pattern[] = "/tmp/korvane-scenario-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) {
    ADD_FAILURE() << "cannot make a scenario directory under /tmp";
  } else {
    dir = made;
  }
  std::error_code ignored;
  // Taken before the chdir, or the destructor would return to the directory it is about to remove.
  home = fs::current_path(ignored).string();
  if (!dir.empty() && chdir(dir.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir;
  AttachHeadless(host, backend);
  backend.now = ClockReading{1987, 5, 5, 9, 5, 3};
  state = std::make_unique<State>();
  state->host = &host;
  ConsoleConnect(*state);
}

void Scenario::SetTerminalSize(int rows, int columns) {
  backend.rows = rows;
  backend.columns = columns;
  ResizeScreen(host.screen, rows, columns);
  ConsoleConnect(*state);
}

void Scenario::Resize(int rows, int columns) { QueueResize(backend, rows, columns); }

Scenario::~Scenario() {
  std::error_code ignored;
  if (!home.empty()) fs::current_path(home, ignored);
  if (!dir.empty()) fs::remove_all(dir, ignored);
}

void Scenario::WriteFile(const std::string& relativePath, const std::string& bytes) {
  const fs::path path = fs::path(dir) / relativePath;
  std::error_code error;
  // A failure here is not reported by itself; it surfaces below when the file cannot be opened.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write fixture file " << relativePath;
}

std::string Scenario::ReadFile(const std::string& relativePath) const {
  std::ifstream in(fs::path(dir) / relativePath, std::ios::binary);
  if (!in) return "";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Scenario::Exists(const std::string& relativePath) const {
  std::error_code ignored;
  return fs::exists(fs::path(dir) / relativePath, ignored);
}

void Scenario::MakeDir(const std::string& relativePath) {
  std::error_code error;
  fs::create_directories(fs::path(dir) / relativePath, error);
  if (error) ADD_FAILURE() << "cannot make directory " << relativePath << ": " << error.message();
}

void Scenario::Keys(const std::string& script) {
  std::vector<KeyStroke> keys;
  std::string error;
  if (!ParseKeyScript(script, keys, &error)) {
    ADD_FAILURE() << "bad key script \"" << script << "\": " << error;
    return;
  }
  QueueKeys(backend, keys);
}

int Scenario::Run(const std::function<void(State&)>& body) {
  backend.idleProbes = 0;
  backend.busyProbes = 0;
  try {
    body(*state);
  } catch (const ProgramEnded& ended) {
    return ended.code;
  } catch (const ScriptExhausted& exhausted) {
    ADD_FAILURE() << exhausted.what() << "\nScreen:\n" << ScreenText();
    return -2;
  }
  return -1;
}

int Scenario::RunProgram(const std::vector<std::string>& args) {
  std::vector<std::string> words{"korvane"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into words, which must not grow or change from here on. With no arguments
  // argc is 1 and argv holds the name and the closing null.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return Run([&](State& s) { ::RunProgram(s, static_cast<int>(words.size()), argv.data()); });
}

std::string Scenario::Row(int row) const {
  std::string text;
  if (row < 1 || row > host.screen.cell.rows) return text;
  for (const Cell& cell : host.screen.cell[row - 1]) text.push_back(Cp437CellByte(cell.ch));
  return text;
}

std::string Scenario::RowTrimmed(int row) const {
  std::string text = Row(row);
  // For a blank row npos + 1 wraps to 0 and the whole text goes; "ab  " is cut from index 2.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

uint8_t Scenario::Attr(int column, int row) const {
  if (column < 1 || column > host.screen.cell.columns || row < 1 || row > host.screen.cell.rows) return 0;
  return host.screen.cell[row - 1][column - 1].attr;
}

std::string Scenario::ScreenText() const {
  std::ostringstream text;
  const int rows = host.screen.cell.rows;
  for (int row = 1; row <= rows; ++row) text << RowTrimmed(row) << (row < rows ? "\n" : "");
  return text.str();
}

int RunInChild(bool unprivileged, const std::function<int()>& check) {
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first, since a process that has given up root may no longer change it.
    if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    // _exit unwinds nothing, so the child's copy of a live Scenario cannot remove the parent's
    // directory. Only the low 8 bits arrive: 256 reads as 0.
    _exit(check());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}
