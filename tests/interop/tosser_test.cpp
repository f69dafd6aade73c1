// What the program writes, as the real tosser packs it, routes it and tosses it into another
// system, and the program reading that system's areas.
#include "interop/tosser.h"

#include <regex>

namespace {

constexpr const char* kPointAddress = "POINT ADDRESS 2:2426/100.7\r\nORIGIN The Old Mill\r\n";
constexpr const char* kNetmailKeys = "EAnn Other<Enter>1:234/567<Enter>Netmail test<Enter><Enter>Hello Ann^KD";
constexpr const char* kEchomailKeys = "A1<Enter>EAll<Enter>Echo test<Enter><Enter>Hello echo^KD";

bool Holds(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex(pattern));
}

TEST_F(Interop, FourDMailLeavesThePointWithItsAddressesMsgidTearAndOrigin) {
  ExpectCrashmailInstalled();
  ASSERT_EQ(Write(kPointAddress, kNetmailKeys), -1);
  ASSERT_EQ(Write(kPointAddress, kEchomailKeys), -1);
  const std::vector<PackedMessage> sent = Export();
  ASSERT_EQ(sent.size(), 2u) << log;

  const PackedMessage netmail = WithSubject(sent, "Netmail test");
  EXPECT_EQ(netmail.origNet, 2426);
  EXPECT_EQ(netmail.origNode, 100);
  EXPECT_EQ(netmail.destNet, 234);
  EXPECT_EQ(netmail.destNode, 567);
  EXPECT_EQ(netmail.date, "05 May 87  09:05:03");
  EXPECT_TRUE(Holds(netmail.text, "^\x01INTL 1:234/567 2:2426/100\r")) << netmail.text;
  EXPECT_TRUE(Holds(netmail.text, "\r\n?\x01" "FMPT 7\r")) << netmail.text;
  EXPECT_TRUE(Holds(netmail.text, "\r\n?\x01MSGID: 2:2426/100\\.7 [0-9a-f]{8}\r")) << netmail.text;
  EXPECT_TRUE(Holds(netmail.text, "\r\n?Hello Ann")) << netmail.text;

  const PackedMessage echo = WithSubject(sent, "Echo test");
  EXPECT_TRUE(Holds(echo.text, "^AREA:KORVANE.TEST\r")) << echo.text;
  EXPECT_TRUE(Holds(echo.text, "\r\n?\x01MSGID: 2:2426/100\\.7 [0-9a-f]{8}\r")) << echo.text;
  EXPECT_FALSE(Holds(echo.text, "INTL|FMPT|TOPT")) << echo.text;
  // The tear and origin lines after the text, and the tosser's SEEN-BY on a line of its own.
  EXPECT_TRUE(Holds(echo.text, "\r\n?Hello echo\r\n?--- KORVANE 2\\.51\r\n? \\* Origin: The Old Mill \\(2:2426/100\\.7\\)\r\n?"
                               "SEEN-BY: 2426/100\r"))
      << echo.text;

  // Tossed at 1:234/567 and read there with the program: the sender is the point, not its boss.
  TossAtReceiver();
  const std::string receiver = "POINT ADDRESS 1:234/567\r\n";
  ASSERT_EQ(Run("receiver", "Ann Other", receiver, ""), -1);
  EXPECT_EQ(s.RowTrimmed(3).substr(0, 42), "From: Tom Gardner On 2:2426/100.7, Point u") << s.ScreenText();
  EXPECT_EQ(s.RowTrimmed(4), "To  : Ann Other On 1:234/567.0,") << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("\nHello Ann"), std::string::npos) << s.ScreenText();

  // Her reply goes back to the point, naming the MSGID it answers.
  ASSERT_EQ(Run("receiver", "Ann Other", receiver, "R<Enter><Enter>Got it^KD"), -1);
  std::string reply;
  for (const auto& entry : std::filesystem::directory_iterator(s.dir + "/receiver/mail")) {
    const std::string file = s.ReadFile("receiver/mail/" + entry.path().filename().string());
    if (file.find("Got it") != std::string::npos) reply = file.substr(190);
  }
  EXPECT_TRUE(Holds(reply, "^\x01INTL 2:2426/100 1:234/567\r\n\x01TOPT 7\r\n\x01MSGID: 1:234/567 [0-9a-f]{8}\r\n"
                           "\x01REPLY: 2:2426/100\\.7 [0-9a-f]{8}\r\n"))
      << reply;

  ASSERT_EQ(Run("receiver", "Ann Other", receiver, "A1<Enter>"), -1);
  EXPECT_EQ(s.RowTrimmed(3), "From: Tom Gardner On 2:2426/100.7") << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("\nHello echo"), std::string::npos) << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("\n * Origin: The Old Mill (2:2426/100.7)"), std::string::npos) << s.ScreenText();
}

