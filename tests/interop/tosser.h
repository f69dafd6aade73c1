// The real tosser beside the program: a point (the program writes into its areas, crashmail
// exports them into packets for the boss) and a receiving system (crashmail tosses those packets
// into its areas, the program reads them back).
//
//   Interop t;                                          // a point 2:2426/100.7 under 2:2426/100
//   t.Write("POINT ADDRESS 2:2426/100.7\r\n", keys);    // the program's session on the point's areas
//   std::vector<PackedMessage> sent = t.Export();       // crashmail SCAN; the packed messages
//   t.TossAtReceiver();                                 // crashmail TOSS into the receiver's areas
//
// A classic point is the same calls with no POINT ADDRESS line. The tosser is a real program
// (Debian's crashmail, installed by .ci/run): a missing one fails the test, it is never skipped.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/command_bar.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "scenario/harness.h"

// One message of a type-2 packet, as the tosser packed it.
struct PackedMessage {
  int origNode = 0, destNode = 0, origNet = 0, destNet = 0, attributes = 0;
  std::string date, to, from, subject, text;
};

// The messages of a packet: the 58-byte packet header, then per message the type word 2, six
// words, and the NUL-ended date, names, subject and text.
inline std::vector<PackedMessage> PacketMessages(const std::string& bytes) {
  std::vector<PackedMessage> messages;
  size_t p = 58;
  auto word = [&bytes, &p]() {
    const int value = static_cast<uint8_t>(bytes[p]) | (static_cast<uint8_t>(bytes[p + 1]) << 8);
    p += 2;
    return value;
  };
  auto string = [&bytes, &p]() {
    const size_t end = bytes.find('\0', p);
    std::string text = bytes.substr(p, end - p);
    p = end == std::string::npos ? bytes.size() : end + 1;
    return text;
  };
  while (p + 14 <= bytes.size() && word() == 2) {
    PackedMessage m;
    m.origNode = word();
    m.destNode = word();
    m.origNet = word();
    m.destNet = word();
    m.attributes = word();
    word();  // cost
    m.date = string();
    m.to = string();
    m.from = string();
    m.subject = string();
    m.text = string();
    messages.push_back(m);
  }
  return messages;
}

struct Interop : ::testing::Test {
  Scenario s;
  std::string log;  // what crashmail printed, for failure messages

  // One crashmail system in the folder `side`: its address, a netmail and an echo area (tag
  // KORVANE.TEST) shared with its link, and every other address routed to the link.
  void WritePrefs(const std::string& side, const std::string& aka, const std::string& link) {
    const std::string root = s.dir + "/" + side;
    for (const char* sub : {"mail", "echo", "bad", "in", "out", "packets", "temp"}) s.MakeDir(side + "/" + sub);
    s.WriteFile(side + "/crashmail.prefs",
                "SYSOP \"Sysop\"\nLOGFILE \"" + root + "/log\"\nLOGLEVEL 3\nDUPEFILE \"" + root +
                    "/dupes\" 200\nDUPEMODE BAD\nDEFAULTZONE 2\nINBOUND \"" + root + "/in\"\nOUTBOUND \"" + root +
                    "/out\"\nTEMPDIR \"" + root + "/temp\"\nCREATEPKTDIR \"" + root + "/temp\"\nPACKETDIR \"" + root +
                    "/packets\"\nSTATSFILE \"" + root + "/stats\"\nIMPORTSEENBY\nAKA " + aka + "\nNODE " + link +
                    " \"\" \"\"\nROUTE \"*:*/*.*\" \"" + link + "\" " + aka + "\nNETMAIL \"NETMAIL\" " + aka +
                    " MSG \"" + root + "/mail\"\nAREA \"BAD\" " + aka + " MSG \"" + root +
                    "/bad\"\nAREA \"KORVANE.TEST\" " + aka + " MSG \"" + root + "/echo\"\nEXPORT %" + link + "\n");
  }

