// The program at the edges of its 16-bit numbers: areas of 32,767 files and more, message
// numbers at 32767 and above, an editor text of 100,000 lines, a nodelist of 20,000 nodes. Each
// works, or fails with a clear message; nothing wraps round silently.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "compose/compose.h"
#include "editor/file_commands.h"
#include "editor/key_loop.h"
#include "editor/screen.h"
#include "msgbase/message_area.h"
#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "nodelist/keyed_index.h"
#include "nodelist/lookup.h"
#include "reader/node_lookup.h"
#include "nodelist_compiler.h"
#include "scenario/editor_session.h"
#include "scenario/writing_session.h"

namespace {

// Empty files are enough for numbers that are only counted and probed, never shown.
void Touch(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fd, 0) << path;
  close(fd);
}

struct ReliabilityLimits : ::testing::Test, WritingPoint {
  std::string Subject(const std::string& path) const { return StoredText(File(path), kHdrSubject, 72); }
};

TEST_F(ReliabilityLimits, AnAreaOfMoreFilesThanSixteenBitsCountIsNeitherEmptyNorNegative) {
  // 32,767 numbered files and one whose number no 16-bit number holds: 32,768 files.
  for (int n = 2; n < 32767; ++n) Touch(s.dir + "/MAIL/" + std::to_string(n) + ".MSG");
  Touch(s.dir + "/MAIL/40000.MSG");
  FixtureMessage m;
  m.subject = "The first";
  Put("MAIL/1.MSG", m);
  m.subject = "The last";
  Put("MAIL/32767.MSG", m);
  ASSERT_EQ(Start(), -1);
  const MsgbaseState& base = s.state->msgbase;
  EXPECT_EQ(base.area.MessageCount, 32767) << "the count stops at the highest number it holds";
  EXPECT_EQ(base.area.LowMessage, 1);
  EXPECT_EQ(base.area.HighMessage, 32767);
  EXPECT_EQ(s.RowTrimmed(1).substr(0, 11), "Message #1,");

  ASSERT_EQ(Continue("32767<Enter>N"), -1);  // goto the last, then Next stays there
  EXPECT_EQ(base.area.CurrentMessage, 32767);
  EXPECT_EQ(s.RowTrimmed(5), "Subj: The last");
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(32767));
  EXPECT_EQ(s.RowTrimmed(25).substr(0, 19), "[32767:32767:1-3276");
}

TEST_F(ReliabilityLimits, NoNewMessageNumberPast32767) {
  for (const char* name : {"32766.MSG", "32767.MSG", "32768.MSG", "99999.MSG"}) Put(std::string("MAIL/") + name, {});
  s.WriteFile("KORVAERR.MSG", "241 Directory full, file not created\r\n");
  ASSERT_EQ(Start(), -1);
  State& st = *s.state;
  const MsgbaseState& base = st.msgbase;
  EXPECT_EQ(base.area.MessageCount, 4);
  EXPECT_EQ(base.area.HighMessage, 32767);
  EXPECT_EQ(base.area.LowMessage, 32000);  // all above it: the scan's starting mark stays

  // A save has no number left: it says why and the editor keeps the text.
  ASSERT_TRUE(BeginEditing(st, EditorEntry{"ENTER NEW MESSAGE"}));
  SetEditorText(st, {"Kept"});
  s.Keys("<Esc>");
  EXPECT_EQ(s.Run(SaveMessage), -1);
  EXPECT_EQ(s.RowTrimmed(6), "Not saved: Directory full, file not created - Press <Esc>");
  EXPECT_FALSE(st.editor.quitRequest);
  EXPECT_EQ(EditorText(st), std::vector<std::string>{"Kept"});
  EndEditing(st);
  EXPECT_EQ(base.area.HighMessage, 32767);
  EXPECT_EQ(base.area.MessageCount, 4);
  EXPECT_FALSE(s.Exists("MAIL/-32768.msg"));

  ASSERT_EQ(Continue("NKy"), -1);  // the highest killed: the next-highest takes over
  EXPECT_EQ(base.area.HighMessage, 32766);
  EXPECT_EQ(base.area.MessageCount, 3);
  EXPECT_FALSE(s.Exists("MAIL/32767.MSG"));
  EXPECT_EQ(File("MAIL/LASTREAD"), LastReadBytes(32766));
}

