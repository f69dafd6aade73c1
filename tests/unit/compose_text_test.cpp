// The stored text built from the editor's lines, the carbon-copy notice, and address list lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compose/address_list.h"
#include "compose/message_text.h"
#include "scenario/editor_session.h"

namespace {

struct ComposeText : EditorFixture {
  // Lines marked 'S' (soft end) or 'H' (hard end) before their text.
  void SetText(const std::vector<std::string>& marked) {
    std::vector<std::string> lines;
    for (const std::string& m : marked) lines.push_back(m.substr(1));
    SetEditorText(s, lines);
    for (size_t i = 0; i < marked.size(); ++i) Line(static_cast<int>(i))->flags = marked[i][0] == 'S' ? kSoftEnd : 0;
  }
  // The stored text up to its NUL, and a check that everything after it is NUL too.
  std::string Built() {
    EXPECT_TRUE(BuildMessageText(s, FirstLineOfText(s)));
    EXPECT_EQ(s.msgbase.MessageText.back(), 0);
    return std::string(MessageTextView(s.msgbase));
  }
};

TEST_F(ComposeText, LinesAreJoinedWithHardAndSoftEnds) {
  struct Case {
    std::vector<std::string> lines;
    std::string stored;
  } cases[] = {
      {{"Sline one", "Hline two", "Hline three"}, "line one \x8d\nline two\r\nline three\r\n"},
      {{"Hfirst", "H", "Hlast"}, "first\r\n \r\nlast\r\n"},  // an empty line is one blank
      {{"S", "Hx"}, " \x8d\nx\r\n"},                      // already ends with a blank
      {{"H"}, "\r\n"},                   // an empty last line adds nothing
      {{"Hend", "H"}, "end\r\n"},
      {{"Send", "H"}, "end \r\n"},           // the end of the text is a hard one
      {{"S  indented  ", "Hend"}, "  indented \x8d\nend\r\n"},
      {{std::string("Ha\0b", 4), "Hc"}, "a b\r\nc\r\n"},  // a NUL would end the stored text
  };
  for (const Case& c : cases) {
    SetText(c.lines);
    EXPECT_EQ(Built(), c.stored) << c.lines[0];
  }
}

TEST_F(ComposeText, PointLinesComeFirstExceptInAChangedMessage) {
  SetText({"Htext"});
  MessageFields& fields = s.msgbase.fields;
  fields.ToPoint = 7;
  fields.FromPoint = 12;
  EXPECT_EQ(Built(), "\x01TOPT 7\r\n\x01" "FMPT 12\r\ntext\r\n");
  fields.FromPoint = 0;
  EXPECT_EQ(Built(), "\x01TOPT 7\r\ntext\r\n");
  s.compose.request.kind = ComposeKind::Change;
  EXPECT_EQ(Built(), "text\r\n");
  s.compose.request.kind = ComposeKind::QuotingReply;  // a quoting reply is a new message
  EXPECT_EQ(Built(), "\x01TOPT 7\r\ntext\r\n");
}

// Texts are kept whole (once cut at 8,180 bytes); one beyond the ceiling is not built at all.
TEST_F(ComposeText, ALongTextIsKeptWholeAndOneBeyondTheCeilingIsRefused) {
  SetText({"H" + std::string(9000, 'a'), "Hnever"});
  EXPECT_EQ(Built(), std::string(9000, 'a') + "\r\nnever\r\n");

  SetText({"S" + std::string(8180, 'b'), "Hmore"});
  EXPECT_EQ(Built(), std::string(8180, 'b') + " \x8d\nmore\r\n");

  std::vector<std::string> huge;
  for (size_t size = 0; size <= kMaxMessageText; size += 30002) huge.push_back("H" + std::string(30000, 'c'));
  SetText(huge);
  SetMessageText(s.msgbase, "kept");
  EXPECT_FALSE(BuildMessageText(s, FirstLineOfText(s)));
  EXPECT_EQ(MessageTextView(s.msgbase), "kept");
  huge.pop_back();
  SetText(huge);
  EXPECT_TRUE(BuildMessageText(s, FirstLineOfText(s)));
  EXPECT_EQ(MessageTextLength(s.msgbase), huge.size() * 30002);
}

TEST_F(ComposeText, CarbonCopyNoticeNamesTheOriginalAddressee) {
  MessageFields& fields = s.msgbase.fields;
  fields.ToName = "John Doe";
  fields.DestNet = 512;
  fields.DestNode = 3;
  fields.ToPoint = 7;
  s.nodelist.LastNodeName = "Point Land";
  EXPECT_EQ(CarbonCopyNotice(s),
            "*  Carbon Copy from a message originally to\r\n*  John Doe on 512/3.7 Point under Point Land\r\n\r\n");
  fields.ToPoint = 0;
  s.nodelist.LastNodeName = std::string(300, 'n');
  const std::string start = "*  Carbon Copy from a message originally to\r\n*  John Doe on 512/3.0 ";
  EXPECT_EQ(CarbonCopyNotice(s), start + std::string(255 - start.size(), 'n'));

  // With 4D addressing it names who copied it, by full address, and the addressee's zone.
  ConfigSettings& settings = s.config.settings;
  settings.UserName = "Tom Gardner";
  settings.pointAddressGiven = true;
  settings.pointZone = 2;
  settings.PointNet = 2426;
  settings.PointNode = 100;
  settings.pointNumber = 7;
  fields.destZone = 1;
  s.nodelist.LastNodeName = "Far Node";
  EXPECT_EQ(CarbonCopyNotice(s), "*  Carbon Copy by Tom Gardner (2:2426/100.7) from a message originally to\r\n"
                                 "*  John Doe on 1:512/3.0 Far Node\r\n\r\n");
}

TEST(ComposeAddressList, LinesWithASlashAreEntries) {
  struct Case {
    const char* line;
    bool entry;
    const char* address;
    const char* name;
  } cases[] = {
      {"512/3", true, "512/3", ""},
      {"512/4.1 mary van major", true, "512/4.1", "mary van major"},
      {"2426/5    Ann  Other ", true, "2426/5", "Ann  Other "},
      {"512/6 ", true, "512/6", ""},
      {"Mary only", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    AddressListEntry entry;
    EXPECT_EQ(ParseAddressListLine(c.line, entry), c.entry) << c.line;
    if (!c.entry) continue;
    EXPECT_EQ(entry.address, c.address) << c.line;
    EXPECT_EQ(entry.name, c.name) << c.line;
  }
}

TEST(ComposeAddressList, AnEntryBecomesTheAddressee) {
  Scenario sc;
  State& s = *sc.state;
  s.config.settings.BossNet = 2426;
  s.msgbase.fields.ToName = "typed NAME";
  TakeAddressListEntry(s, AddressListEntry{"5", ""});
  EXPECT_EQ(s.msgbase.fields.ToName, "Typed Name") << "no name: the one before, name-cased";
  EXPECT_EQ(s.msgbase.fields.DestNet, 2426);
  EXPECT_EQ(s.msgbase.fields.DestNode, 5);
  for (const char* name : {"JOHN DOE", "john doe"}) {
    TakeAddressListEntry(s, AddressListEntry{"512/3.7", name});
    EXPECT_EQ(s.msgbase.fields.ToName, "John Doe");
  }
  EXPECT_EQ(s.msgbase.fields.ToPoint, 7);
  TakeAddressListEntry(s, AddressListEntry{"1/1", std::string(50, 'z')});
  EXPECT_EQ(s.msgbase.fields.ToName.size(), 36u);
}

}  // namespace
