#include "app/startup.h"

#include "config/areas.h"
#include "config/configuration.h"
#include "console/console.h"
#include "msgbase/message_area.h"
#include "nodelist/lookup.h"
#include "platform/files.h"
#include "reader/area_entry.h"
#include "reader/display.h"
#include "util/charset.h"
#include "util/version.h"

namespace {

constexpr const char* kDefaultConfiguration = "KORVANE.CFG";

// A named file without a user name gives way to the default file, read from scratch.
void LoadConfiguration(State& state, int argc, char** argv) {
  ReadConfiguration(state, argc > 1 ? std::string(argv[1]) : std::string(kDefaultConfiguration));
  if (state.config.settings.UserName.empty()) ReadConfiguration(state, kDefaultConfiguration);
}

// With a CHARSET line: the tables, and from now on the console and the keyboard in that charset.
// Without a converter a charset's every letter would show as U+FFFD, so start-up ends instead.
void StartFullDisplay(State& state) {
  if (!FullDisplayOn(state)) return;
  CharsetId missing;
  if (!BuildCharsetTables(state.charsets, LocalCharset(state), &missing)) {
    ConsoleLineEnd(state);
    ConsoleWrite(state, std::string("charset ") + CharsetLabel(missing) + ": the C library has no converter for it");
    ConsoleLineEnd(state);
    EndProgram(*state.host, 3);
  }
  ConsoleSetCharset(state, LocalCharset(state));
  state.host->typingGlyphs = state.charsets.typed;
}

}  // namespace

void ShowTitle(State& state) {
  Host& host = *state.host;
  if (FileOpens(host, "KORVANE.EXE")) return;
  TextReader title;
  if (OpenTextFile(host, "KORVAED.TLT", title) != kFileOk) return;
  ConsoleClearScreen(state);
  std::string line;
  while (ReadTextLine(host, title, line, 255)) ConsoleWriteLine(state, line);
  ConsoleGotoXY(state, 13, 10);
  ConsoleWrite(state, std::string("Version  ") + kVersionNumber + ",  1 may 1987");
  ConsoleGotoXY(state, 1, state.layout.bottomRow);
  ConsoleWrite(state, "Available memory: ");
  ConsoleWriteNumber(state, static_cast<long>(HostFreeMemory(host) / 16));
  ConsoleWrite(state, ". Hit any key to continue ....");
  ReadCommandKey(state);  // any one keystroke, special keys included, and nothing left pending
}

// Without its data file the nodelist cannot serve lookups that the configuration asks for.
void StartNodelist(State& state) {
  switch (OpenNodelistFiles(state)) {
    case NodelistStart::Ready: return;
    case NodelistStart::NoNumberIndex: ConsoleWriteLine(state, "Trouble opening nodelist index ..."); return;
    case NodelistStart::NoDataFile:
      ConsoleWriteLine(state, "Trouble opening nodelist ...");
      EndProgram(*state.host, 0);
    case NodelistStart::Failed: ReportKeyedFileFault(state);
  }
}

std::string FirstNameOf(const std::string& userName) {
  size_t blank = userName.find(' ');
  return blank == std::string::npos ? std::string() : userName.substr(0, blank + 1);
}

void StartUp(State& state, int argc, char** argv) {
  ConsoleLowIntensity(state);
  ShowTitle(state);
  LoadConfiguration(state, argc, argv);
  StartFullDisplay(state);
  LoadAreas(state);
  SelectArea(state, 0);
  state.reader.ShowKludges = false;
  state.msgbase.MovedForward = true;
  state.nodelist.NameIndexOpen = false;
  if (state.config.settings.NodelistEnabled) StartNodelist(state);
  EnterAreaOrEnd(state);
  ShowCurrent(state);
  state.app.FirstName = FirstNameOf(state.config.settings.UserName);
}