  Interop() {
    WritePrefs("point", "2:2426/100.7", "2:2426/100.0");
    WritePrefs("receiver", "1:234/567", "2:2426/100.0");
    // crashmail never exports 1.msg (the place of a high-water mark), so the areas start with one.
    for (const char* area : {"point/mail/1.msg", "point/echo/1.msg"}) s.WriteFile(area, OldMessage());
  }

  static std::string OldMessage() {
    std::string header(190, '\0');
    header.replace(0, 6, "Nobody");
    header.replace(36, 6, "Nobody");
    header.replace(144, 19, "01 Jan 87  00:00:00");
    header[186] = 0x08;  // sent already
    return header + "Old" + '\0';
  }

  // The program, started on `side` (its areas as area 0 and area 1), types keys and stops at the
  // final Quit key, before Quit's line end scrolls the screen; -1 when it got there.
  int Run(const std::string& side, const std::string& user, const std::string& configLines, const std::string& keys) {
    s.WriteFile("KORVANE.CFG", "POINT USERNAME " + user + "\r\nDIRECTORY MAIL " + side + "/mail/\r\n" + configLines);
    s.WriteFile("KORVANE.ARE", side + "/echo/ Korvane test\r\n");
    s.state = std::make_unique<State>();
    s.state->host = &s.host;
    s.Keys(keys + "q");
    return s.Run([](State& st) {
      char name[] = "korvane";
      char* argv[] = {name, nullptr};
      StartUp(st, 1, argv);
      for (uint8_t key = CommandBar(st); key != 'q'; key = CommandBar(st)) RunCommandKey(st, key);
    });
  }
  // The point writes: classic keywords for 2426/100 and configLines (a POINT ADDRESS, or none).
  int Write(const std::string& configLines, const std::string& keys) {
    return Run("point", "Tom Gardner", "POINT NET 2426\r\nPOINT NODE 100\r\nBOSS NET 2426\r\nBOSS NODE 100\r\n" + configLines,
               keys);
  }

  int Crashmail(const std::string& side, const std::string& arguments) {
    const std::string command =
        "crashmail SETTINGS '" + s.dir + "/" + side + "/crashmail.prefs' " + arguments + " >'" + s.dir + "/cm.out' 2>&1";
    const int status = std::system(command.c_str());
    log = s.ReadFile("cm.out");
    return status;
  }

  // crashmail SCAN on the point: the packets it made for the boss (netmail and echomail).
  std::vector<std::string> packets;
  std::vector<PackedMessage> Export() {
    EXPECT_EQ(Crashmail("point", "SCAN"), 0) << log;
    std::vector<PackedMessage> messages;
    for (const char* folder : {"point/out", "point/packets"}) {
      for (const auto& entry : std::filesystem::directory_iterator(s.dir + "/" + folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".pkt" && ext != ".out") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        packets.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        for (const PackedMessage& m : PacketMessages(packets.back())) messages.push_back(m);
      }
    }
    return messages;
  }

  // The exported packets tossed by the receiving system into its own areas.
  void TossAtReceiver() {
    for (size_t i = 0; i < packets.size(); ++i) {
      char name[48];
      std::snprintf(name, sizeof name, "receiver/in/%08zx.pkt", i + 1);
      s.WriteFile(name, packets[i]);
    }
    EXPECT_EQ(Crashmail("receiver", "TOSS NOSECURITY"), 0) << log;
  }
};

// The one packed message whose subject is `subject`; fails the test when there is none.
inline PackedMessage WithSubject(const std::vector<PackedMessage>& messages, const std::string& subject) {
  for (const PackedMessage& m : messages)
    if (m.subject == subject) return m;
  ADD_FAILURE() << "no packed message with the subject " << subject;
  return PackedMessage{};
}

inline void ExpectCrashmailInstalled() {
  ASSERT_EQ(std::system("command -v crashmail >/dev/null"), 0) << "crashmail is not installed (.ci/run installs it)";
}
