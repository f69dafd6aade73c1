/*
 * Checks how a tosser's configuration, a crashmail prefs file or a fidoconfig, is read into a list
 * of areas, and how tags are added to an echo-toss log. The fixture writes small files into a
 * scenario's directory, reads them through that scenario's host and compares the areas as one text
 * line each, in order. Refused input is checked by its exact message. File permissions are tested
 * in an unprivileged child process that answers with a number. A second fixture runs the installed
 * crashmail on the same prefs text and compares its verdict and the files it writes with what was
 * read.
 */
#include "config/tosser_areas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "platform/files.h"
#include "scenario/harness.h"

namespace {

// One area in one line, so that a whole configuration compares at once and a failure shows it all.
std::string Summary(const TosserArea& a) {
  // Indexed by the enum's value, so the order here must be that of the format's enumerators; a
  // format added there needs its name here, or the index runs past the array.
  static const char* const kFormats[] = {"Msg", "Jam", "Squish"};
  // The bar before the aka is there even when the aka is empty, so such a line ends in "|" and a
  // netmail area without an address ends in "||netmail".
  return a.tag + "|" + a.name + "|" + kFormats[static_cast<int>(a.format)] + "|" + a.path + "|" + a.aka +
         (a.netmail ? "|netmail" : "") + (a.readable ? "" : "|not readable");
}

// Keeps the order of the areas, so a comparison also fails when the right areas come in the wrong
// order.
std::vector<std::string> Summaries(const TosserAreas& areas) {
  std::vector<std::string> lines;
  for (const TosserArea& a : areas.areas) lines.push_back(Summary(a));
  return lines;
}

// googletest builds a new fixture for each test, but within one test `read` and `error` carry over
// from one Read to the next.
struct TosserAreasTest : ::testing::Test {
  Scenario s;
  TosserAreas read;
  std::string error;

