// Writing with a CHARSET line: typed in the local charset, stored in the write charset with its
// CHRS line, and other charsets taken into the editor in the local one.
#include <gtest/gtest.h>

#include "compose/message_text.h"
#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "scenario/editor_session.h"
#include "scenario/writing_session.h"
#include "util/charset.h"

namespace {

// Runs whole sessions against a configuration with charset lines and gives back the stored text
// without its header, so the tests can compare raw bytes.
struct CharsetPoint : WritingPoint {
  // Replaces the whole configuration file, so it has to run before Session() starts the program
  // that reads it.
  void Configure(const std::string& lines) {
    s.WriteFile("KORVANE.CFG", PointConfig("Tom Gardner", "MAIL/", lines));
  }
  std::string Text(const std::string& path) const {
    const std::string file = File(path);
    // The text ends at its first NUL, or at the end of the file if there is none. A file no longer
    // than the header gives an empty string, which also keeps substr() from throwing.
    return file.size() > kHeaderSize ? file.substr(kHeaderSize, file.find('\0', kHeaderSize) - kHeaderSize) : "";
  }
};

struct WritingCharset : ::testing::Test, CharsetPoint {};

TEST_F(WritingCharset, TypedTextIsStoredInTheWriteCharsetWithItsControlLine) {
  // The literals are split after \x01 and before "e" because C, H and the like would otherwise be
  // at risk of joining the hex escape: "\x01C" is one escape, not two characters.
  struct Case {
    const char* config;
    const char* typed;  // "Gr<u umlaut><sharp s>e" or Cyrillic, as the keyboard gives the local bytes
    const char* text;
    const char* subject;
  } cases[] = {
      {"CHARSET CP437\r\n", "Gr<#129><#225>e", "\x01" "CHRS: CP437 2\r\nGr\x81\xE1" "e\r\n", "Gr\x81\xE1" "e"},
      {"CHARSET CP866\r\n", "<#143><#224><#168><#162><#165><#226> <#141>",
       "\x01" "CHRS: CP866 2\r\n\x8F\xE0\xA8\xA2\xA5\xE2 \x8D\r\n", "\x8F\xE0\xA8\xA2\xA5\xE2 \x8D"},
      {"CHARSET CP437\r\nWRITE CHARSET UTF-8\r\n", "Gr<#129><#225>e",
       "\x01" "CHRS: UTF-8 4\r\nGr\xC3\xBC\xC3\x9F" "e\r\n", "Gr\xC3\xBC\xC3\x9F" "e"},
      {"CHARSET CP866\r\nWRITE CHARSET LATIN-1\r\n", "<#143>",
       "\x01" "CHRS: LATIN-1 2\r\n?\r\n", "?"},  // a character LATIN-1 lacks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    // A fresh point for each case, so that every save gets number 2 in an echo area without
    // earlier messages.
    CharsetPoint p;
    p.Configure(c.config);
    ASSERT_EQ(p.Session(std::string("A1<Enter>Eall<Enter>") + c.typed + "<Enter><Enter>" + c.typed + "^KD"), 0);
    EXPECT_EQ(p.Text("ECHO/2.msg"), c.text);
    // The subject is converted like the text, but the CHRS line stands in the text alone.
    EXPECT_EQ(StoredText(p.File("ECHO/2.msg"), kHdrSubject, 72), c.subject);
  }
}

TEST_F(WritingCharset, AUtf8MessageQuotedIntoACp866Editor) {
  Configure("CHARSET CP866\r\n");
  FixtureMessage m;
  m.from = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";  // the sender's name in UTF-8 too
  // CP866 has the six Cyrillic letters, \xD0\x9F becoming \x8F, but no u umlaut, so \xC3\xBC must
  // come out as "?".
  m.text = "\x01" "CHRS: UTF-8 4\r\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xC3\xBC!";
  Put("ECHO/1.msg", m);
  ASSERT_EQ(Session("A1<Enter>><Enter><Enter>^KD"), 0);
  // The sender's name becomes the addressee of the reply, converted too: eight UTF-8 bytes shrink
  // to four in CP866.
  EXPECT_EQ(StoredText(File("ECHO/2.msg"), kHdrToName, 36), "\x88\xA2\xA0\xAD");
  const std::string text = Text("ECHO/2.msg");
  EXPECT_EQ(text.rfind("\x01" "CHRS: CP866 2\r\n", 0), 0u) << text;
  EXPECT_NE(text.find(" > \x8F\xE0\xA8\xA2\xA5\xE2 ?!"), std::string::npos) << text;
}

TEST_F(WritingCharset, AQuotedTextWithLineFeedsAloneKeepsItsLines) {
  Configure("CHARSET CP437\r\n");
  FixtureMessage m;
  m.text = "\x01MSGID: 512/3 1\nfirst line\nsecond line\n";
  Put("ECHO/1.msg", m);
  ASSERT_EQ(Session("A1<Enter>><Enter><Enter>^KD"), 0);
  // The MSGID line is not quoted, and the empty line after the last LF becomes a bare " >".
  EXPECT_EQ(Text("ECHO/2.msg"), "\x01" "CHRS: CP437 2\r\n > first line\r\n > second line\r\n >\r\n");
}

TEST_F(WritingCharset, AChangedMessageGetsOneNewCharsetLine) {
  Configure("CHARSET CP437\r\n");
  FixtureMessage m;
  // \xE9 is e acute in LATIN-1 and \x82 in CP437. The old CHRS line has to go, since it would name
  // the wrong charset for the new byte.
  m.text = "\x01MSGID: 2426:1/0 1\r\n\x01" "CHRS: LATIN-1 2\r\ncaf\xE9";
  Put("ECHO/1.msg", m);
  ASSERT_EQ(Session("A1<Enter>C<Enter>^KD"), 0);
  EXPECT_EQ(Text("ECHO/1.msg"), "\x01MSGID: 2426:1/0 1\r\n\x01" "CHRS: CP437 2\r\ncaf\x82\r\n");
}

TEST_F(WritingCharset, ForwardingConvertsTheNamesAndTheText) {
  Configure("CHARSET CP437\r\n");
  FixtureMessage m;
  m.from = "J\xC3\xBCrgen";
  m.text = "\x01" "CHRS: UTF-8 4\r\nGr\xC3\xBC\xC3\x9F" "e";
  Put("ECHO/1.msg", m);
  ASSERT_EQ(Session("A1<Enter>FAnn<Enter>Fwd<Enter><Enter>Y"), 0);
  const std::string text = Text("ECHO/2.msg");
  EXPECT_EQ(text.rfind("* Original:  FROM ..... J\x81rgen (", 0), 0u) << text;
  // The old charset line is disarmed as every forwarded control line is; one new one leads the text.
  EXPECT_NE(text.find("\r\n\r\n\x01" "CHRS: CP437 2\r\n@CHRS: UTF-8 4\r\nGr\x81\xE1" "e\r\n"), std::string::npos)
      << text;
  // A live UTF-8 line left behind would make a reader decode the CP437 bytes as UTF-8.
  EXPECT_EQ(text.find("\x01" "CHRS: UTF-8"), std::string::npos) << text;
}

TEST_F(WritingCharset, AMovedMessageKeepsItsOwnCharset) {
  Configure("CHARSET CP437\r\nWRITE CHARSET LATIN-1\r\n");
  FixtureMessage m;
  m.from = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";
  m.subject = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  // Neither CP437 nor LATIN-1 has Cyrillic or the Chinese character at the end, so a conversion at
  // any step of the move would show up as "?".
  m.text = "\x01" "CHRS: UTF-8 4\r\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE4\xB8\xAD";
  Put("ECHO/1.msg", m);
  ASSERT_EQ(Session("A1<Enter>M2<Enter>"), 0);
  const std::string moved = File("OTHER/2.msg");
  EXPECT_EQ(Text("OTHER/2.msg"), m.text) << "nothing the local or the write charset lacks is lost";
  EXPECT_EQ(StoredText(moved, kHdrFromName, 36), m.from);
  EXPECT_EQ(StoredText(moved, kHdrSubject, 72), m.subject);
}

TEST_F(WritingCharset, ReadingAUtf8FileConvertsItOtherFilesAreBytes) {
  Configure("CHARSET CP866\r\n");
  s.WriteFile("utf8.txt", "\xD0\x94\xD0\xB0 \xC3\xA9\r\n");
  // The first two bytes alone would be a valid e acute; the lone \x84 after them spoils the file,
  // so even that pair must stay unconverted.
  s.WriteFile("bytes.txt", "\xC3\xA9\x84\r\n");  // not UTF-8 as a whole: taken as it is
  ASSERT_EQ(Session("A1<Enter>Eall<Enter>Files<Enter><Enter>^KRutf8.txt<Enter>^KRbytes.txt<Enter>^KD"), 0);
  const std::string text = Text("ECHO/2.msg");
  EXPECT_NE(text.find("\x84\xA0 ?"), std::string::npos) << text;
  EXPECT_NE(text.find("\xC3\xA9\x84"), std::string::npos) << text;
}

TEST_F(WritingCharset, WithoutCharsetEveryByteIsWrittenAsBefore) {
  // No Configure() here: 129, 225 and 130 are stored as \x81, \xE1 and \x82, and no CHRS line is
  // added.
  ASSERT_EQ(Session("A1<Enter>Eall<Enter>Gr<#129><#225>e<Enter><Enter>caf<#130>^KD"), 0);
  EXPECT_EQ(Text("ECHO/2.msg"), "caf\x82\r\n");
  EXPECT_EQ(StoredText(File("ECHO/2.msg"), kHdrSubject, 72), "Gr\x81\xE1" "e");
}

// Soft line ends: blank, 141, LF only in CP437; blank, LF in every other write charset.
struct ComposeCharset : EditorFixture {
  // Builds the message from two editor lines, the first flowing softly into the second, and
  // returns the text. The conversion tables are built for the local charset before the text is.
  std::string Built(CharsetId local, CharsetId write) {
    s.config.settings.fullDisplay = true;
    s.config.settings.localCharset = local;
    s.config.settings.writeCharsetGiven = true;
    s.config.settings.writeCharset = write;
    BuildCharsetTables(s.charsets, local);
    // Byte 141 is also put into the text itself, where it is a letter and must not be confused
    // with the soft line end.
    SetEditorText(s, {"one \x8D", "two"});
    Line(0)->flags = kSoftEnd;
    BuildMessageText(s, FirstLineOfText(s));
    return std::string(MessageTextView(s.msgbase));
  }
};

TEST_F(ComposeCharset, SoftLineEndsFollowTheWriteCharset) {
  EXPECT_EQ(Built(CharsetId::Cp437, CharsetId::Cp437), "\x01" "CHRS: CP437 2\r\none \x8D \x8D\ntwo\r\n");
  // In CP866 \x8D is a Cyrillic capital, so a marker of that value would read as a stray letter;
  // only the typed one remains.
  EXPECT_EQ(Built(CharsetId::Cp866, CharsetId::Cp866), "\x01" "CHRS: CP866 2\r\none \x8D \ntwo\r\n");
  EXPECT_EQ(Built(CharsetId::Cp866, CharsetId::Utf8), "\x01" "CHRS: UTF-8 4\r\none \xD0\x9D \ntwo\r\n");
  // The typed letter has no place in CP437 and turns into "?", yet the marker still appears: the
  // write charset decides, not the local one.
  EXPECT_EQ(Built(CharsetId::Cp866, CharsetId::Cp437), "\x01" "CHRS: CP437 2\r\none ? \x8D\ntwo\r\n");
}

}  // namespace
