/*
 * Turns a request for help or for the version into a finished text, and gives nothing for any
 * other command line. CommandLineAnswer neither prints nor exits, which leaves both to its caller.
 * The help is one fixed literal; the version line is put together around kVersionNumber.
 */
#include "app/command_line.h"

#include <cstring>

#include "util/version.h"

namespace {

// The adjacent literals join into one string, so each line carries its own newline, the last one
// included. The margin 78, the 255 characters, the file names and the exit codes are plain text
// here: when one of them changes in the program, this text must be changed by hand.
constexpr const char* kUsage =
    "Usage: korvane [CONFIGURATION-FILE]\n"
    "       korvane --help | --version\n"
    "\n"
    "A full-screen mail reader and message editor for a FidoNet point. It reads and\n"
    "writes the *.MSG directories of its mail areas, which a tosser fills, exports.\n"
    "Run it in the directory that holds its files.\n"
    "\n"
    "Configuration keywords (KORVANE.CFG, or the file named on the command line):\n"
    "  POINT USERNAME name     your name; the keyword must be in capitals\n"
    "  DIRECTORY MAIL dir/     the net mail area (area 0), ending with '/'\n"
    "  POINT NET n             the point's own net (its fake net) ...\n"
    "  POINT NODE n            ... and node number\n"
    "  BOSS NET n              the boss node's net, for addresses typed without one\n"
    "  BOSS NODE n             the boss node's number\n"
    "  EXPERT ON               leave out the menu line of the command bar\n"
    "  EXTERNAL NODESEARCH ON  look addressees up in the nodelist\n"
    "  EDITOR RIGHTMARGIN n    the editor's right margin (78)\n"
    "  POINT ADDRESS z:net/node.point\n"
    "                          4D addressing; also sets POINT and BOSS NET and NODE\n"
    "  ORIGIN text             the text of the echomail origin line (4D addressing)\n"
    "  CHARSET name            show each message in its own charset, type in name\n"
    "  WRITE CHARSET name      store new messages in name (UTF-8 too)\n"
    "A line starting with ';' is a comment.\n"
    "\n"
    "Files in the current directory:\n"
    "  KORVANE.CFG             the configuration\n"
    "  KORVANE.ARE             the other areas, one a line: directory, blank, name\n"
    "  KORVAERR.MSG            the editor's error texts\n"
    "  KORVAED.TLT             the title screen (off when a KORVANE.EXE is here)\n"
    "  Nodelist.dat, Nodelist.k1, Nodelist.k2\n"
    "                          the nodelist, compiled by korvane-nodelist\n"
    "  Carbons                 the carbon-copy list the editor's ^K A writes\n"
    "  KORVANE.SER             the last MSGID serial (4D), beside the configuration\n"
    "Each area directory holds its N.MSG messages and a LASTREAD file.\n"
    "\n"
    "In the reader, ? shows the keys. Exit codes: 0 after Quit, 1 after an I/O error\n"
    "report, 3 when the configuration file cannot be read, a directory is longer\n"
    "than 255 characters, POINT ADDRESS is malformed or a charset is unknown. More in\n"
    "korvane(1).\n";

}  // namespace

// Only the first argument is looked at: "korvane my.cfg --help" gives no answer.
std::optional<std::string> CommandLineAnswer(int argc, char** argv) {
  // Without arguments argv[1] is a null pointer, which strcmp must not be given.
  if (argc < 2) return std::nullopt;
  const char* word = argv[1];
  // The whole word must match, case included, so "--Help" ends at the last return just as a file
  // name does.
  if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) return std::string(kUsage);
  // Beginning with a std::string makes each + join text; two plain C strings cannot be added.
  if (std::strcmp(word, "--version") == 0) return std::string("korvane ") + kVersionNumber + "\n";
  return std::nullopt;
}
