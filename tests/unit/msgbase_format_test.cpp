// The stored message header, point lines and address texts.
#include <gtest/gtest.h>

#include <cstring>

#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"

namespace {

std::string HeaderBytes(const State& state) {
  return StoredMessageFile(state.msgbase.current, "").substr(0, kHeaderSize);
}

void SetText(State& state, const std::string& text) {
  SetMessageText(state.msgbase, text);
}

TEST(MsgbaseFormat, BuildHeaderLaysOutEveryFieldAndKeepsOnlyTheAttributes) {
  Scenario s;
  State& state = *s.state;
  // A rewritten message's old fields.
  ShownMessage& old = state.msgbase.current;
  old.fromName = "Old";
  old.dateText = "old date";
  old.cost = old.timesRead = old.replyTo = old.nextReply = -1;
  old.attributes = 0x0181;
  const std::string longName(40, 'N');
  BuildHeader(state, 2426, 100, longName, 512, -3, "Jim", "Subject");

  const std::string h = HeaderBytes(state);
  EXPECT_EQ(h.substr(0, 36), std::string(36, 'N'));  // cut to the field, no NUL
  EXPECT_EQ(h.substr(36, 36), "Jim" + std::string(33, '\0'));
  EXPECT_EQ(h.substr(72, 72), "Subject" + std::string(65, '\0'));
  EXPECT_EQ(h.substr(144, 20), std::string(" 5 May 87 09:05:03") + std::string(2, '\0'));
  EXPECT_EQ(StoredNumber(h, 166), -3);
  EXPECT_EQ(StoredNumber(h, 168), 100);
  EXPECT_EQ(StoredNumber(h, 172), 2426);
  EXPECT_EQ(StoredNumber(h, 174), 512);
  EXPECT_EQ(StoredNumber(h, 186), 0x0181);
  for (size_t offset : {164u, 170u, 184u, 188u}) EXPECT_EQ(StoredNumber(h, offset), 0) << offset;
  EXPECT_EQ(h.substr(176, 8), std::string(8, '\0'));
}

TEST(MsgbaseFormat, FullWidthFieldIsReadWholeWithoutRunningIntoTheNext) {
  FixtureMessage m;
  // With all 36 bytes used there is no NUL before the next name, so HeaderText has to stop at the
  // width it is given.
  m.from = std::string(36, 'F');
  m.to = "Tom";
  const std::string bytes = MessageBytes(m);
  const auto* header = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(HeaderText(header, kHdrFromName, kNameWidth), std::string(36, 'F'));
  EXPECT_EQ(HeaderText(header, kHdrToName, kNameWidth), "Tom");
}

TEST(MsgbaseFormat, DecodePointsTakesTheLastKludgeLineOfEachKind) {
  // The literals are split before FMPT because F is a hex digit and would be taken into the \x01
  // escape; T is not one.
  struct Case {
    std::string text;
    int16_t toPoint, fromPoint;
  } cases[] = {
      {"\x01TOPT 3\r\n\x01" "FMPT 5\r\nHello", 3, 5},
      {"\x01TOPT 7\r\nHi", 7, 0},
      {"\x01" "FMPT 2\r\n\x01" "FMPT 9\r\n", 0, 9},          // a later line overrides
      {"TOPT 4 in plain text\r\n", 0, 0},                     // only ^A lines count
      {"Text\r\n\x01INTL 2:2426/1\r\n\x01TOPT 12", 12, 0},   // last line, no line end
      {"\x01MSGID: 2426/1.3 TOPT 6\r\n", 6, 0},               // anywhere in the line
      {"\x01TOPTX\r\n", 0, 0},
      {"\x01" + std::string(255, 'x') + "\x01TOPT 8", 8, 0},  // a line ends after 255 characters
      {"\x01" + std::string(255, 'x') + "TOPT 8", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    State state;
    // Starting at 99 shows that DecodePoints itself sets both fields to 0 when it finds no
    // matching line, even for an empty text.
    state.msgbase.fields.ToPoint = state.msgbase.fields.FromPoint = 99;
    SetText(state, c.text);
    DecodePoints(state);
    EXPECT_EQ(state.msgbase.fields.ToPoint, c.toPoint) << c.text;
    EXPECT_EQ(state.msgbase.fields.FromPoint, c.fromPoint) << c.text;
  }
}

// Without a slash the net is BossNet: "34.2" gives 2426/34 point 2. Text that is no number counts
// as 0 and does not stop the rest, so "512/x.1" gives 512/0 point 1.
TEST(MsgbaseFormat, ParseAddressFillsInTheBossNetAndPointZero) {
  struct Case {
    const char* text;
    int16_t net, node, point;
  } cases[] = {
      {"12", 2426, 12, 0},     {"512/34", 512, 34, 0}, {"34.2", 2426, 34, 2},
      {"512/34.2", 512, 34, 2}, {"abc", 2426, 0, 0},   {"512/x.1", 512, 0, 1},
      {"", 2426, 0, 0},         {"1.2/3", 1, 0, 2},    {"1:234/567", 234, 567, 0},
      {"2:5", 2426, 5, 0},      {"512/3:4", 512, 3, 0}, {"1.2:3/4", 1, 0, 2},  // a colon after them is no zone
  };
  for (const Case& c : cases) {
    State state;
    state.config.settings.BossNet = 2426;
    ParseAddress(state, c.text);
    const MessageFields& f = state.msgbase.fields;
    EXPECT_EQ(f.DestNet, c.net) << c.text;
    EXPECT_EQ(f.DestNode, c.node) << c.text;
    EXPECT_EQ(f.ToPoint, c.point) << c.text;
  }
}

}  // namespace

// Move between formats carries the stored date over as seconds: both date forms the program and
// the tossers write, and nothing made up from a date that is no date.
TEST(MsgbaseFormat, StoredDatesBecomeWallClockSeconds) {
  const struct {
    const char* date;
    uint32_t seconds;
  } cases[] = {
      {"05 May 87  09:05:03", WallClockSeconds(1987, 5, 5, 9, 5, 3)},
      {" 5 May 87 09:05:03", WallClockSeconds(1987, 5, 5, 9, 5, 3)},
      {"17 mar 27  05:03:00", WallClockSeconds(2027, 3, 17, 5, 3, 0)},
      {"31 Dec 79  23:59", WallClockSeconds(2079, 12, 31, 23, 59, 0)},
      {"", 0},
      {"Yesterday", 0},
      {"05 Mai 87  09:05:03", 0},
      {"32 May 87  09:05:03", 0},
      {"05 May 87  25:05:03", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StoredDateSeconds(c.date), c.seconds) << c.date;
}

// A JAM message made a stored file and read back: names, addresses, date, attributes and text
// survive, the control lines sit where a tosser puts them, and netmail gets its point lines.
TEST(MsgbaseFormat, DecodedMessagesBecomeStoredFilesAndBack) {
  DecodedMessage m;
  m.fromName = "Ann Other";
  m.toName = "Tom Gardner";
  m.subject = "Hello";
  m.origin = FidoAddress{2, 2426, 200, 3};
  m.destination = FidoAddress{1, 234, 567, 0};
  m.dateWritten = WallClockSeconds(2027, 3, 17, 5, 3, 0);
  m.attributes = 0x00000004u | 0x00000008u;  // Private, Read
  m.controlLines = {{kCtlMsgId, "2:2426/200 5e1f0001"}, {kCtlSeenBy, "2426/100"}, {kCtlPath, "2426/200"}};
  m.text = "Body line\r";
  const std::string bytes = EncodeStoredMessage(m, true);
  EXPECT_EQ(bytes.substr(190), std::string("\x01INTL 1:234/567 2:2426/200\r\x01" "FMPT 3\r\x01MSGID: 2:2426/200 5e1f0001\r"
                                           "Body line\rSEEN-BY: 2426/100\r\x01PATH: 2426/200\r") + '\0');
  EXPECT_EQ(EncodeStoredMessage(m, false).substr(190, 8), "\x01MSGID: ") << "echomail has no point lines";
  DecodedMessage back;
  DecodeStoredMessage(bytes, back);
  EXPECT_EQ(back.fromName, "Ann Other");
  EXPECT_EQ(back.toName, "Tom Gardner");
  EXPECT_EQ(back.subject, "Hello");
  EXPECT_EQ(back.origin.net, 2426);
  EXPECT_EQ(back.origin.node, 200);
  EXPECT_EQ(back.destination.net, 234);
  EXPECT_EQ(back.dateWritten, m.dateWritten);
  EXPECT_EQ(back.attributes, m.attributes);
  EXPECT_EQ(back.text, bytes.substr(190, bytes.size() - 191)) << "the lines stay in the text for the target to take";
}
