// A point setup for writing mail: the net mail area MAIL/ (area 0), the echo areas ECHO/ (1)
// and OTHER/ (2), and whole sessions of the program typed from start-up to Quit. Messages the
// program writes carry the fixed clock's date, which Written() puts into the expected bytes.
#pragma once
#include <string>

#include "app/command_bar.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"

constexpr uint16_t kLocalBit = 1u << 8;

// What a new message from the user looks like as stored, before its addressee is filled in.
inline FixtureMessage Written() {
  FixtureMessage m;
  m.from = "Tom Gardner";
  m.origNet = 2426;
  m.origNode = 100;
  m.date = " 5 May 87 09:05:03";
  m.attributes = kLocalBit;
  return m;
}

struct WritingPoint {
  Scenario s;

  WritingPoint() {
    s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "MAIL/"));
    s.WriteFile("KORVANE.ARE", "ECHO/ Echo area\r\nOTHER/ Other area\r\n");
    for (const char* dir : {"MAIL", "ECHO", "OTHER"}) s.MakeDir(dir);
  }
  void Put(const std::string& path, const FixtureMessage& m) { s.WriteFile(path, MessageBytes(m)); }
  // Start-up, the keys, then Quit; the exit code.
  int Session(const std::string& keys) {
    s.Keys(keys + "q");
    return s.RunProgram();
  }
  // The same in two steps, so that a test can change files or arm faults after start-up. Continue
  // stops when the command bar returns the final 'q', before Quit's line end scrolls the screen.
  int Start() {
    return s.Run([](State& st) {
      char name[] = "korvane";
      char* argv[] = {name, nullptr};
      StartUp(st, 1, argv);
    });
  }
  int Continue(const std::string& keys) {
    s.Keys(keys + "q");
    return s.Run([](State& st) {
      for (uint8_t key = CommandBar(st); key != 'q'; key = CommandBar(st)) RunCommandKey(st, key);
    });
  }
  int Screen(const std::string& keys) {
    const int started = Start();
    return started != -1 ? started : Continue(keys);
  }
  std::string File(const std::string& path) const { return s.ReadFile(path); }
};
