// JAM bases shared with real programs: the tosser (Debian's crashmail) tosses a packet into a JAM
// area and the program reads it; a third-party reader (Debian's jamnntpd, its i386 build, put
// outside the repository by tools/install-deps.sh) serves a base the program wrote over NNTP on
// the loopback. A missing program fails the test; it is never skipped.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "msgbase/jam_base.h"
#include "scenario/harness.h"
#include "scenario/writing_session.h"

namespace {

// An environment value replaces the whole path of the binary. ServeBase takes what stands before
// "/sbin/" in it to find the reader's charset tables, so a replacement needs the same directory
// layout around it.
std::string JamReaderPath() {
  const char* given = std::getenv("KORVANE_JAMNNTPD");
  return given ? given : "/opt/korvane-tools/jamnntpd/usr/sbin/jamnntpd";
}

// Appends the low 16 bits with the low byte first, whatever the host's own byte order: 2426 is
// 0x097A and goes out as 7A 09.
void Word(std::string& out, int v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

struct PacketMessage {
  int origNet, origNode, destNet, destNode;
  std::string date, to, from, subject, text;
};

// A type-2 packet from 2:2426/200 to 2:2426/100 holding these messages.
std::string Packet(const std::vector<PacketMessage>& messages) {
  std::string p;
  // Header order is node, node, date and time, baud, packet type, net, net, with the month counted
  // from 0. With the bytes and the zones below it makes 24 + 2 + 8 + 4 + 20 = 58 bytes; a field of
  // another length would shift every message after it.
  for (int v : {200, 100, 2027, 0, 3, 17, 5, 3, 0, 2, 2426, 2426}) Word(p, v);
  p += '\0';  // product code
  p += '\0';  // serial
  p += std::string(8, '\0');  // password
  Word(p, 2);
  Word(p, 2);
  p += std::string(20, '\0');
  for (const PacketMessage& m : messages) {
    // Each message opens with its own type word 2, and the nodes go before the nets, the reverse
    // of the order in PacketMessage. The last two words are attributes and cost.
    for (int v : {2, m.origNode, m.destNode, m.origNet, m.destNet, 0, 0}) Word(p, v);
    std::string date = m.date;
    // The date is a fixed field of 19 characters and a NUL. "17 Mar 27  05:03:00" is already 19
    // long; a shorter one is padded with spaces and a longer one cut, so the names after it stay
    // in place.
    date.resize(19, ' ');
    p += date + '\0';
    // These fields have no length, only a closing NUL, so their order is all that tells them apart
    // and a NUL inside one would end it early.
    p += m.to + '\0' + m.from + '\0' + m.subject + '\0' + m.text + '\0';
  }
  // A zero word where the next message's type would stand ends the packet; an empty message list
  // gives just the header and this word.
  Word(p, 0);
  return p;
}

struct JamInterop : ::testing::Test {
  Scenario s;
  std::string log;

  std::string Path(const std::string& relative) const { return s.dir + "/" + relative; }

  // A crashmail system 2:2426/100 with its echo area KORVANE.TEST in the JAM base jam/echo.
  void WriteTosserSetup() {
    // These are the directories the preferences below name, made before the tosser runs. For the
    // JAM area only the parent "jam" is made, since "echo" is the base's file name without an
    // extension.
    for (const char* sub : {"mail", "bad", "in", "out", "packets", "temp", "jam"}) s.MakeDir(sub);
    const std::string root = s.dir;
    // The AKA and the NODE are the destination and the origin that Packet writes into its header,
    // so a change of address here needs the same change there. EXPORT applies to the AREA line
    // before it.
    s.WriteFile("crashmail.prefs",
                "SYSOP \"Sysop\"\nLOGFILE \"" + root + "/log\"\nLOGLEVEL 3\nDUPEFILE \"" + root +
                    "/dupes\" 200\nDUPEMODE BAD\nDEFAULTZONE 2\nINBOUND \"" + root + "/in\"\nOUTBOUND \"" + root +
                    "/out\"\nTEMPDIR \"" + root + "/temp\"\nCREATEPKTDIR \"" + root + "/temp\"\nPACKETDIR \"" + root +
                    "/packets\"\nSTATSFILE \"" + root + "/stats\"\nIMPORTSEENBY\nAKA 2:2426/100\nNODE 2:2426/200 \"\" \"\"\n"
                    "NETMAIL \"NETMAIL\" 2:2426/100 MSG \"" + root + "/mail\"\nAREA \"BAD\" 2:2426/100 MSG \"" + root +
                    "/bad\"\nAREA \"KORVANE.TEST\" 2:2426/100 JAM \"" + root + "/jam/echo\"\nEXPORT %2:2426/200\n");
  }

  int Crashmail(const std::string& arguments) {
    const std::string command = "crashmail SETTINGS '" + Path("crashmail.prefs") + "' " + arguments + " >'" +
                                Path("cm.out") + "' 2>&1";
    const int status = std::system(command.c_str());
    // Keeps what the tosser printed and then its own LOGFILE, so that a later assertion can show
    // why a toss went wrong.
    log = s.ReadFile("cm.out") + s.ReadFile("log");
    return status;
  }
};

std::vector<std::string> Lines(const DecodedMessage& m) {
  std::vector<std::string> lines;
  for (const ControlLine& line : m.controlLines) lines.push_back(ControlLineText(line));
  return lines;
}

// The pattern may match anywhere in the text. Patterns for multi-line answers therefore mark the
// start of a line with "\n" rather than "^", and a literal dot in them has to be escaped.
bool Holds(const std::string& text, const std::string& pattern) { return std::regex_search(text, std::regex(pattern)); }

// Tries the pattern on one line at a time, so "^" and "$" pin a whole control line and text before
// or after the expected words makes it fail. An empty list holds nothing.
bool Contains(const std::vector<std::string>& lines, const std::string& pattern) {
  for (const std::string& line : lines)
    if (std::regex_search(line, std::regex(pattern))) return true;
  return false;
}

TEST_F(JamInterop, TheTossersJamAreaReadsWithNamesTextAndControlLines) {
  ASSERT_EQ(std::system("command -v crashmail >/dev/null"), 0) << "crashmail is not installed (tools/install-deps.sh)";
  WriteTosserSetup();
  // The literal is split before CHRS because C is a hex digit: written together, "\x01C" would be
  // the single byte 0x1C followed by "HRS". M, P and R are not hex digits, so the other control
  // lines need no split.
  const PacketMessage first{2426, 200, 2426, 100, "17 Mar 27  05:03:00", "All", "Ann Other", "Tossed into JAM",
                            "AREA:KORVANE.TEST\r\x01MSGID: 2:2426/200 5e1f0001\r\x01PID: Test 1\r\x01" "CHRS: CP437 2\r"
                            "Hello from the tosser\rSecond line\r--- Test\r * Origin: Mill (2:2426/200)\r"
                            "SEEN-BY: 2426/200\r\x01PATH: 2426/200\r"};
  // The copy keeps the addresses, the date and the sender. It needs a MSGID of its own, as the
  // setup turns on duplicate checking, and its REPLY line names the first message's id.
  PacketMessage second = first;
  second.to = "Tom Gardner";
  second.subject = "Re: Tossed into JAM";
  second.text = "AREA:KORVANE.TEST\r\x01MSGID: 2:2426/200 5e1f0002\r\x01REPLY: 2:2426/200 5e1f0001\r"
                "A reply\r--- Test\r * Origin: Mill (2:2426/200)\rSEEN-BY: 2426/200\r\x01PATH: 2426/200\r";
  s.WriteFile("in/00000001.pkt", Packet({first, second}));
  ASSERT_EQ(Crashmail("TOSS NOSECURITY"), 0) << log;

  JamBase base;
  ASSERT_EQ(OpenJamBase(Path("jam/echo"), base), JamResult::Ok) << base.damage << "\n" << log;
  ASSERT_EQ(JamMessageCount(base), 2u) << log;
  // The first number is asked of the base and the next one found from it, so the test does not
  // depend on where the tosser starts numbering.
  const uint32_t low = JamLowMessage(base);
  DecodedMessage m;
  ASSERT_EQ(ReadJamMessage(base, low, m), JamResult::Ok) << m.damage;
  EXPECT_EQ(m.fromName, "Ann Other");
  EXPECT_EQ(m.toName, "All");
  EXPECT_EQ(m.subject, "Tossed into JAM");
  EXPECT_EQ(FidoAddressText(m.origin), "2:2426/200");
  EXPECT_EQ(WallClockDateText(m.dateWritten), "17 Mar 27  05:03:00");
  EXPECT_NE(m.text.find("Hello from the tosser\rSecond line\r"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find(" * Origin: Mill (2:2426/200)"), std::string::npos) << m.text;
  const std::vector<std::string> lines = Lines(m);
  EXPECT_TRUE(Contains(lines, "^\x01MSGID: 2:2426/200 5e1f0001$")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Contains(lines, "^\x01PID: Test 1$")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Contains(lines, "^\x01" "CHRS: CP437 2$")) << ::testing::PrintToString(lines);
  // The packet said only 2426/200. The tosser adds its own node to both lines: SEEN-BY comes out
  // sorted as 100 200, PATH in the order of travel as 200 100, with the net left out where it
  // repeats.
  EXPECT_TRUE(Contains(lines, "^SEEN-BY: 2426/100 200$")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Contains(lines, "^\x01PATH: 2426/200 100$")) << ::testing::PrintToString(lines);
  EXPECT_EQ(m.text.find("SEEN-BY"), std::string::npos) << m.text;

  // The reply, to the user: read, counted, marked; the tosser's CRCs are never what finds it.
  const uint32_t next = JamNextMessage(base, low);
  ASSERT_EQ(ReadJamMessage(base, next, m), JamResult::Ok) << m.damage;
  EXPECT_EQ(m.toName, "Tom Gardner");
  EXPECT_TRUE(Contains(Lines(m), "^\x01REPLY: 2:2426/200 5e1f0001$")) << ::testing::PrintToString(Lines(m));
  // The name is given in lower case while the message holds "Tom Gardner"; the mark must succeed
  // all the same. The message is then read again, so the count and the attribute come from the
  // base and not from the earlier copy.
  ASSERT_EQ(MarkJamMessageRead(base, next, "tom gardner"), JamResult::Ok);
  ASSERT_EQ(ReadJamMessage(base, next, m), JamResult::Ok);
  EXPECT_EQ(m.timesRead, 1u);
  EXPECT_TRUE(m.attributes & kJamRead);

  // The program itself, reading the tosser's area through its reader.
  {
    // The point has a scenario of its own, while Path still gives the fixture's directory; that is
    // how its area line reaches the base the tosser wrote.
    WritingPoint point;
    point.s.WriteFile("KORVANE.ARE", "JAM:" + Path("jam/echo") + " KORVANE.TEST\r\n");
    ASSERT_EQ(point.Screen("A1<Enter>"), -1);
    EXPECT_EQ(point.s.RowTrimmed(3), "From: Ann Other");
    EXPECT_EQ(point.s.RowTrimmed(4), "To  : All");
    EXPECT_EQ(point.s.RowTrimmed(5), "Subj: Tossed into JAM");
    EXPECT_NE(point.s.ScreenText().find("\nHello from the tosser\nSecond line\n"), std::string::npos)
        << point.s.ScreenText();
    ASSERT_EQ(point.Continue("S1<Enter>"), -1);
    const std::string shown = point.s.ScreenText();
    // A plain substring search, with the \x01 byte included: the control lines must be on the
    // screen as the tosser left them, its own node added.
    for (const char* line : {"\x01MSGID: 2:2426/200 5e1f0001", "\x01PID: Test 1", "SEEN-BY: 2426/100 200",
                             "\x01PATH: 2426/200 100"})
      EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    ASSERT_EQ(point.Continue("SN"), -1);
    EXPECT_EQ(point.s.RowTrimmed(5), "Subj: Re: Tossed into JAM");
    EXPECT_NE(point.s.ScreenText().find("\nA reply\n"), std::string::npos) << point.s.ScreenText();
  }

}

// --- jamnntpd --------------------------------------------------------------------------------

// A line-based NNTP client on the loopback with a deadline on every read: a reader that stops
// answering fails the test, it never hangs it.
struct NntpClient {
  // -1 means no socket, which the destructor relies on. The object owns the descriptor, so it is
  // passed by reference; a copy would close it a second time.
  int fd = -1;
  // Bytes received but not yet returned as a line. One read may bring several lines or end in the
  // middle of one.
  std::string pending;
  ~NntpClient() {
    if (fd >= 0) close(fd);
  }
  bool Connect(int port) {
    // The reader has only just been forked and may not be listening yet, so a refused connection
    // is tried again: 100 tries with 50 ms between them, about 5 seconds. Each try takes a new
    // socket, because one whose connect failed cannot be relied on for another.
    for (int attempt = 0; attempt < 100; ++attempt) {
      fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
      close(fd);
      fd = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool ReadLine(std::string& line) {
    for (;;) {
      // Lines already buffered are handed out before the socket is touched; waiting first could
      // time out with a whole answer in hand. The search covers the whole buffer, so a CR and LF
      // that came in separate reads are still found.
      const size_t end = pending.find("\r\n");
      if (end != std::string::npos) {
        line = pending.substr(0, end);
        pending.erase(0, end + 2);
        return true;
      }
      pollfd p{fd, POLLIN, 0};
      // Both a timeout (0) and an error (-1) give up. The 5 seconds count for each wait, not for
      // the whole line.
      if (poll(&p, 1, 5000) <= 0) return false;
      char buffer[4096];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return false;
      pending.append(buffer, static_cast<size_t>(n));
    }
  }
  // Sends a command; the status line, and for a multi-line answer the lines up to the ".".
  std::string Command(const std::string& command, bool multiLine) {
    const std::string bytes = command + "\r\n";
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return "(write failed)";
    std::string answer, line;
    if (!ReadLine(answer)) return "(no answer)";
    // A refusal is one line with no closing ".", so reading on would only wait for the timeout.
    // The body lines are joined with "\n" in front of each, which is why the tests' patterns can
    // begin with "\n" even for the first overview line.
    if (!multiLine || answer.empty() || answer[0] != '2') return answer;
    while (ReadLine(line) && line != ".") answer += "\n" + line;
    return answer;
  }
};

// Binding with port 0 lets the kernel choose a free port and getsockname tells which. The socket
// is closed again so that the reader can bind that port; the result is in host byte order.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

struct JamReader {
  pid_t pid = -1;
  ~JamReader() { Stop(); }
  void Stop() {
    // Makes a second Stop, such as the destructor's after an explicit one, do nothing. It also
    // keeps kill from getting 0 or -1, which would signal a whole group of processes instead of
    // one child.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    // Up to 50 waits of 20 ms, about a second, for the reader to end by itself. waitpid gives 0
    // only while the child runs; once it is reaped here, the next call gives -1 and SIGKILL is not
    // sent.
    for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    pid = -1;
  }
};

// Starts the third-party reader on a free loopback port serving the base as KORVANE.TEST, and
// connects to it; false when it does not greet.
bool ServeBase(Scenario& s, const std::string& reader, const std::string& basePath, JamReader& server, NntpClient& nntp) {
  const auto Path = [&s](const std::string& relative) { return s.dir + "/" + relative; };
  const int port = FreeLoopbackPort();
  // The group name is the one the tests select with GROUP and the one that appears in the reader's
  // message ids, so their patterns depend on it.
  s.WriteFile("groups", "KORVANE.TEST A 2:2426/100.7 " + basePath + "\n");
  s.WriteFile("allow", "127.0.0.1 A A\n");
  s.WriteFile("users", "");
  // The reader wants a charset for reading and one for posting: its own CP437 table.
  const std::string tables = reader.substr(0, reader.rfind("/sbin/")) + "/share/jamnntpd/xlat";
  // The tables are found from the binary's path: /opt/korvane-tools/jamnntpd/usr/sbin/jamnntpd
  // gives /opt/korvane-tools/jamnntpd/usr/share/jamnntpd/xlat.
  s.WriteFile("xlat", "chsdir " + tables + "\ndefaultread IBMPC\nread CP437 iso-8859-1 437_iso.chs\n"
                      "readalias IBMPC CP437\ndefaultpost iso-8859-1\npost iso-8859-1 IBMPC iso_437.chs\n");
  // The pid goes straight into the caller's object, so the reader is stopped even when the
  // connection or the greeting fails.
  server.pid = fork();
  if (server.pid == 0) {
    // Named strings, because execl takes bare pointers that must stay valid until the new program
    // replaces this one.
    const std::string portText = std::to_string(port), groups = Path("groups"), allow = Path("allow"),
                      users = Path("users"), xlat = Path("xlat"), logFile = Path("nntp.log");
    execl(reader.c_str(), reader.c_str(), "-p", portText.c_str(), "-g", groups.c_str(), "-a", allow.c_str(), "-u",
          users.c_str(), "-x", xlat.c_str(), "-l", logFile.c_str(), "-noecholog", static_cast<char*>(nullptr));
    // Reached only when execl failed. _exit leaves without running the destructors or flushing the
    // output copied from the test process; the parent then finds nobody to connect to and returns
    // false.
    _exit(127);
  }
  std::string greeting;
  // The greeting must be read here, or it would be taken as the answer to the first command. 200
  // is the greeting that allows posting; 201 would count as a failure.
  return nntp.Connect(port) && nntp.ReadLine(greeting) && greeting.substr(0, 3) == "200";
}

TEST_F(JamInterop, AThirdPartyReaderServesEveryMessageTheProgramWrote) {
  const std::string reader = JamReaderPath();
  ASSERT_EQ(access(reader.c_str(), X_OK), 0) << reader << " is missing: run tools/install-deps.sh";
  s.MakeDir("jam");
  JamBase base;
  // Only the directory exists at this point, so the open has to give a usable base where there was
  // none.
  ASSERT_EQ(OpenJamBase(Path("jam/echo"), base), JamResult::Ok);
  DecodedMessage m;
  m.fromName = "Tom Gardner";
  m.toName = "All";
  m.subject = "First from KORVANE";
  m.origin = FidoAddress{2, 2426, 100, 7};
  // The reader is expected to show this clock time unshifted, with the offset of the TZUTC line
  // beside it: 09:05:03 +0200.
  m.dateWritten = WallClockSeconds(1987, 5, 5, 9, 5, 3);
  m.text = "\x01MSGID: 2:2426/100.7 1a2b3c4d\r\n\x01PID: KORVANE 2.51\r\n\x01TZUTC: 0200\r\n"
           "Hello echo\r\nA second line\r\n--- KORVANE 2.51\r\n * Origin: The Old Mill (2:2426/100.7)\r\n";
  uint32_t first = 0, second = 0;
  ASSERT_EQ(WriteJamMessage(base, m, JamMessageKind::Echomail, false, &first), JamResult::Ok);
  m.toName = "Ann Other";
  m.subject = "Re: First from KORVANE";
  // The link is the number the first write gave back. The reader turns it into the References id
  // <1$KORVANE.TEST@JamNNTPd>; it is set to 0 again before the third message, which answers
  // nothing.
  m.replyTo = first;
  m.text = "\x01MSGID: 2:2426/100.7 1a2b3c4e\r\n\x01REPLY: 2:2426/100.7 1a2b3c4d\r\nThe reply\r\n";
  ASSERT_EQ(WriteJamMessage(base, m, JamMessageKind::Echomail, false, &second), JamResult::Ok);
  m.replyTo = 0;
  m.subject = "To be killed";
  uint32_t third = 0;
  ASSERT_EQ(WriteJamMessage(base, m, JamMessageKind::Echomail, false, &third), JamResult::Ok);
  // A change whose header grows (appended, the old one deleted) and a kill.
  DecodedMessage changed;
  // The whole message is read before one field is changed, so that the replacement carries the
  // other fields and the control lines along. The result must still be served as number 1.
  ASSERT_EQ(ReadJamMessage(base, first, changed), JamResult::Ok);
  changed.subject = "First from KORVANE, changed";
  ASSERT_EQ(ReplaceJamMessage(base, first, changed), JamResult::Ok);
  ASSERT_EQ(RemoveJamMessage(base, third), JamResult::Ok);

  JamReader server;
  NntpClient nntp;
  ASSERT_TRUE(ServeBase(s, reader, Path("jam/echo"), server, nntp)) << s.ReadFile("nntp.log");
  // The killed message was the last one, so the highest number may be 2 or 3, depending on whether
  // the reader still counts it.
  EXPECT_TRUE(Holds(nntp.Command("GROUP KORVANE.TEST", false), "^211 [0-9]+ 1 [23] KORVANE\\.TEST"));
  const std::string overview = nntp.Command("XOVER 1-3", true);
  EXPECT_TRUE(Holds(overview, "\n1\tFirst from KORVANE, changed\t\"Tom Gardner -> All\" <7@100\\.2426\\.2>\t"
                              "Tue, 5 May 1987 09:05:03 \\+0200\t")) << overview;
  EXPECT_TRUE(Holds(overview, "\n2\tRe: First from KORVANE\t\"Tom Gardner -> Ann Other\"[^\n]*"
                              "<2\\$KORVANE\\.TEST@JamNNTPd>\t<1\\$KORVANE\\.TEST@JamNNTPd>")) << overview;
  EXPECT_FALSE(Holds(overview, "\n3\t|To be killed")) << overview;

  const std::string article1 = nntp.Command("ARTICLE 1", true);
  // The blank line directly before "Hello echo" shows that the control lines have become X-JAM
  // headers and none is left at the top of the body.
  for (const char* expected : {"\nSubject: First from KORVANE, changed\n", "\nX-JAM-From: Tom Gardner <2:2426/100\\.7>\n",
                               "\nX-JAM-To: All\n", "\nX-JAM-MSGID: 2:2426/100\\.7 1a2b3c4d\n",
                               "\nX-JAM-PID: KORVANE 2\\.51\n", "\nX-JAM-TZUTCINFO: 0200\n",
                               "\nX-JAM-Attributes: Local TypeEcho\n",
                               "\n\nHello echo\nA second line\n--- KORVANE 2\\.51\n +\\* Origin: The Old Mill \\(2:2426/100\\.7\\)$"})
    EXPECT_TRUE(Holds(article1, expected)) << expected << "\n" << article1;
  const std::string article2 = nntp.Command("ARTICLE 2", true);
  for (const char* expected : {"\nReferences: <1\\$KORVANE\\.TEST@JamNNTPd>\n", "\nX-JAM-To: Ann Other\n",
                               "\nX-JAM-REPLYID: 2:2426/100\\.7 1a2b3c4d\n", "\n\nThe reply$"})
    EXPECT_TRUE(Holds(article2, expected)) << expected << "\n" << article2;
  // The killed message is not served (the reader answers with its error for a missing header).
  const std::string article3 = nntp.Command("ARTICLE 3", true);
  // 220 is the status that comes with an article, so any other answer will do; the reader's exact
  // error is not fixed here.
  EXPECT_NE(article3.substr(0, 3), "220") << article3;
  EXPECT_EQ(article3.find("To be killed"), std::string::npos) << article3;
  nntp.Command("QUIT", false);
  server.Stop();
}

// The program writes a JAM area with every command that writes (Enter with carbon copies, Reply,
// quoting Reply, Forward, Change, Kill, Move in), and the third-party reader serves it.
TEST_F(JamInterop, TheThirdPartyReaderServesWhatTheProgramsCommandsWrote) {
  const std::string reader = JamReaderPath();
  ASSERT_EQ(access(reader.c_str(), X_OK), 0) << reader << " is missing: run tools/install-deps.sh";
  s.MakeDir("jam");
  {
    // The block ends the program's session before the reader opens the same base.
    WritingPoint point;
    point.s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "MAIL/", "POINT ADDRESS 2:2426/100.7\r\nORIGIN The Old Mill\r\n"));
    point.s.WriteFile("KORVANE.ARE", "ECHO/ Echo area\r\nJAM:" + Path("jam/echo") + " KORVANE.TEST\r\n");
    FixtureMessage moved;
    moved.from = "Ann Other";
    moved.to = "Tom Gardner";
    moved.subject = "Moved in";
    moved.date = "04 May 87  08:00:00";
    moved.text = "\x01MSGID: 2:2426/200 5e1f00aa\rFrom the directory\rSEEN-BY: 2426/200\r";
    point.Put("ECHO/2.msg", moved);
    // The numbers on the right are the messages' numbers in the JAM area. The carbon copy takes 2
    // beside its original, the change leaves 1 its number, and the killed 4 is not given out
    // again, so the moved message becomes 6. A step added in between shifts the numbers in the
    // checks below.
    ASSERT_EQ(point.Screen("A2<Enter>"
                           "EAll<Enter>First from KORVANE<Enter><Enter>512/4 Bob Copy^KAy^QEHello echo^KD"  // 1, 2
                           "1<Enter>R<Enter><Enter>The reply^KD"                                         // 3
                           "1<Enter>><Enter><Enter>^KD"                                                  // 4
                           "1<Enter>FCarl Next<Enter>Passed on<Enter><Enter>y"                           // 5
                           "1<Enter>CP<Enter>^KD"                                                        // 1 changed
                           "4<Enter>Ky"                                                                  // 4 killed
                           "A1<Enter>M2<Enter>"),                                                        // 6
              -1)
        << point.s.ScreenText();
  }
  JamReader server;
  NntpClient nntp;
  ASSERT_TRUE(ServeBase(s, reader, Path("jam/echo"), server, nntp)) << s.ReadFile("nntp.log");
  // The highest number is exact here, because the killed message lies inside the range 1 to 6 and
  // not at its end.
  EXPECT_TRUE(Holds(nntp.Command("GROUP KORVANE.TEST", false), "^211 [0-9]+ 1 6 KORVANE\\.TEST"));
  const std::string overview = nntp.Command("XOVER 1-6", true);
  for (const char* expected :
       {"\n1\tFirst from KORVANE\t\"Tom Gardner -> All\" <7@100\\.2426\\.2>\tTue, 5 May 1987 09:05:03 \\+0000",
        "\n2\tFirst from KORVANE\t\"Tom Gardner -> Bob Copy\"", "\n3\tRe: First from KORVANE\t\"Tom Gardner -> Tom Gardner\"",
        "\n5\tPassed on\t\"Tom Gardner -> Carl Next\"", "\n6\tMoved in\t\"Ann Other -> Tom Gardner\""})
    EXPECT_TRUE(Holds(overview, expected)) << expected << "\n" << overview;
  EXPECT_FALSE(Holds(overview, "\n4\t")) << overview;
  const std::string first = nntp.Command("ARTICLE 1", true);
  // The program makes this MSGID while it runs, so only its form can be checked: the address and
  // eight hex digits.
  for (const char* expected : {"\nX-JAM-MSGID: 2:2426/100\\.7 [0-9a-f]{8}\n", "\nX-JAM-Attributes: Local Private TypeEcho\n",
                               "\n\nHello echo\n--- KORVANE 2\\.51\n +\\* Origin: The Old Mill \\(2:2426/100\\.7\\)"})
    EXPECT_TRUE(Holds(first, expected)) << expected << "\n" << first;
  const std::string copy = nntp.Command("ARTICLE 2", true);
  EXPECT_TRUE(Holds(copy, "\n\n\\*  Carbon Copy by Tom Gardner \\(2:2426/100\\.7\\) from a message originally to\n")) << copy;
  const std::string reply = nntp.Command("ARTICLE 3", true);
  // The reply is linked in two ways, by message number in References and by the original's MSGID
  // in the REPLYID header; both must survive.
  for (const char* expected : {"\nReferences: <1\\$KORVANE\\.TEST@JamNNTPd>\n", "\nX-JAM-REPLYID: 2:2426/100\\.7 [0-9a-f]{8}\n",
                               "\n\nThe reply\n"})
    EXPECT_TRUE(Holds(reply, expected)) << expected << "\n" << reply;
  const std::string forward = nntp.Command("ARTICLE 5", true);
  EXPECT_TRUE(Holds(forward, "\n\n\\* Original:  FROM \\.+ Tom Gardner")) << forward;
  const std::string movedIn = nntp.Command("ARTICLE 6", true);
  // The id is the one in the directory message, so moving must carry its MSGID over and not make a
  // new one.
  for (const char* expected : {"\nX-JAM-MSGID: 2:2426/200 5e1f00aa\n", "\n ?From the directory(\n|$)"})
    EXPECT_TRUE(Holds(movedIn, expected)) << expected << "\n" << movedIn;
  EXPECT_NE(nntp.Command("ARTICLE 4", true).substr(0, 3), "220");
  nntp.Command("QUIT", false);
  server.Stop();
}

}  // namespace
