// Header entry: the rows of a new header, the addressee and address prompts with broadcasts,
// the reply header, the attribute menu and its toggling rule.
#include <gtest/gtest.h>

#include <cstring>

#include "console/console.h"
#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "reader/header_entry.h"
#include "scenario/harness.h"

namespace {

// Feeds typed keys to the header-entry functions and checks the screen rows, the message fields
// and the attribute bits they leave. SetUp puts the highest message at 41 and the current one at
// 17, so a new message shows as 42 and a change as 17. Typed queues the keys before it runs the
// body, and Addressee uses it to draw the new header and then ask for the name and address. One
// scenario serves a whole test, so a loop meets the state left by the case before unless it sets
// that state again.
struct WritingHeader : ::testing::Test {
  Scenario sc;
  State& s = *sc.state;

  void SetUp() override {
    ConfigSettings& settings = s.config.settings;
    settings.UserName = "Tom Gardner";
    settings.PointNet = 2426;
    settings.PointNode = 100;
    settings.BossNet = 2426;
    s.app.FirstName = "Tom ";
    s.msgbase.area.HighMessage = 41;
    s.msgbase.area.CurrentMessage = 17;
  }
  // Runs body on the typed keys; every key must be used.
  void Typed(const std::string& keys, const std::function<void(State&)>& body) {
    // Checking the empty queue catches a prompt that returned too early, which the fields alone
    // might not show.
    sc.Keys(keys);
    EXPECT_EQ(sc.Run(body), -1) << keys;
    EXPECT_TRUE(sc.backend.keys.empty()) << keys;
  }
  bool Addressee(const std::string& keys) {
    bool result = false;
    Typed(keys, [&](State& st) {
      NewHeaderScreen(st);
      result = AskAddressee(st);
    });
    return result;
  }
  uint16_t Attributes() const { return s.msgbase.current.attributes; }
};

TEST_F(WritingHeader, NewHeaderScreenShowsTheSenderAndEmptiesTheText) {
  SetMessageText(s.msgbase, "x");
  Typed("", NewHeaderScreen);
  EXPECT_EQ(sc.RowTrimmed(1), "Message #42");
  EXPECT_EQ(sc.RowTrimmed(2), "Date:  5 May 87  09:05:03");
  EXPECT_EQ(sc.RowTrimmed(3), "From: Tom Gardner on 2426/100,");
  EXPECT_EQ(sc.RowTrimmed(4), "To  :");
  // "From: " fills columns 1 to 6, so column 7 is the first letter of the name and column 1
  // belongs to the label.
  EXPECT_EQ(sc.Attr(7, 3), kHighIntensity);
  EXPECT_EQ(sc.Attr(1, 3), kLowIntensity);
  EXPECT_EQ(s.msgbase.MessageText[0], 0);
  EXPECT_EQ(s.msgbase.fields.FromName, "Tom Gardner");
  EXPECT_EQ(s.msgbase.fields.OrigNode, 100);

  // In area 2 the sender row carries no net address, unlike the row checked above.
  s.msgbase.area.CurrentArea = 2;
  s.compose.request.kind = ComposeKind::Forward;  // a forward keeps the text it sends on
  SetMessageText(s.msgbase, "x");
  Typed("", NewHeaderScreen);
  EXPECT_EQ(sc.RowTrimmed(3), "From: Tom Gardner");
  EXPECT_EQ(s.msgbase.MessageText[0], 'x');
}

// The name field holds the first two words capitalised and the rest in lower case, while row 4
// keeps the name as typed. A bare node such as 5 gets net 2426 and point 0. Each refused or
// unopened broadcast file leads back to the address prompt, where the 4 is then typed.
TEST_F(WritingHeader, AddresseeNameAndAddress) {
  struct Case {
    const char* keys;
    const char* name;
    int16_t net, node, point;
    const char* row4;
  } cases[] = {
      {"JOHN VAN DER BERG<Enter>5<Enter>", "John Van der berg", 2426, 5, 0, "To  : JOHN VAN DER BERG on 2426/5.0,"},
      {"o'neil<Enter>512/3.7<Enter>", "O'neil", 512, 3, 7, "To  : o'neil on 512/3.7, Point under"},
      {"Ann<Enter>1:234/567<Enter>", "Ann", 234, 567, 0, "To  : Ann on 234/567.0,"},  // the zone passed over
      {"Ann<Enter>2:5.1<Enter>", "Ann", 2426, 5, 1, "To  : Ann on 2426/5.1, Point under"},
      {"Ann<Enter>=<Enter>Y4<Enter>", "Ann", 2426, 4, 0, "To  : Ann on 2426/4.0,"},  // no file of no name
      {"Ann<Enter>=list<Enter>xN4<Enter>", "Ann", 2426, 4, 0, "To  : Ann on 2426/4.0,"},
      {"Ann<Enter>=missing<Enter><Enter>4<Enter>", "Ann", 2426, 4, 0, "To  : Ann on 2426/4.0,"},
  };
  // The file exists so that in the "=list" case it is the N that refuses the broadcast; the x
  // before it is no answer.
  sc.WriteFile("list", "512/3\r\n");
  for (const Case& c : cases) {
    EXPECT_TRUE(Addressee(c.keys)) << c.keys;
    const MessageFields& f = s.msgbase.fields;
    EXPECT_EQ(f.ToName, c.name);
    EXPECT_EQ(f.DestNet, c.net) << c.keys;
    EXPECT_EQ(f.DestNode, c.node) << c.keys;
    EXPECT_EQ(f.ToPoint, c.point) << c.keys;
    EXPECT_EQ(sc.RowTrimmed(4), c.row4);
    EXPECT_EQ(sc.RowTrimmed(5), "") << "the broadcast question is gone";
    EXPECT_FALSE(s.compose.request.Broadcast);
  }
}

// A paste at a prompt is typed up to the field's length; its line end does not answer, and a
// pasted y answers no question.
TEST_F(WritingHeader, APasteIsTypedUpToTheFieldsLength) {
  // The name has room for 36 characters: 30 a's and the first 6 b's. The Enter inside each paste
  // is dropped, and the typed Enter after it answers.
  EXPECT_TRUE(Addressee("<PasteBegin>" + std::string(30, 'a') + "<Enter>" + std::string(30, 'b') +
                        "<PasteEnd><Enter><PasteBegin>512/3<Enter><PasteEnd><Enter>"));
  EXPECT_EQ(s.msgbase.fields.ToName, "A" + std::string(29, 'a') + "bbbbbb");
  EXPECT_EQ(s.msgbase.fields.DestNet, 512);
  // 53 is the 6 characters of the label, 36 of the name and 11 of " on 512/3.0"; the row's
  // remainder is not compared.
  EXPECT_EQ(sc.RowTrimmed(4).substr(0, 53), "To  : " + std::string(30, 'a') + "bbbbbb on 512/3.0");
  uint8_t answer = 0;
  // Only the typed n counts, and it comes back as the capital from the choice string.
  Typed("<PasteBegin>y<PasteEnd>n", [&](State& st) { answer = ReadChoiceKey(st, "YN"); });
  EXPECT_EQ(answer, 'N');
}

// Accepting a list sets the broadcast flag, keeps the list's name for the save and changes the
// editor title; row 4 then shows the file in place of an address.
TEST_F(WritingHeader, BroadcastFileThatOpensIsAccepted) {
  sc.WriteFile("points.lst", "512/3\r\n");
  s.compose.request.EditTitle = "ENTER NEW MESSAGE";
  EXPECT_TRUE(Addressee("Ann<Enter>=points.lst<Enter>y"));
  EXPECT_TRUE(s.compose.request.Broadcast);
  EXPECT_EQ(s.reader.AddressListFile, "points.lst");
  EXPECT_EQ(s.compose.request.EditTitle, "ENTER BROADCAST MESSAGE");
  EXPECT_EQ(sc.RowTrimmed(4), "To  : Ann BroadcastFile: points.lst");
}

TEST_F(WritingHeader, EmptyNameOrAddressGivesUp) {
  EXPECT_FALSE(Addressee("<Enter>"));
  EXPECT_FALSE(Addressee("Ann<Enter><Enter>"));
  // Y to an empty file name returns to the address prompt, and the last Enter gives up there.
  EXPECT_FALSE(Addressee("Ann<Enter>=<Enter>Y<Enter>"));
}

TEST_F(WritingHeader, EchoAreasAskNoAddress) {
  s.msgbase.area.CurrentArea = 1;
  // The address is filled beforehand so that a write to it in an echo area would show.
  s.msgbase.fields.DestNet = 1;
  s.msgbase.fields.DestNode = 2;
  s.msgbase.fields.ToPoint = 3;
  EXPECT_TRUE(Addressee("all<Enter>"));
  EXPECT_EQ(s.msgbase.fields.ToName, "All");
  EXPECT_EQ(s.msgbase.fields.DestNet, 1);
  EXPECT_EQ(s.msgbase.fields.DestNode, 2);
  EXPECT_EQ(s.msgbase.fields.ToPoint, 3);
}

TEST_F(WritingHeader, SubjectIsAskedOnRow5) {
  bool result = false;
  Typed("Plans for May<Enter>", [&](State& st) { result = AskSubject(st); });
  EXPECT_TRUE(result);
  EXPECT_EQ(s.msgbase.fields.Subject, "Plans for May");
  EXPECT_EQ(sc.RowTrimmed(5), "Info: Plans for May");
  // Enter alone gives up here, although a subject was entered just before; ReplyHeader instead
  // takes Enter as keeping the old one.
  Typed("<Enter>", [&](State& st) { result = AskSubject(st); });
  EXPECT_FALSE(result);
}

TEST_F(WritingHeader, ReplyHeaderOffersTheOldSubject) {
  for (const char* keys : {"<Enter>", "New one<Enter>"}) {
    MessageFields& f = s.msgbase.fields;
    f.ToName = "Jim Sender";
    f.DestNet = 512;
    f.DestNode = 3;
    f.ToPoint = 7;
    f.Subject = "Old one";
    Typed(keys, [](State& st) {
      NewHeaderScreen(st);
      ReplyHeader(st);
    });
    // A key string starting with '<' is the bare Enter, which keeps the old subject.
    const std::string subject = keys[0] == '<' ? "Old one" : "New one";
    EXPECT_EQ(f.Subject, subject);
    EXPECT_EQ(sc.RowTrimmed(4), "To  : Jim Sender on 512/3.7, Point under");
    EXPECT_EQ(sc.RowTrimmed(5), "Info: " + subject);
    EXPECT_EQ(sc.RowTrimmed(24), "") << "the offer is taken away";
  }
}

TEST_F(WritingHeader, MenuGoesOnWithEnterOrGAndQuitsOnlyWhenConfirmed) {
  struct Case {
    const char* keys;
    bool goOn;
  } cases[] = {{"<Enter>", true}, {"g", true}, {"xz1G", true}, {"Q<Enter>nG", true}, {"QY", false}, {"qy", false}};
  for (const Case& c : cases) {
    s.msgbase.current = ShownMessage{};
    // Starts as the opposite of the expected answer, so a menu that never returns a value cannot
    // pass.
    bool result = !c.goOn;
    Typed(c.keys, [&](State& st) { result = HeaderMenu(st); });
    EXPECT_EQ(result, c.goOn) << c.keys;
    EXPECT_EQ(Attributes(), 1u << kAttrLocal) << "set even when the message is given up";
  }
  // The last case ended on the abort question, so row 24 still shows the menu and row 25 the
  // question.
  EXPECT_EQ(sc.RowTrimmed(24), "Priv Crash Fileatt Hold Kill/sent FileReq Updatereq GoEdit Quit");
  EXPECT_EQ(sc.Attr(1, 24), kHighIntensity);
  EXPECT_EQ(sc.Attr(2, 24), kLowIntensity);
  EXPECT_EQ(sc.RowTrimmed(25), "Abort message [y,N] ?");

  Typed("QnG", [](State& st) { HeaderMenu(st); });
  // The second space comes from FirstName, which SetUp stores as "Tom " with its trailing blank.
  EXPECT_EQ(sc.RowTrimmed(25), "Yes Tom ? :") << "the prompt is written again after n";
}

TEST_F(WritingHeader, ChangesAskToAbortChanges) {
  s.compose.request.kind = ComposeKind::Change;
  Typed("QY", [](State& st) { HeaderMenu(st); });
  EXPECT_EQ(sc.RowTrimmed(25), "Abort changes [y,n] ?");
}

// F and R each replace a pending U, but U does not replace R: both "RU" and "UR" end as a file
// request. A second press switches a bit off, so "pHp" leaves only Hold. The Local bit is added in
// each case.
TEST_F(WritingHeader, AttributeKeysKeepAtMostOneOfTheFileBits) {
  struct Case {
    const char* keys;
    uint16_t bits;
  } cases[] = {
      {"RU", 1u << kAttrFileRequest},   {"UF", 1u << kAttrFileAttached}, {"FF", 0},
      {"UR", 1u << kAttrFileRequest},   {"U", 1u << kAttrUpdateRequest},
      {"PCHK", (1u << kAttrPrivate) | (1u << kAttrCrash) | (1u << kAttrHold) | (1u << kAttrKillSent)},
      {"PP", 0},
      {"pHp", 1u << kAttrHold},
  };
  for (const Case& c : cases) {
    s.msgbase.current = ShownMessage{};
    Typed(std::string(c.keys) + "G", [](State& st) { HeaderMenu(st); });
    EXPECT_EQ(Attributes(), c.bits | (1u << kAttrLocal)) << c.keys;
  }
  // These rows are left by the last case, "pHp"; with no file bit set, row 5 is labelled "Subj:".
  EXPECT_EQ(sc.RowTrimmed(1), "Message #42  (Local) (Hold)");
  EXPECT_EQ(sc.RowTrimmed(5).substr(0, 5), "Subj:");
}

TEST_F(WritingHeader, RowOneShowsTheNumberTheMessageWillBeSavedUnder) {
  struct Case {
    ComposeKind kind;
    const char* row1;
  } cases[] = {
      {ComposeKind::New, "Message #42  (WithFile) (Local)"},
      {ComposeKind::QuotingReply, "Message #42  (WithFile) (Local)"},  // a quoting reply is a new message
      {ComposeKind::Change, "Message #17  (WithFile) (Local)"},
  };
  for (const Case& c : cases) {
    // F toggles, so without this reset the second case would switch the file bit off again.
    s.msgbase.current = ShownMessage{};
    s.compose.request.kind = c.kind;
    Typed("FG", [](State& st) { HeaderMenu(st); });
    EXPECT_EQ(sc.RowTrimmed(1), c.row1);
    EXPECT_EQ(sc.RowTrimmed(5).substr(0, 5), "File:");
  }
}

}  // namespace
