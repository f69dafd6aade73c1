// The stored message header, point lines and address texts.
#include <gtest/gtest.h>

#include <cstring>

#include "msgbase/stored_message.h"
#include "scenario/harness.h"
#include "scenario/msg_fixture.h"

namespace {

std::string HeaderBytes(const State& state) {
  return std::string(reinterpret_cast<const char*>(state.msgbase.MessageHeader), kHeaderSize);
}

void SetText(State& state, const std::string& text) {
  SetMessageText(state.msgbase, text);
}

TEST(MsgbaseFormat, BuildHeaderLaysOutEveryFieldAndKeepsOnlyTheAttributes) {
  Scenario s;
  State& state = *s.state;
  std::memset(state.msgbase.MessageHeader, 0xFF, kHeaderSize);  // a rewritten message's old bytes
  SetHeaderAttributes(state.msgbase.MessageHeader, 0x0181);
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
  m.from = std::string(36, 'F');
  m.to = "Tom";
  const std::string bytes = MessageBytes(m);
  const auto* header = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(HeaderText(header, kHdrFromName, kNameWidth), std::string(36, 'F'));
  EXPECT_EQ(HeaderText(header, kHdrToName, kNameWidth), "Tom");
}

TEST(MsgbaseFormat, DecodePointsTakesTheLastKludgeLineOfEachKind) {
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
    state.msgbase.fields.ToPoint = state.msgbase.fields.FromPoint = 99;
    SetText(state, c.text);
    DecodePoints(state);
    EXPECT_EQ(state.msgbase.fields.ToPoint, c.toPoint) << c.text;
    EXPECT_EQ(state.msgbase.fields.FromPoint, c.fromPoint) << c.text;
  }
}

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
