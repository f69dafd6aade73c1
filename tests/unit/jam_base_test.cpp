// The JAM message base: reading what tossers write, the bytes of what the program writes, damaged
// bases, sharing the base with another program (the lock, ModCounter), last-read records.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "case_name.h"
#include "msgbase/jam_base.h"
#include "msgbase/stored_message.h"
#include "scenario/harness.h"
#include "unit/jam_fixture.h"

namespace {

// Each test has its own directory and an unopened base. The helpers that return counters, offsets
// and headers read the files afresh, so they show what is on disk and not what base holds in
// memory.
struct Jam : ::testing::Test {
  Scenario s;
  std::string path = s.dir + "/echo";
  JamBase base;

  // Lays down a base as another program would have left it. The ModCounter of such a base starts
  // at 7, which the sums in the tests below build on.
  void Save(const std::vector<jamfix::Message>& messages, uint32_t baseNumber = 1) {
    jamfix::Save(jamfix::Build(messages, baseNumber), path);
  }
  std::string File(const char* extension) const { return jamfix::ReadAll(path + extension); }
  std::string AllFiles() const { return File(".jhr") + "|" + File(".jdt") + "|" + File(".jdx") + "|" + File(".jlr"); }
  uint32_t ModCounter() const { return jamfix::At32(File(".jhr"), 8); }
  uint32_t ActiveMsgs() const { return jamfix::At32(File(".jhr"), 12); }
  // An index record is 8 bytes: the CRC of the addressee's name, then the offset of the header in
  // .jhr. For position 2 the offset is read at 2 * 8 + 4 = 20.
  uint32_t IndexOffset(size_t position) const { return jamfix::At32(File(".jdx"), position * 8 + 4); }
  // Goes through the index, so it follows a header that has moved. The position counts from 0: in
  // a base that starts at 1, message n is at position n - 1.
  jamfix::Header HeaderOf(size_t position) const { return jamfix::HeaderAt(File(".jhr"), IndexOffset(position)); }
  DecodedMessage Read(uint32_t number) {
    DecodedMessage m;
    EXPECT_EQ(ReadJamMessage(base, number, m), JamResult::Ok) << number << ": " << m.damage;
    return m;
  }
  uint32_t Write(const DecodedMessage& m, JamMessageKind kind = JamMessageKind::Echomail) {
    uint32_t number = 0;
    EXPECT_EQ(WriteJamMessage(base, m, kind, false, &number), JamResult::Ok);
    return number;
  }
};

// The origin carries point 7 and the date is fixed, so tests can compare addresses and dates with
// constants.
DecodedMessage NewMessage(const std::string& to, const std::string& subject, const std::string& text) {
  DecodedMessage m;
  m.fromName = "Tom Gardner";
  m.toName = to;
  m.subject = subject;
  m.origin = FidoAddress{2, 2426, 100, 7};
  m.dateWritten = WallClockSeconds(1987, 5, 5, 9, 5, 3);
  m.text = text;
  return m;
}

TEST_F(Jam, ReadsWhatATosserStoredInTheOrderStored) {
  jamfix::Message m = jamfix::Echo("Ann Other", "All", "Hello", "First line\rSecond line\r");
  // The first four subfields are the origin address, the sender, the addressee and the subject.
  // Putting this one at index 4, behind them, is why CHRS comes out ahead of MSGID in the list
  // below.
  m.fields.insert(m.fields.begin() + 4, jamfix::Field{2000, "CHRS: CP437 2"});
  m.fields.push_back({2002, "2426/100 234/567"});
  m.fields.push_back({2004, "0100"});
  m.date = WallClockSeconds(2026, 12, 31, 23, 59, 58);
  m.timesRead = 3;
  Save({m});
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  const DecodedMessage read = Read(1);
  EXPECT_EQ(read.fromName, "Ann Other");
  EXPECT_EQ(read.toName, "All");
  EXPECT_EQ(read.subject, "Hello");
  EXPECT_EQ(FidoAddressText(read.origin), "2:2426/100");
  EXPECT_EQ(read.text, "First line\rSecond line\r");
  EXPECT_EQ(read.timesRead, 3u);
  EXPECT_EQ(WallClockDateText(read.dateWritten), "31 Dec 26  23:59:58");
  std::vector<std::string> lines;
  for (const ControlLine& line : read.controlLines) lines.push_back(ControlLineText(line));
  EXPECT_EQ(lines, (std::vector<std::string>{"\x01" "CHRS: CP437 2", "\x01MSGID: 2:2426/100 1a2b3c4d", "SEEN-BY: 2426/100",
                                             "\x01PATH: 2426/100 234/567", "\x01TZUTC: 0100"}));
}

// Numbers are BaseMsgNum plus the index position; both ways of deleting are passed over.
TEST_F(Jam, NumbersFollowTheBaseAndSkipBothKindsOfDeletedMessage) {
  // With a base number of 500 the six messages are 500 to 505. Message 500 is deleted by its
  // attribute, 502 and 505 in the index, which leaves 501, 503 and 504.
  std::vector<jamfix::Message> messages(6, jamfix::Echo("A", "B", "S", "t"));
  messages[0].attributes |= 0x80000000u;  // Deleted attribute
  messages[2].killedInIndex = true;
  messages[5].killedInIndex = true;
  Save(messages, 500);
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  // This has to be asked before JamLowMessage: the index alone does not show that 500 is deleted,
  // so it is still in the count of 4.
  EXPECT_EQ(JamMessageCount(base), 4u);  // the Deleted-attribute one counts until passed over
  EXPECT_EQ(JamLowMessage(base), 501u);
  EXPECT_EQ(JamHighMessage(base), 504u);
  EXPECT_EQ(JamNextMessage(base, 501), 503u);
  EXPECT_EQ(JamNextMessage(base, 504), 0u);
  EXPECT_EQ(JamPreviousMessage(base, 503), 501u);
  EXPECT_EQ(JamPreviousMessage(base, 501), 0u);
  // The number to start from need not exist; from 1 the search goes up to the first message there
  // is.
  EXPECT_EQ(JamNextMessage(base, 1), 501u);
  for (uint32_t n : {499u, 500u, 502u, 505u, 506u}) EXPECT_FALSE(JamMessageExists(base, n)) << n;
  DecodedMessage m;
  EXPECT_EQ(ReadJamMessage(base, 500, m), JamResult::NoMessage);
  EXPECT_EQ(ReadJamMessage(base, 502, m), JamResult::NoMessage);
}

TEST_F(Jam, NoFilesIsAnEmptyAreaThatTheFirstWriteCreates) {
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  // Opening creates nothing. The first write makes the files, with a fixed header of 1024 bytes
  // followed by a message header of 76 bytes and its subfields.
  EXPECT_FALSE(base.exists);
  EXPECT_EQ(JamMessageCount(base), 0u);
  EXPECT_EQ(JamHighMessage(base), 0u);
  EXPECT_EQ(Write(NewMessage("All", "First", "Hi")), 1u);
  EXPECT_EQ(File(".jhr").size(), 1024u + 76u + HeaderOf(0).subfieldLen);
  EXPECT_EQ(jamfix::At32(File(".jhr"), 20), 1u);  // BaseMsgNum
  EXPECT_EQ(ModCounter(), 1u);
  EXPECT_EQ(ActiveMsgs(), 1u);
}

TEST_F(Jam, ANewMessageStoresItsControlLinesAsSubfieldsWithTheirCrcs) {
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  DecodedMessage m = NewMessage("Ann Other", "Netmail test", "");
  m.destination = FidoAddress{0, 234, 567, 0};
  // Some literals are split after \x01 because F and C are hexadecimal digits: unsplit, the escape
  // would swallow the first letters of FMPT or CHRS.
  m.text = "\x01INTL 1:234/567 2:2426/100\r\n\x01TOPT 3\r\n\x01" "FMPT 7\r\n\x01MSGID: 2:2426/100.7 0badcafe\r\n"
           "\x01REPLY: 1:234/567 12345678\r\n\x01PID: KORVANE 2.51\r\n\x01TZUTC: 0100\r\n\x01" "CHRS: LATIN-1 2\r\n"
           "Hello Ann\r\nsoft \x8D\nend";
  // With the point cleared here and the destination given without zone or point, the addresses
  // stored below can only be complete through the control lines: INTL supplies zone 1, TOPT point
  // 3 and FMPT point 7.
  m.origin.point = 0;  // from FMPT
  const uint32_t number = Write(m, JamMessageKind::Netmail);
  const jamfix::Header h = HeaderOf(number - 1);
  EXPECT_EQ(h.attributes, 0x00000001u | 0x02000000u);  // Local, TypeNet
  std::vector<std::pair<uint16_t, std::string>> fields;
  for (const jamfix::Field& f : h.fields) fields.emplace_back(f.id, f.data);
  // The INTL, TOPT and FMPT lines leave no subfield of their own, since the two addresses already
  // hold them. The names and the subject come next, then the remaining control lines in the order
  // of the text.
  EXPECT_EQ(fields, (std::vector<std::pair<uint16_t, std::string>>{{0, "2:2426/100.7"},
                                                                   {1, "1:234/567.3"},
                                                                   {2, "Tom Gardner"},
                                                                   {3, "Ann Other"},
                                                                   {6, "Netmail test"},
                                                                   {4, "2:2426/100.7 0badcafe"},
                                                                   {5, "1:234/567 12345678"},
                                                                   {7, "KORVANE 2.51"},
                                                                   {2004, "0100"},
                                                                   {2000, "CHRS: LATIN-1 2"}}));
  EXPECT_EQ(h.msgIdCrc, jamfix::LowerCrc("2:2426/100.7 0badcafe"));
  EXPECT_EQ(h.replyCrc, jamfix::LowerCrc("1:234/567 12345678"));
  EXPECT_EQ(jamfix::At32(File(".jdx"), 0), jamfix::LowerCrc("ann other"));
  // A carriage return and line feed are stored as the return alone, and a lone line feed is
  // dropped, while the byte 8D is kept. The control lines are gone from the text.
  EXPECT_EQ(File(".jdt").substr(h.textOffset, h.textLength), "Hello Ann\rsoft \x8D" "end");
  EXPECT_EQ(h.date, WallClockSeconds(1987, 5, 5, 9, 5, 3));
  EXPECT_EQ(h.number, 1u);

  // Read back, the message is what was written, the address lines gone into the addresses.
  const DecodedMessage read = Read(number);
  EXPECT_EQ(FidoAddressText(read.destination), "1:234/567.3");
  EXPECT_EQ(read.controlLines.size(), 5u);
  EXPECT_EQ(ControlLineText(read.controlLines[0]), "\x01MSGID: 2:2426/100.7 0badcafe");
}

// Move keeps the message as stored: its attributes and times read, with the target's type only.
TEST_F(Jam, AMovedMessageKeepsItsAttributesAndGainsTheTargetsType) {
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  DecodedMessage m = NewMessage("Ann Other", "Moved", "Text\r\nSEEN-BY: 2426/100\r\n");
  // The message comes in typed as echomail; writing it as netmail must replace that bit, not add a
  // second type to it.
  m.attributes = JamAttributesFromStored((1u << kAttrPrivate) | (1u << kAttrSent)) | kJamTypeEcho;
  m.timesRead = 2;
  uint32_t number = 0;
  ASSERT_EQ(WriteJamMessage(base, m, JamMessageKind::Netmail, true, &number), JamResult::Ok);
  const jamfix::Header h = HeaderOf(number - 1);
  // Unlike a new message, a moved one is not given the Local bit.
  EXPECT_EQ(h.attributes, 0x00000004u | 0x00000010u | 0x02000000u);  // Private, Sent, TypeNet
  EXPECT_EQ(h.timesRead, 2u);
  // The SEEN-BY line at the end of the text has become subfield 2001, without its label, and is no
  // longer in the text.
  EXPECT_EQ(h.fields.back().id, 2001);
  EXPECT_EQ(h.fields.back().data, "2426/100");
  EXPECT_EQ(File(".jdt").substr(h.textOffset, h.textLength), "Text\r");
}

TEST_F(Jam, AReplyLinksItselfIntoItsParentsChain) {
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  // 1 <- 2, 3, 5;  2 <- 4
  const uint32_t parentOf[] = {0, 1, 1, 2, 1};
  // Messages are numbered 1 to 5 in the order written, so the entry at index i is the parent of
  // message i + 1, and 0 means no parent.
  for (uint32_t parent : parentOf) {
    DecodedMessage m = NewMessage("All", "Thread", "x");
    m.replyTo = parent;
    Write(m);
  }
  struct Links {
    uint32_t replyTo, reply1st, replyNext;
    bool operator==(const Links&) const = default;
  };
  std::vector<Links> links;
  for (size_t p = 0; p < 5; ++p) links.push_back({HeaderOf(p).replyTo, HeaderOf(p).reply1st, HeaderOf(p).replyNext});
  // reply1st names a message's first reply and replyNext the next reply to the same parent.
  // Message 5 answers 1, whose chain is 2 then 3, so it is hung on 3; message 4 answers 2 and
  // becomes that one's first reply.
  EXPECT_EQ(links, (std::vector<Links>{{0, 2, 0}, {1, 4, 3}, {1, 0, 5}, {2, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(ModCounter(), 5u);  // one update a message, the link included
}

TEST_F(Jam, MarkingReadCountsAndSetsReadOnMailToTheUser) {
  // The addressee differs in case from the user name passed in, yet it counts as mail to the user.
  // Mail to All is only counted, without the Read bit.
  Save({jamfix::Echo("A", "TOM GARDNER", "S", "t"), jamfix::Echo("A", "All", "S", "t")});
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  ASSERT_EQ(MarkJamMessageRead(base, 1, "Tom Gardner"), JamResult::Ok);
  ASSERT_EQ(MarkJamMessageRead(base, 1, "Tom Gardner"), JamResult::Ok);
  ASSERT_EQ(MarkJamMessageRead(base, 2, "Tom Gardner"), JamResult::Ok);
  EXPECT_EQ(HeaderOf(0).timesRead, 2u);
  EXPECT_EQ(HeaderOf(0).attributes & 0x8u, 0x8u);
  EXPECT_EQ(HeaderOf(1).timesRead, 1u);
  EXPECT_EQ(HeaderOf(1).attributes & 0x8u, 0u);
  // Three successful calls raise the counter by three, even where the Read bit was already set.
  EXPECT_EQ(ModCounter(), 7u + 3u);
  EXPECT_EQ(MarkJamMessageRead(base, 3, "Tom Gardner"), JamResult::NoMessage);
}

TEST_F(Jam, AChangedMessageGetsANewHeaderAndTheOldOneGivesUpItsText) {
  jamfix::Message original = jamfix::Echo("Tom Gardner", "All", "Old subject", "Old text\r");
  original.timesRead = 4;
  Save({original, jamfix::Echo("A", "B", "Next", "n")});
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  // Taken before the change, because afterwards the index leads only to the new header.
  const uint32_t oldOffset = IndexOffset(0);
  DecodedMessage changed = Read(1);
  changed.subject = "A longer subject than before";
  changed.text = "New text\r\n";
  // The longer subject does not fit the old header's place, so a header is appended and the index
  // record turned to it. The number of messages stays at 2, and the whole change is a single step
  // of ModCounter.
  ASSERT_EQ(ReplaceJamMessage(base, 1, changed), JamResult::Ok);

  const jamfix::Header old = jamfix::HeaderAt(File(".jhr"), oldOffset);
  EXPECT_EQ(old.attributes & 0x80000000u, 0x80000000u);
  EXPECT_EQ(old.textLength, 0u);
  EXPECT_GT(IndexOffset(0), oldOffset);  // appended
  const DecodedMessage read = Read(1);
  EXPECT_EQ(read.subject, "A longer subject than before");
  EXPECT_EQ(read.text, "New text\r");
  EXPECT_EQ(read.timesRead, 4u);
  EXPECT_EQ(read.controlLines, changed.controlLines);
  EXPECT_EQ(JamMessageCount(base), 2u);
  EXPECT_EQ(ActiveMsgs(), 2u);
  EXPECT_EQ(ModCounter(), 8u);
}

TEST_F(Jam, KillingMarksTheHeaderAndEmptiesTheIndexRecord) {
  Save({jamfix::Echo("A", "B", "One", "1"), jamfix::Echo("A", "B", "Two", "2")});
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  // Kept from before the removal, which overwrites the index record; without it the old header
  // could not be found for the check below.
  const uint32_t offset = IndexOffset(0);
  ASSERT_EQ(RemoveJamMessage(base, 1), JamResult::Ok);
  EXPECT_EQ(jamfix::At32(File(".jdx"), 0), 0xFFFFFFFFu);
  EXPECT_EQ(IndexOffset(0), 0xFFFFFFFFu);
  EXPECT_EQ(jamfix::HeaderAt(File(".jhr"), offset).attributes & 0x80000000u, 0x80000000u);
  EXPECT_EQ(ActiveMsgs(), 1u);
  EXPECT_EQ(ModCounter(), 8u);
  EXPECT_EQ(JamLowMessage(base), 2u);
  EXPECT_EQ(RemoveJamMessage(base, 1), JamResult::NoMessage);
}

TEST_F(Jam, LastReadRecordsAreFoundByTheCrcOfTheLowerCaseName) {
  Save({jamfix::Echo("A", "B", "One", "1")});
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  EXPECT_EQ(GetJamLastRead(base, "Tom Gardner").lastRead, 0u);  // no .jlr yet
  // Another user's record, written by another program, stays as it was.
  std::string other;
  // A last-read record is four words, 16 bytes: the CRC of the name, a second word, the last
  // message read and the highest one read. Here those two are 40 and 41.
  for (uint32_t w : {jamfix::LowerCrc("ann other"), 17u, 40u, 41u}) jamfix::Word32(other, w);
  jamfix::WriteAll(path + ".jlr", other);
  ASSERT_EQ(SetJamLastRead(base, "Tom Gardner", {12, 15}), JamResult::Ok);
  // The same user in another case must update the record made by the call above. Two records, 32
  // bytes in all, show that no third was added.
  ASSERT_EQ(SetJamLastRead(base, "TOM GARDNER", {13, 15}), JamResult::Ok);
  const std::string jlr = File(".jlr");
  ASSERT_EQ(jlr.size(), 32u);
  EXPECT_EQ(jlr.substr(0, 16), other);
  EXPECT_EQ(jamfix::At32(jlr, 16), jamfix::LowerCrc("tom gardner"));
  EXPECT_EQ(jamfix::At32(jlr, 24), 13u);
  EXPECT_EQ(GetJamLastRead(base, "tom gardner").lastRead, 13u);
  EXPECT_EQ(GetJamLastRead(base, "tom gardner").highRead, 15u);
  EXPECT_EQ(GetJamLastRead(base, "Ann Other").lastRead, 40u);
  EXPECT_EQ(GetJamLastRead(base, "Nobody").lastRead, 0u);
}

// Damaged bases: what can be read is shown, nothing crashes, and nothing is written.
struct DamageCase {
  const char* what;
  // Changes the base in memory before it is saved, so each case damages one known spot.
  void (*spoil)(jamfix::Base&);
  bool baseDamaged;    // the open fails; else message 1 reads damaged
  const char* subject;  // what of message 1 still reads ("" for nothing)
};

// 600 bytes are fewer than the 1024 of the fixed header.
void CutTheFixedHeader(jamfix::Base& b) { b.jhr.resize(600); }
void NoSignature(jamfix::Base& b) { b.jhr[0] = 'X'; }
// Bytes 4 to 7 are the header offset of message 1. Stored low byte first, the new value is 65536,
// far behind the end of this small file.
void IndexPastTheEnd(jamfix::Base& b) {
  b.jdx.replace(4, 4, std::string("\x00\x00\x01\x00", 4));
}
void SubfieldLongerThanTheHeader(jamfix::Base& b) {
  // The subject subfield (the fourth) claims more bytes than the header's subfields hold.
  const size_t subject = 1024 + 76 + 8 + 10 + 8 + 9 + 8 + 3;
  // The subject's subfield starts at 1024 + 76 + 18 + 17 + 11 = 1146, and its length word is four
  // bytes further on. The new length is 240.
  b.jhr.replace(subject + 4, 4, std::string("\xF0\x00\x00\x00", 4));
}
void SubfieldsPastTheEnd(jamfix::Base& b) {
  // The word 8 bytes into the message header is the total length of its subfields; it becomes
  // 1048576. The single subfields stay intact, which is why the subject can still be read.
  b.jhr.replace(1024 + 8, 4, std::string("\x00\x00\x10\x00", 4));
}
// Message 1 has a text of 12 characters, so 3 bytes cannot hold it.
void TextPastTheEnd(jamfix::Base& b) { b.jdt.resize(3); }
void HeaderSignature(jamfix::Base& b) { b.jhr[1024 + 1] = 'x'; }

const DamageCase kDamage[] = {
    {"fixed header cut short", CutTheFixedHeader, true, ""},
    {"no JAM signature", NoSignature, true, ""},
    {"index offset past the end", IndexPastTheEnd, false, ""},
    {"message header without signature", HeaderSignature, false, ""},
    {"subfield longer than its header", SubfieldLongerThanTheHeader, false, ""},
    {"subfields past the end of jhr", SubfieldsPastTheEnd, false, "Hello"},
    {"text past the end of jdt", TextPastTheEnd, false, "Hello"},
};

struct JamDamage : Jam, ::testing::WithParamInterface<DamageCase> {};

TEST_P(JamDamage, ShowsWhatItCanAndWritesNothing) {
  const DamageCase& c = GetParam();
  jamfix::Base b = jamfix::Build({jamfix::Echo("Ann Other", "All", "Hello", "Hello there\r"),
                                  jamfix::Echo("Ann Other", "All", "Second", "more\r")});
  c.spoil(b);
  jamfix::Save(b, path);
  // Taken after the damage is on disk, so the comparison at the end covers only what the calls in
  // between did.
  const std::string before = AllFiles();
  // No waiting for a lock: nothing else holds one here.
  base.lockWaitMs = 0;
  const JamResult opened = OpenJamBase(path, base);
  EXPECT_EQ(opened == JamResult::Damaged, c.baseDamaged);
  if (!c.baseDamaged) {
    EXPECT_TRUE(JamMessageExists(base, 1));  // shown, as damaged
    DecodedMessage m;
    EXPECT_EQ(ReadJamMessage(base, 1, m), JamResult::Damaged);
    EXPECT_TRUE(m.damaged);
    EXPECT_FALSE(m.damage.empty());
    EXPECT_EQ(m.subject, c.subject);
    EXPECT_EQ(MarkJamMessageRead(base, 1, "All"), JamResult::Damaged);
    // Writing back a message that was only partly read would lose the rest of it, so a replacement
    // is refused as well.
    EXPECT_EQ(ReplaceJamMessage(base, 1, m), JamResult::Damaged);
  }
  EXPECT_EQ(RemoveJamMessage(base, 1) == JamResult::Ok, false);
  uint32_t number;
  if (c.baseDamaged) {
    EXPECT_EQ(WriteJamMessage(base, NewMessage("All", "x", "y"), JamMessageKind::Echomail, false, &number),
              JamResult::Damaged);
  }
  EXPECT_EQ(AllFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, JamDamage, ::testing::ValuesIn(kDamage), NameFromWhat());

TEST_F(Jam, AMissingTextFileLeavesTheHeadersReadableAndTheBaseUnwritten) {
  Save({jamfix::Echo("Ann Other", "All", "Hello", "Hello there\r")});
  std::remove((path + ".jdt").c_str());
  // Taken with .jdt already gone. The open reports damage but still loads the headers, so the
  // message can be listed and its sender read while each attempt to write is refused.
  const std::string before = AllFiles();
  EXPECT_EQ(OpenJamBase(path, base), JamResult::Damaged);
  EXPECT_EQ(JamHighMessage(base), 1u);
  DecodedMessage m;
  EXPECT_EQ(ReadJamMessage(base, 1, m), JamResult::Damaged);
  EXPECT_EQ(m.fromName, "Ann Other");
  uint32_t number;
  EXPECT_EQ(WriteJamMessage(base, NewMessage("All", "x", "y"), JamMessageKind::Echomail, false, &number), JamResult::Damaged);
  EXPECT_EQ(MarkJamMessageRead(base, 1, "All"), JamResult::Damaged);
  EXPECT_EQ(SetJamLastRead(base, "All", {1, 1}), JamResult::Damaged);
  EXPECT_EQ(AllFiles(), before);
}

// Another program holding the lock: a second process, as a tosser would, or another descriptor.
TEST_F(Jam, AnUpdateWaitsForTheLockThenFailsWritingNothing) {
  Save({jamfix::Echo("A", "B", "One", "1")});
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  // Bounds each refused update to a short wait; the four of them below run into it one after
  // another.
  base.lockWaitMs = 100;
  // One pipe lets the child report that it has the lock, the other tells it to let go. Without
  // them the order of the two processes would be left to chance.
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open((path + ".jhr").c_str(), O_RDWR);
    struct flock lock = {};
    // A write lock on the first byte of .jhr, the byte by which programs sharing the base keep
    // each other out.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    const char ready = fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!write(fromChild[1], &ready, 1);
    char go;
    (void)!read(toChild[0], &go, 1);  // holds the lock until told
    // Leaves without running the test framework's exit code or the fixture's destructors, which
    // belong to the parent. The end of the process also gives up the lock.
    _exit(0);
  }
  char ready = 0;
  // Blocks until the child has tried for the lock, so the updates below cannot run ahead of it.
  ASSERT_EQ(read(fromChild[0], &ready, 1), 1);
  ASSERT_EQ(ready, 'y');
  const std::string before = AllFiles();
  uint32_t number = 0;
  EXPECT_EQ(WriteJamMessage(base, NewMessage("All", "x", "y"), JamMessageKind::Echomail, false, &number), JamResult::Locked);
  EXPECT_EQ(RemoveJamMessage(base, 1), JamResult::Locked);
  EXPECT_EQ(MarkJamMessageRead(base, 1, "B"), JamResult::Locked);
  EXPECT_EQ(SetJamLastRead(base, "B", {1, 1}), JamResult::Locked);
  EXPECT_EQ(AllFiles(), before);
  ASSERT_EQ(write(toChild[1], "g", 1), 1);
  int status = 0;
  // Waiting for the child to end makes sure the lock is free before the next write. That write
  // gets number 2, so the refused one used up no number.
  waitpid(child, &status, 0);
  EXPECT_EQ(Write(NewMessage("All", "x", "y")), 2u);

  // A descriptor of this program's own that holds the lock blocks just the same.
  JamBase other;
  ASSERT_EQ(OpenJamBase(path, other), JamResult::Ok);
  // An ordinary fcntl record lock belongs to the whole process and would not stop another
  // descriptor of the same process; this check needs a lock that does.
  ASSERT_TRUE(LockFirstByte(other.jhr, 0));
  EXPECT_EQ(RemoveJamMessage(base, 1), JamResult::Locked);
  UnlockFirstByte(other.jhr);
  EXPECT_EQ(RemoveJamMessage(base, 1), JamResult::Ok);
}

// Two programs on one base: what one read before the other changed the base is read again.
TEST_F(Jam, AnUpdateAfterAnotherProgramChangedTheBaseStartsFromTheDisk) {
  Save({jamfix::Echo("A", "B", "One", "1")});
  JamBase tosser;
  ASSERT_EQ(OpenJamBase(path, base), JamResult::Ok);
  ASSERT_EQ(OpenJamBase(path, tosser), JamResult::Ok);
  uint32_t first = 0, second = 0;
  ASSERT_EQ(WriteJamMessage(tosser, NewMessage("All", "Tossed", "t"), JamMessageKind::Echomail, false, &first), JamResult::Ok);
  // base was opened when there was one message. It must notice the other write under the lock, or
  // it would hand out number 2 again and overwrite that message's index record.
  ASSERT_EQ(WriteJamMessage(base, NewMessage("All", "Mine", "m"), JamMessageKind::Echomail, false, &second), JamResult::Ok);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(second, 3u);
  EXPECT_EQ(ActiveMsgs(), 3u);
  EXPECT_EQ(ModCounter(), 9u);

  // The tosser changes message 1 (its header moves); this program, which read the old place,
  // kills it: the kill lands on the header the index now names.
  DecodedMessage changed = Read(1);
  changed.subject = "Moved to a new place in the file";
  ASSERT_EQ(ReplaceJamMessage(tosser, 1, changed), JamResult::Ok);
  // Read between the two updates: the replacement has set the new offset, and the removal is about
  // to wipe it.
  const uint32_t moved = IndexOffset(0);
  ASSERT_EQ(RemoveJamMessage(base, 1), JamResult::Ok);
  EXPECT_EQ(jamfix::HeaderAt(File(".jhr"), moved).attributes & 0x80000000u, 0x80000000u);
  EXPECT_EQ(IndexOffset(0), 0xFFFFFFFFu);
  EXPECT_EQ(ActiveMsgs(), 2u);
  // tosser still holds the base as it was after its own change, so it has to be refreshed before
  // it can know of the removal.
  ASSERT_EQ(RefreshJamBase(tosser), JamResult::Ok);
  EXPECT_FALSE(JamMessageExists(tosser, 1));
}

TEST(JamAttributes, MapToTheStoredMessageBitsAndBack) {
  const std::pair<int, uint32_t> pairs[] = {
      {kAttrPrivate, kJamPrivate}, {kAttrCrash, kJamCrash},   {kAttrReceived, kJamRead},
      {kAttrSent, kJamSent},       {kAttrFileAttached, kJamFileAttach}, {kAttrKillSent, kJamKillSent},
      {kAttrLocal, kJamLocal},     {kAttrHold, kJamHold},     {kAttrFileRequest, kJamFileRequest},
  };
  // The stored attributes are given as bit numbers and the JAM ones as masks, hence the shift. On
  // the way back a type bit is added to show that it is dropped.
  for (const auto& [bit, jam] : pairs) {
    EXPECT_EQ(JamAttributesFromStored(static_cast<uint16_t>(1u << bit)), jam) << bit;
    EXPECT_EQ(StoredAttributesFromJam(jam | kJamTypeEcho), 1u << bit) << bit;
  }
  EXPECT_EQ(JamAttributesFromStored(1u << kAttrUnused10), 0u);
  EXPECT_EQ(StoredAttributesFromJam(kJamDeleted | kJamTypeNet | kJamLocked), 0u);
}

TEST(JamCrc, IsTheLowerCaseCrcWithoutFinalInversion) {
  EXPECT_EQ(JamCrc("Tom Gardner"), jamfix::LowerCrc("tom gardner"));
  // With no input the register keeps its start value of all ones, and without a final inversion
  // that is the result.
  EXPECT_EQ(JamCrc(""), 0xFFFFFFFFu);
  EXPECT_EQ(JamCrc("123456789"), 0x340BC6D9u);  // the standard check value, not inverted
}

TEST(ControlLines, TakenOutOfAStoredTextAndBack) {
  std::string text = "\x01MSGID: 1:2/3 abc\r\nBody SEEN-BY: not one\r\n\x01PID: X 1\r\nlast\r\nSEEN-BY: 1/2 3\r\n\x01PATH: 1/2\r\n";
  // Takes the lines out of text itself and returns them in order. A SEEN-BY counts only at the
  // start of a line, so the one inside the body line stays.
  const std::vector<ControlLine> lines = TakeControlLines(text);
  EXPECT_EQ(text, "Body SEEN-BY: not one\r\nlast\r\n");
  std::vector<std::string> back;
  for (const ControlLine& line : lines) back.push_back(ControlLineText(line));
  EXPECT_EQ(back, (std::vector<std::string>{"\x01MSGID: 1:2/3 abc", "\x01PID: X 1", "SEEN-BY: 1/2 3", "\x01PATH: 1/2"}));
  EXPECT_EQ(ControlLineFromText("\x01" "FLAGS DIR").id, kCtlFlags);
  // The keyword must match as a whole word: FLAGSHIP only begins like FLAGS and is kept as a
  // general kludge line.
  EXPECT_EQ(ControlLineFromText("\x01" "FLAGSHIP").id, kCtlKludge);
  EXPECT_EQ(ControlLineFromText("\x01TZUTC: -0500 ").data, "-0500");
}

TEST(WallClock, SecondsAndTheStoredDateForm) {
  EXPECT_EQ(WallClockSeconds(1970, 1, 1, 0, 0, 0), 0u);
  // 2000 is a leap year although it ends a century, so this value would be a day off under the
  // simple century rule.
  EXPECT_EQ(WallClockSeconds(2000, 2, 29, 12, 0, 0), 951825600u);
  EXPECT_EQ(WallClockDateText(WallClockSeconds(1987, 5, 5, 9, 5, 3)), "05 May 87  09:05:03");
  // This moment is 2^31 seconds after 1970, one more than a signed 32-bit number holds, so the
  // seconds must stay unsigned all the way through.
  EXPECT_EQ(WallClockDateText(WallClockSeconds(2038, 1, 19, 3, 14, 8)), "19 Jan 38  03:14:08");
}

}  // namespace