TEST(ReliabilityEditorLimits, ATextOf100000LinesIsReadWrittenAndWalked) {
  Scenario sc;
  std::string file;
  for (int i = 1; i <= 100000; ++i) file += "Line " + std::to_string(i) + "\r\n";
  file += "The end\x1a\x1a";
  sc.WriteFile("big.txt", file);
  ASSERT_TRUE(BeginEditing(*sc.state, EditorEntry{"ENTER NEW MESSAGE"}));
  sc.Keys("big.txt<Enter>");
  ASSERT_EQ(sc.Run(ReadFileCommand), -1);
  const std::vector<std::string> lines = EditorText(*sc.state);
  ASSERT_EQ(lines.size(), 100001u);
  EXPECT_EQ(lines[99999], "Line 100000");
  EXPECT_EQ(lines[100000], "The end");

  sc.Keys("^QC");
  ASSERT_EQ(sc.Run([](State& st) { HandleOneKey(st); }), -1);
  EXPECT_EQ(CurrentWindow(*sc.state).currentLine->next, nullptr) << "^Q C reaches the last line";
  UpdateEditorScreen(*sc.state);
  EXPECT_EQ(CurrentWindow(*sc.state).lineNumber, 100001);
  EXPECT_NE(sc.Row(7).find("Line:100001 Col:"), std::string::npos) << sc.Row(7);
  sc.Keys("copy.txt<Enter>");
  ASSERT_EQ(sc.Run(WriteFileCommand), -1);
  EXPECT_EQ(sc.ReadFile("copy.txt"), file);
  EndEditing(*sc.state);
  EXPECT_EQ(sc.host.memoryInUse, 0);
}

TEST(ReliabilityNodelistLimits, TwentyThousandNodesAreFoundByNameAndNumber) {
  Scenario sc;
  State& state = *sc.state;
  // 20 nets of 1,000 nodes; sysop names that sort in nodelist order.
  std::string text = "Zone,2,Zone_Office,Europe,Zelda_Zonemann,1,9600\r\n";
  int serial = 0;
  for (int net = 1; net <= 20; ++net) {
    text += "Host," + std::to_string(1000 + net) + ",Net_" + std::to_string(net) + ",T,Host_" + std::to_string(net) +
            ",1,9600\r\n";
    for (int node = 1; node <= 999; ++node) {
      char name[24];
      std::snprintf(name, sizeof name, "Sysop_%05d", ++serial);
      text += "," + std::to_string(node) + ",System_" + std::to_string(serial) + ",T," + name + ",1,9600\r\n";
    }
  }
  sc.WriteFile("NL.TXT", text);
  CompileOptions options;
  options.nodelistFile = sc.dir + "/NL.TXT";
  options.outputDirectory = sc.dir;
  CompileResult result;
  ASSERT_TRUE(CompileNodelist(options, result)) << result.error;
  EXPECT_EQ(result.nodes, 20001);
  state.config.settings.NodelistEnabled = true;
  ASSERT_EQ(sc.Run([](State& st) { OpenNodelistFiles(st); }), -1);
  ASSERT_TRUE(state.nodelist.NameIndexOpen);

  struct Case {
    const char* typed;
    const char* found;  // name, address and system name as row 4 shows them
  } cases[] = {
      {"Sysop 00001", "To  : Sysop 00001 on 1001/1.0, System 1"},
      {"Sysop 12345", "To  : Sysop 12345 on 1013/357.0, System 12345"},
      {"Sysop 19980", "To  : Sysop 19980 on 1020/999.0, System 19980"},
      {"Sysop 1998", "To  : Sysop 19980 on 1020/999.0, System 19980"},  // between two: the next
      {"Sysop 1999", "To  : Zelda Zonemann on 2/0.0, Zone Office"},
  };
  for (const Case& c : cases) {
    state.msgbase.fields.ToName = c.typed;
    sc.Keys("<Enter>");
    bool accepted = false;
    ASSERT_EQ(sc.Run([&](State& st) { accepted = LookupAddressee(st) == LookupResult::Accepted; }), -1) << c.typed;
    EXPECT_TRUE(accepted) << c.typed;
    EXPECT_EQ(sc.RowTrimmed(4), c.found);
  }
  // The last entry of the name index steps on to the first, as in a small list.
  state.msgbase.fields.ToName = "Zelda Zonemann";
  sc.Keys("<Right><Right><Enter>");
  ASSERT_EQ(sc.Run([](State& st) { LookupAddressee(st); }), -1);
  EXPECT_EQ(sc.RowTrimmed(4), "To  : Host 1 on 1001/0.0, Net 1");
  CloseKeyedData(state, state.nodelist.NodelistData);
  CloseKeyIndex(state, state.nodelist.NumberIndex);
  CloseKeyIndex(state, state.nodelist.NameIndex);
}

}  // namespace