// A classic point writes no tear or origin line; the tosser's SEEN-BY must still stand on a line
// of its own after the text.
TEST_F(Interop, ClassicEchomailKeepsSeenByOffTheLastLine) {
  ExpectCrashmailInstalled();
  ASSERT_EQ(Write("", kEchomailKeys), -1);
  const PackedMessage echo = WithSubject(Export(), "Echo test");
  EXPECT_TRUE(Holds(echo.text, "\r\n?Hello echo\r\n?SEEN-BY: 2426/100\r")) << echo.text;
}

// crashmail never exports 1.msg and, with MSG_HIGHWATER, writes its high-water mark there: the
// program's first message of an empty area is 2.msg, which is exported and never overwritten.
TEST_F(Interop, TheFirstMessageOfAnEmptyAreaIsExportedAndKept) {
  ExpectCrashmailInstalled();
  std::filesystem::remove(s.dir + "/point/mail/1.msg");
  std::filesystem::remove(s.dir + "/point/echo/1.msg");
  s.WriteFile("point/crashmail.prefs", s.ReadFile("point/crashmail.prefs") + "MSG_HIGHWATER\n");
  ASSERT_EQ(Write("", kEchomailKeys), -1);
  ASSERT_TRUE(s.Exists("point/echo/2.msg"));
  EXPECT_EQ(WithSubject(Export(), "Echo test").subject, "Echo test");
  const std::string first = s.ReadFile("point/echo/2.msg");
  ASSERT_EQ(Write("", "A1<Enter>EAll<Enter>Second<Enter><Enter>Again^KD"), -1);
  packets.clear();
  EXPECT_EQ(WithSubject(Export(), "Second").subject, "Second") << log;
  EXPECT_EQ(s.ReadFile("point/echo/2.msg").substr(0, 100), first.substr(0, 100)) << "the first message was overwritten";
  // The tosser's mark is there now and the program passes it by.
  ASSERT_EQ(Write("", "A1<Enter>"), -1);
  EXPECT_EQ(s.state->msgbase.area.MessageCount, 2);
}

// A forward's own INTL comes first, so a tosser that adds a missing INTL (FORCEINTL) adds none.
TEST_F(Interop, AForwardReachesTheTosserWithOneIntl) {
  ExpectCrashmailInstalled();
  s.WriteFile("point/crashmail.prefs", s.ReadFile("point/crashmail.prefs") + "FORCEINTL\n");
  ASSERT_EQ(Write(kPointAddress, kNetmailKeys), -1);
  packets.clear();
  (void)Export();
  ASSERT_EQ(Write(kPointAddress, "1<Enter>N" "FJim Far<Enter>1:234/567<Enter>Fwd<Enter><Enter>Y"), -1);
  const PackedMessage forward = WithSubject(Export(), "Fwd");
  EXPECT_TRUE(Holds(forward.text, "^\x01INTL 1:234/567 2:2426/100\r")) << forward.text;
  EXPECT_FALSE(Holds(forward.text, "\x01INTL[^\r]*\r[\\s\\S]*\x01INTL")) << forward.text;
  EXPECT_TRUE(Holds(forward.text, "\\* Forwarded: BY \\.+ Tom Gardner \\(2:2426/100\\.7\\)")) << forward.text;
}

}  // namespace