  // The name is given relative to the scenario's directory, and the messages expected below repeat
  // it in that form, so they don't depend on where the directory lies.
  bool Read(const std::string& fileName) { return ReadTosserAreas(s.host, fileName, read, error); }
  // The fixture directory open to anybody, so that the unprivileged child gets to its files.
  void OpenToAll() { chmod(s.dir.c_str(), 0777); }
};

// The system part of a crashmail prefs file, as the real tosser needs it to start.
std::string CrashmailSystem(const std::string& root) {
  // Holds no area line, so the areas of a test come from the text put after it. With the real
  // tosser the root is the fixture's directory, and in, out, temp and packets must exist there.
  return "SYSOP \"Sysop\"\nLOGFILE \"" + root + "/log\"\nLOGLEVEL 3\nDUPEFILE \"" + root +
         "/dupes\" 200\nDUPEMODE BAD\nINBOUND \"" + root + "/in\"\nOUTBOUND \"" + root + "/out\"\nTEMPDIR \"" + root +
         "/temp\"\nCREATEPKTDIR \"" + root + "/temp\"\nPACKETDIR \"" + root + "/packets\"\nSTATSFILE \"" + root +
         "/stats\"\nAKA 2:2426/100.7\nNODE 2:2426/100.0 \"\" \"\"\n";
}

// Areas of every kind crashmail knows, in the spellings it accepts.
std::string CrashmailAreas(const std::string& root) {
  // Seven area lines of which four are to be read: PASS.THRU has no message base, DEFAULT_A is a
  // pattern with %a in its path, and NEW.ONE is withdrawn by the UNCONFIRMED line after it. A
  // reader therefore can't settle an area before it has seen the lines that follow. The last line
  // must keep its line end, since a test appends another one.
  return "; the point's areas\n"
         "NETMAIL \"NETMAIL\" 2:2426/100.7 MSG \"" + root + "/mail\"\n"
         "AREA \"BAD\" 2:2426/100.7 MSG \"" + root + "/bad/\"\n"
         "area KORVANE.TEST 2:2426/100.7 jam " + root + "/jam/test\n"
         "EXPORT %2:2426/100.0\n"
         "DESCRIPTION \"Korvane test echo\"\n"
         "GROUP A\n"
         "AREA \"PASS.THRU\" 2:2426/100.7\n"
         "DESCRIPTION \"Not stored here\"\n"
         "AREA \"DEFAULT_A\" 2:2426/100.7 JAM \"" + root + "/jam/%a\"\n"
         "AREA \"NEW.ONE\" 2:2426/100.7 MSG \"" + root + "/new\"\n"
         "UNCONFIRMED\n"
         "LocalArea \"LOCAL # one\" 2:2426/100.7 MSG \"" + root + "/local\"\n";
}

TEST_F(TosserAreasTest, ReadsTheAreasOfACrashmailPrefsFile) {
  s.WriteFile("crashmail.prefs", CrashmailSystem("/fido") + CrashmailAreas("/fido"));
  ASSERT_TRUE(Read("crashmail.prefs")) << error;
  // A Msg path ends in exactly one slash, whether the file has it (/bad/) or not (/mail), while a
  // JAM path stays a base name without one. An area without a DESCRIPTION takes its tag as its
  // name.
  EXPECT_EQ(Summaries(read), (std::vector<std::string>{
                                 "NETMAIL|NETMAIL|Msg|/fido/mail/|2:2426/100.7|netmail",
                                 "BAD|BAD|Msg|/fido/bad/|2:2426/100.7",
                                 "KORVANE.TEST|Korvane test echo|Jam|/fido/jam/test|2:2426/100.7",
                                 "LOCAL # one|LOCAL # one|Msg|/fido/local/|2:2426/100.7",
                             }));
  EXPECT_EQ(read.echoTossLog, "");
}

TEST_F(TosserAreasTest, ReadsTheAreasOfAFidoconfig) {
  // Lines end in CR LF here and in LF in the included file, and neither may leak into a value. A #
  // inside quotes belongs to the text; after blanks outside them it starts a comment.
  s.WriteFile("fido/config",
              "# main configuration\r\n"
              "Address 2:2426/100.7\r\n"
              "echotosslog /fido/log/echotoss.log\r\n"
              "NetmailArea NETMAIL /fido/msgb/netmail -b Msg\r\n"
              "  EchoArea  FIDO.TALK  /fido/msgb/talk  -b Jam -a 2:2426/100.7 -d \"Fido technical talk\" 2:2426/100\r\n"
              "ECHOAREA SQ.ONE /fido/msgb/sqone -b squish -d \"C# and more\" # a Squish base\r\n"
              "EchoArea NO.TYPE /fido/msgb/notype -d Plain\r\n"
              "EchoArea PASS.ECHO Passthrough 2:2426/100\r\n"
              "#EchoArea COMMENTED /fido/msgb/commented -b Msg\r\n"
              "include areas.d/more\r\n"
              "LocalArea LOCAL /fido/msgb/local/ -b MSG -d \"  two  blanks  \"\r\n");
  // The include names areas.d/more and is looked up from the directory of the including file, so
  // it has to be written below fido. Defaults hold for the EchoArea lines after them until OFF or,
  // as AFTER.NET shows, a netmail area ends them; an area's own -b goes before them.
  s.WriteFile("fido/areas.d/more",
              "EchoAreaDefaults -b Jam -p 14\n"
              "EchoArea DEFAULTED /fido/msgb/defaulted\n"
              "EchoArea OVERRULED /fido/msgb/overruled -b Msg\n"
              "NetArea NET2 /fido/msgb/net2 -d \"Second netmail\"\n"
              "EchoArea AFTER.NET /fido/msgb/after\n"
              "EchoAreaDefaults -b Jam\n"
              "EchoAreaDefaults OFF\n"
              "EchoArea OFF.AGAIN /fido/msgb/off\n");
  ASSERT_TRUE(Read("fido/config")) << error;
  // Included areas stand where the include line is, so LOCAL comes last. PASS.ECHO is left out as
  // passthrough, whereas the Squish area stays in the list, marked as not readable. Without -b the
  // format is Msg, and without -a the aka stays empty despite the Address line.
  EXPECT_EQ(Summaries(read), (std::vector<std::string>{
                                 "NETMAIL|NETMAIL|Msg|/fido/msgb/netmail/||netmail",
                                 "FIDO.TALK|Fido technical talk|Jam|/fido/msgb/talk|2:2426/100.7",
                                 "SQ.ONE|C# and more|Squish|/fido/msgb/sqone||not readable",
                                 "NO.TYPE|Plain|Msg|/fido/msgb/notype/|",
                                 "DEFAULTED|DEFAULTED|Jam|/fido/msgb/defaulted|",
                                 "OVERRULED|OVERRULED|Msg|/fido/msgb/overruled/|",
                                 "NET2|Second netmail|Msg|/fido/msgb/net2/||netmail",
                                 "AFTER.NET|AFTER.NET|Msg|/fido/msgb/after/|",
                                 "OFF.AGAIN|OFF.AGAIN|Msg|/fido/msgb/off/|",
                                 "LOCAL|  two  blanks  |Msg|/fido/msgb/local/|",
                             }));
  EXPECT_EQ(read.echoTossLog, "/fido/log/echotoss.log");
}

// Paths and descriptions built from variables (set, the environment), and areas in if blocks.
TEST_F(TosserAreasTest, FidoconfigVariablesAndConditions) {
  setenv("KORVANE_TEST_FIDO", "/home/point/fido", 1);
  // Variable names and compared values ignore case, and an unknown [nothing] stays as written.
  // With OS being UNIX, "[OS] != unix" is false and "not" turns it true, so the elseif branch is
  // taken. A set in a skipped block must have no effect: otherwise OUTER.TAKEN would lie in
  // /changed/outer.
  s.WriteFile("config",
              "set base=/fido/msgb\n"
              "set Desc = \"Talk here\"\n"
              "EchoArea TALK [BASE]/talk -b Jam -d \"[desc], [nothing]\"\n"
              "EchoArea HOME [KORVANE_TEST_FIDO]/home -b Jam\n"
              "if [OS]==UNIX\n"
              "  EchoArea UNIX.ONLY [base]/unix -b Jam\n"
              "else\n"
              "  EchoArea NOT.UNIX [base]/other -b Jam\n"
              "endif\n"
              "if [module]==hpt\n"
              "  EchoArea TOSSER.ONLY [base]/hpt -b Jam\n"
              "elseif not [OS] != unix # a comment\n"
              "  EchoArea ELSEIF.TAKEN [base]/elseif -b Jam\n"
              "else\n"
              "  EchoArea ELSE.NOT.TAKEN [base]/else -b Jam\n"
              "endif\n"
              "ifdef BASE\n"
              "  ifndef base\n"
              "    EchoArea INNER.NOT [base]/inner -b Jam\n"
              "    set base=/changed\n"
              "  endif\n"
              "  EchoArea OUTER.TAKEN [base]/outer -b Jam\n"
              "endif\n"
              "ifndef KORVANE_TEST_FIDO\n"
              "  EchoArea NO.ENVIRONMENT /x -b Jam\n"
              "endif\n");
  // The result is kept until the variable is gone from the environment: a failing ASSERT leaves
  // the test at once, and the variable would then still be set for later tests in this process.
  const bool ok = Read("config");
  unsetenv("KORVANE_TEST_FIDO");
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(Summaries(read), (std::vector<std::string>{
                                 "TALK|Talk here, [nothing]|Jam|/fido/msgb/talk|",
                                 "HOME|HOME|Jam|/home/point/fido/home|",
                                 "UNIX.ONLY|UNIX.ONLY|Jam|/fido/msgb/unix|",
                                 "ELSEIF.TAKEN|ELSEIF.TAKEN|Jam|/fido/msgb/elseif|",
                                 "OUTER.TAKEN|OUTER.TAKEN|Jam|/fido/msgb/outer|",
                             }));
}

// The format is told by the first keyword that belongs to one tosser only; a LOCALAREA line by what
// follows its tag.
TEST_F(TosserAreasTest, TellsTheTwoFormatsApart) {
  // Each text holds one area of the format it is told to be, and a keyword of the other format is
  // passed over. In the last case EchoTossLog has settled on fidoconfig before the LocalArea line,
  // so the address there is taken as the path.
  struct Case {
    const char* text;
    const char* first;  // the first area's summary
  } cases[] = {
      {"LOCALAREA L 2:2426/100.7 MSG /m\n", "L|L|Msg|/m/|2:2426/100.7"},
      {"LocalArea L /m -b Msg\n", "L|L|Msg|/m/|"},
      {"LocalArea L /m\nAREA A 2:2426/100.7 JAM /j\n", "L|L|Msg|/m/|"},  // AREA is no fidoconfig word
      {"AREA A 2:2426/100.7 JAM /j\nEchoArea E /e -b Msg\n", "A|A|Jam|/j|2:2426/100.7"},
      {"#comment\nEchoTossLog /log\nLocalArea L 2:2426/100.7 -b Jam\n", "L|L|Jam|2:2426/100.7|"},
  };
  for (const Case& c : cases) {
    s.WriteFile("tosser.cfg", c.text);
    ASSERT_TRUE(Read("tosser.cfg")) << c.text << error;
    // at() throws on an empty list, where an index would be undefined behaviour; the ASSERT above
    // tells only that the read succeeded.
    EXPECT_EQ(Summary(read.areas.at(0)), c.first) << c.text;
    EXPECT_EQ(read.areas.size(), 1u) << c.text;
  }
}

TEST_F(TosserAreasTest, BadFilesGiveOneLineNamingTheFileAndLine) {
  s.MakeDir("adir");
  // An include is resolved beside its parent, so this file names itself as fido/loop, the form its
  // message shows.
  s.WriteFile("fido/loop", "EchoArea A /a -b Msg\ninclude loop\n");
  s.WriteFile("fido/parent", "include missing.inc\n");
  struct Case {
    const char* name;
    const char* text;  // nullptr: the file is not written
    const char* error;
  } cases[] = {
      {"none.cfg", nullptr, "Can't open the tosser's configuration none.cfg: no such file"},
      {"adir", nullptr, "Can't open the tosser's configuration adir: not a file"},
      {"empty.cfg", "", "No area line in the tosser's configuration empty.cfg"},
      {"other.cfg", "; nothing but settings\nSYSOP \"Sysop\"\nAddress 2:2426/100.7\n",
       "No area line in the tosser's configuration other.cfg"},
      {"cm.cfg", "AKA 2:2426/100.7\n\nAREA \"X\"\n", "cm.cfg line 3: AREA needs a tag and an address"},
      {"cm.cfg", "AREA X notanaddress MSG /x\n", "cm.cfg line 1: AREA notanaddress: not an address"},
      {"cm.cfg", "NETMAIL N 2:2426/100.7 SQUISH /n\n", "cm.cfg line 1: NETMAIL N: unknown message base SQUISH"},
      {"cm.cfg", "AREA X 2:2426/100.7 MSG\n", "cm.cfg line 1: AREA X: MSG without a path"},
      {"cm.cfg", "AREA \"\" 2:2426/100.7 MSG /x\n", "cm.cfg line 1: AREA with an empty tag"},
      {"fc.cfg", "EchoArea\tONLY.TAG\n", "fc.cfg line 1: EchoArea needs a tag and a path"},
      {"fc.cfg", "EchoArea EMPTY.PATH \"\" -b Msg\n", "fc.cfg line 1: EchoArea needs a tag and a path"},
      {"fc.cfg", "NetmailArea N /n -b Hudson\n", "fc.cfg line 1: NetmailArea N: unknown message base Hudson"},
      {"fc.cfg", "EchoArea E /e -b Msg -d\n", "fc.cfg line 1: EchoArea E: -d without a value"},
      {"fc.cfg", "EchoAreaDefaults -b Foo\nEchoArea E /e\n", "fc.cfg line 2: EchoArea E: unknown message base Foo"},
      {"fc.cfg", "EchoTossLog\n", "fc.cfg line 1: EchoTossLog without a path"},
      {"fc.cfg", "EchoArea E /e\nendif\n", "fc.cfg line 2: endif without if"},
      {"fc.cfg", "if [OS]\nEchoArea E /e\nendif\n", "fc.cfg line 1: if without == or !="},
      {"fc.cfg", "if [OS]==UNIX\nEchoArea E /e\n", "fc.cfg: if without endif"},
      {"fc.cfg", "set base\nEchoArea E /e\n", "fc.cfg line 1: set without name=value"},
      {"fido/parent", nullptr, "Can't open the tosser's configuration fido/missing.inc: no such file"},
      {"fido/loop", nullptr, "fido/loop line 2: include fido/loop: includes itself"},
      {"ctl.cfg", "EchoArea E /e -b \x1b[2J\n", "ctl.cfg line 1: EchoArea E: unknown message base ?[2J"},
  };
  for (const Case& c : cases) {
    if (c.text) s.WriteFile(c.name, c.text);
    // Leaves one area in the list before each read, so that the check below proves a failed read
    // empties it instead of merely adding nothing.
    read.areas.resize(1);
    EXPECT_FALSE(Read(c.name)) << c.name << ": " << (c.text ? c.text : "");
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(read.areas.empty()) << c.error;
  }
  // The overlong line is refused instead of being cut, and the message repeats its keyword without
  // the long text.
  std::string longLine = "EchoArea LONG /l -d " + std::string(17000, 'x') + "\n";
  s.WriteFile("long.cfg", longLine);
  EXPECT_FALSE(Read("long.cfg"));
  EXPECT_EQ(error, "long.cfg line 1: EchoArea: line too long");
}

// A system's configuration is commonly readable and not writable by the point's user: it is read.
// One the user cannot read is named as such.
TEST_F(TosserAreasTest, ReadsAReadOnlyFileAndNamesAnUnreadableOne) {
  s.WriteFile("readonly.cfg", "EchoArea E /e -b Jam\n");
  s.WriteFile("secret.cfg", "EchoArea E /e -b Jam\n");
  chmod((s.dir + "/readonly.cfg").c_str(), 0444);
  // Mode 0 doesn't stop a process running as root, so the refusal can be seen only from a child
  // without privileges.
  chmod((s.dir + "/secret.cfg").c_str(), 0);
  OpenToAll();
  // An EXPECT that fails inside the child would not reach this process, so the child returns a
  // number: 1 when the read-only file isn't read as one area, 2 when the unreadable one is
  // accepted or gets another message.
  EXPECT_EQ(RunInChild(true, [this] {
              if (!Read("readonly.cfg") || read.areas.size() != 1) return 1;
              if (Read("secret.cfg") || error != "Can't open the tosser's configuration secret.cfg: not readable")
                return 2;
              return 0;
            }),
            0);
}

TEST_F(TosserAreasTest, EchoTossLogGetsEachTagOnce) {
  std::string error;
  ASSERT_TRUE(AppendEchoTossLog(s.host, "echotoss.log", "FIDO.TALK", error)) << error;
  ASSERT_TRUE(AppendEchoTossLog(s.host, "echotoss.log", "KORVANE.TEST", error)) << error;
  ASSERT_TRUE(AppendEchoTossLog(s.host, "echotoss.log", "fido.talk", error)) << error;  // tags have no case
  EXPECT_EQ(s.ReadFile("echotoss.log"), "FIDO.TALK\nKORVANE.TEST\n");

  // The last line has no end, so one must be added before the new tag, or the two would run
  // together as LAST.NO.ENDFIDO.TALK. The CR LF already in the file stays.
  s.WriteFile("tossed.log", "OTHER.ECHO\r\nLAST.NO.END");  // as the tosser left it
  ASSERT_TRUE(AppendEchoTossLog(s.host, "tossed.log", "FIDO.TALK", error)) << error;
  EXPECT_EQ(s.ReadFile("tossed.log"), "OTHER.ECHO\r\nLAST.NO.END\nFIDO.TALK\n");
  ASSERT_TRUE(AppendEchoTossLog(s.host, "TOSSED.LOG", "other.echo", error)) << error;
  EXPECT_EQ(s.ReadFile("tossed.log"), "OTHER.ECHO\r\nLAST.NO.END\nFIDO.TALK\n");
}

TEST_F(TosserAreasTest, AnEchoTossLogThatCannotBeWrittenIsReported) {
  std::string error;
  EXPECT_FALSE(AppendEchoTossLog(s.host, "no/such/dir/echotoss.log", "FIDO.TALK", error));
  EXPECT_EQ(error, "Can't write the echo-toss log no/such/dir/echotoss.log");

  // The log holds one tag a line, so a tag with a line break would become two entries. The message
  // shows the break as "?" to stay on one line itself.
  EXPECT_FALSE(AppendEchoTossLog(s.host, "echotoss.log", "TWO\nLINES", error));
  EXPECT_EQ(error, "Can't write the echo-toss log echotoss.log: the tag \"TWO?LINES\" is no line");
  EXPECT_FALSE(AppendEchoTossLog(s.host, "echotoss.log", "", error));
  // Neither refused tag may leave a file behind, so a tag has to be checked before the log is
  // created.
  EXPECT_FALSE(s.Exists("echotoss.log"));

  s.WriteFile("full.log", "OLD\n");
  // Armed right before the append, so that the injected write error falls on it; the message is
  // the same as for a missing directory.
  ArmFault(s.host, FaultKind::Write, 1, kFileDiskWriteError);
  EXPECT_FALSE(AppendEchoTossLog(s.host, "full.log", "FIDO.TALK", error));
  EXPECT_EQ(error, "Can't write the echo-toss log full.log");

  s.WriteFile("locked.log", "OLD\n");
  chmod((s.dir + "/locked.log").c_str(), 0444);
  OpenToAll();
  EXPECT_EQ(RunInChild(true, [this] {
              // The lambda captures `this` and not the test's own `error`, so it needs a string of
              // its own. Status 1 means the append went through, 2 that the message differs.
              std::string childError;
              if (AppendEchoTossLog(s.host, "locked.log", "FIDO.TALK", childError)) return 1;
              return childError == "Can't write the echo-toss log locked.log" ? 0 : 2;
            }),
            0);
  EXPECT_EQ(s.ReadFile("locked.log"), "OLD\n");
}

// The real tosser (Debian's crashmail and its packet writer): a missing one fails, never skips.
struct RealCrashmail : TosserAreasTest {
  std::string output;
  // These are the directories that the prefs text names below its root; the base class has built
  // the scenario by the time this runs.
  RealCrashmail() {
    for (const char* sub : {"in", "out", "temp", "packets", "mail", "bad", "jam", "new", "local"}) s.MakeDir(sub);
  }
  // The exit status of a command run in the fixture, its output kept for failure messages.
  int Command(const std::string& command) {
    // The shell runs this, so arguments with blanks must come quoted. Standard output is
    // redirected first and standard error joined to it, so both end up in cm.out.
    const int status = std::system((command + " >'" + s.dir + "/cm.out' 2>&1").c_str());
    output = s.ReadFile("cm.out");
    EXPECT_TRUE(WIFEXITED(status)) << command;
    // 127 is the shell's status for a command it can't find. Without this check a missing tosser
    // would count as one that refuses a line, since that is told by any status but 0.
    EXPECT_NE(WEXITSTATUS(status), 127) << command << ": not installed";
    return WEXITSTATUS(status);
  }
  int Crashmail(const std::string& arguments) {
    return Command("crashmail SETTINGS '" + s.dir + "/crashmail.prefs' " + arguments);
  }
};

// The prefs file read above is one the real tosser itself starts on; and where it refuses a line,
// so does the reader.
TEST_F(RealCrashmail, AgreesOnWhatIsAnAreaLine) {
  struct Case {
    const char* extra;  // a line after the areas
    bool accepted;
  } cases[] = {
      {"", true},
      {"AREA \"X\" 2:2426/100.7 FOO \"/tmp/x\"\n", false},
      {"AREA \"X\"\n", false},
      {"AREA \"X\" 2:2426/100.7 MSG\n", false},
      {"AREA \"X\" nonsense MSG \"/tmp/x\"\n", false},
  };
  for (const Case& c : cases) {
    // The extra line follows text that is accepted by itself, as the first row shows, so a refusal
    // can be put down to that line.
    s.WriteFile("crashmail.prefs", CrashmailSystem(s.dir) + CrashmailAreas(s.dir) + c.extra);
    EXPECT_EQ(Read("crashmail.prefs"), c.accepted) << c.extra << error;
    // Reader and tosser get the same file and are held to the same flag, so the test fails if
    // either of them changes its mind about a line.
    EXPECT_EQ(Crashmail("TOSS") == 0, c.accepted) << c.extra << output;
  }
}

// What the tosser tosses lands where the areas read say: a netmail in the *.MSG directory, an
// echomail in the JAM base of that name.
TEST_F(RealCrashmail, TossesIntoThePathsRead) {
  s.WriteFile("crashmail.prefs", CrashmailSystem(s.dir) + CrashmailAreas(s.dir));
  ASSERT_TRUE(Read("crashmail.prefs")) << error;
  // Must stop the test on a wrong count, as areas 0 and 2 are taken by index below.
  ASSERT_EQ(read.areas.size(), 4u);
  s.WriteFile("text.txt", "Hello\n");
  // Ends after SUBJECT and a blank, so each command below starts with its subject. The messages go
  // to the inbound directory, from which a single TOSS takes both.
  const std::string write = "crashwrite DIR '" + s.dir + "/in' FROMNAME Tom FROMADDR 2:2426/100.0 TEXT '" + s.dir +
                            "/text.txt' SUBJECT ";
  ASSERT_EQ(Command(write + "Net TONAME Sysop TOADDR 2:2426/100.7"), 0) << output;
  ASSERT_EQ(Command(write + "Echo AREA KORVANE.TEST"), 0) << output;
  ASSERT_EQ(Crashmail("TOSS"), 0) << output;
  const TosserArea& netmail = read.areas[0];
  const TosserArea& echo = read.areas[2];
  ASSERT_TRUE(netmail.netmail && echo.tag == "KORVANE.TEST");
  // The names are simply appended: a Msg path ends in a slash, giving mail/2.msg, and a JAM path
  // is a base name, giving jam/test.jhr and jam/test.jdt.
  EXPECT_TRUE(FileExists(s.host, netmail.path + "2.msg")) << netmail.path;  // 1.msg is the tosser's mark
  EXPECT_TRUE(FileExists(s.host, echo.path + ".jhr")) << echo.path;
  EXPECT_TRUE(FileExists(s.host, echo.path + ".jdt")) << echo.path;
}

}  // namespace
