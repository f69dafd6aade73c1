// A message file from a stranger, read and shown the way the reader shows it: entering the area,
// the header, every text page forward and back, and the See toggle.
//
// Input: one options byte (bit 0 show kludges, bit 1 an echo area, bit 2 a lower-case file name,
// bit 3 message number 32767, bit 4 nodelist lookups on the demo nodelist, bit 5 4D addressing,
// which also reads the zones, MSGID and origin line and prepares a quoting reply), one byte of right
// margin (signed), then the message file.
#include <algorithm>
#include <cstring>

#include "compose/message_text.h"
#include "fuzz_support.h"
#include "msgbase/message_area.h"
#include "msgbase/message_summaries.h"
#include "msgbase/control_lines.h"
#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "nodelist/keyed_index.h"
#include "nodelist/lookup.h"
#include "nodelist_compiler.h"
#include "reader/display.h"

namespace {

constexpr int kTimesReadBytes = kHdrTimesRead;  // MarkRead may change these two header words
constexpr int kAttributeBytes = kHdrAttributes;

constexpr const char* kNodelistFiles[] = {"Nodelist.dat", "Nodelist.k1", "Nodelist.k2"};

// The demo nodelist, compiled once per process, so that headers show system names.
const std::vector<std::string>& DemoNodelist() {
  static const std::vector<std::string> files = [] {
    CompileOptions options;
    options.nodelistFile = KORVANE_SOURCE_DIR "/demo/NODELIST.TXT";
    options.pointsFile = KORVANE_SOURCE_DIR "/demo/POINTS.TXT";
    options.outputDirectory = fuzz::WorkDirectory::Path();
    CompileResult result;
    if (!CompileNodelist(options, result)) fuzz::Fail("cannot compile the demo nodelist: " + result.error);
    std::vector<std::string> bytes;
    for (const char* name : kNodelistFiles) bytes.push_back(fuzz::ReadFile(name));
    return bytes;
  }();
  return files;
}

void WriteDemoNodelist() {
  for (size_t i = 0; i < std::size(kNodelistFiles); ++i) fuzz::WriteFile(kNodelistFiles[i], DemoNodelist()[i]);
}

void OpenDemoNodelist(State& s) {
  s.config.settings.NodelistEnabled = true;
  OpenNodelistFiles(s);
}

void CloseNodelist(State& s) {
  CloseKeyIndex(s, s.nodelist.NameIndex);
  CloseKeyIndex(s, s.nodelist.NumberIndex);
  CloseKeyedData(s, s.nodelist.NodelistData);
}

FUZZ_UNTRACED std::string Padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// The header block keeps its rows whatever its fields hold: every row starts with its label,
// and nothing runs into the row below or into the text window.
FUZZ_UNTRACED void CheckHeaderRows(const fuzz::Program& program, const State& s) {
  const ShownMessage& message = s.msgbase.current;
  const MessageFields& fields = s.msgbase.fields;
  fuzz::Check(program.Row(1).starts_with("Message #" + std::to_string(s.msgbase.area.CurrentMessage) + ", "),
              "row 1 does not start with the message number");
  fuzz::Check(program.Row(2) == Padded("Date: " + message.dateText),
              "the date row holds more than the date");
  fuzz::Check(program.Row(3).starts_with("From: " + fields.FromName), "the sender row is out of place");
  fuzz::Check(program.Row(4).starts_with("To  : " + fields.ToName), "the addressee row is out of place");
  const std::string label = SubjectHoldsFiles(message.attributes) ? "File: " : "Subj: ";
  fuzz::Check(program.Row(5) == Padded(label + fields.Subject), "the subject row holds more than the subject");
  // Only a blank cell reads back as a blank, so the rows below are compared cell by cell.
  for (int row = s.layout.textFirstRow; row <= s.layout.rows; ++row)
    for (const Cell& cell : program.host.screen.cell[row - 1])
      fuzz::Check(cell.ch == U' ', "the header drew below row 6");
}

FUZZ_UNTRACED void CheckFields(const State& s) {
  const MessageFields& fields = s.msgbase.fields;
  fuzz::Check(fields.FromName.size() <= 36 && fields.ToName.size() <= 36, "a name longer than its field");
  fuzz::Check(fields.Subject.size() <= 72, "a subject longer than its field");
  fuzz::Check(!s.msgbase.MessageText.empty() && s.msgbase.MessageText.back() == 0, "the text buffer lost its closing NUL");
}

// Pages 2, 3, ... until the text ends; returns the last page shown.
int PageForward(fuzz::Program& program, State& s) {
  int last = 1;
  constexpr int kPagesTried = 26;
  for (int wanted = 2; wanted <= kPagesTried; ++wanted) {
    const fuzz::BottomCells bottom = fuzz::BottomRows(program.host);
    const int start = fuzz::PageStartOf(s, wanted);
    int page = wanted;
    ShowTextPage(s, page);
    fuzz::Check(page == wanted || page == wanted - 1, "the page number left its range");
    fuzz::Check(fuzz::BottomRows(program.host) == bottom, "the text page drew into rows 23 to 25");
    if (page == wanted)
      fuzz::Check(s.reader.PageStart[page + 1] > start, "a page that does not move the text on");
    if (page < wanted) return page;
    last = page;
  }
  return last;
}

void PageBack(fuzz::Program& program, State& s, int from) {
  for (int wanted = from - 1; wanted >= 0; --wanted) {
    const fuzz::BottomCells bottom = fuzz::BottomRows(program.host);
    int page = wanted;
    ShowTextPage(s, page);
    fuzz::Check(page == std::max(wanted, 1), "paging back did not reach the page asked for");
    fuzz::Check(fuzz::BottomRows(program.host) == bottom, "the text page drew into rows 23 to 25");
  }
}

// Showing a message only counts the showing: nothing but the times-read and attribute words of
// the header may change in its file.
FUZZ_UNTRACED void CheckFileKept(std::string_view original, const std::string& now) {
  fuzz::Check(now.size() == original.size(), "showing the message changed its file's size");
  for (size_t i = 0; i < now.size(); ++i) {
    const bool counted = (i >= kTimesReadBytes && i < kTimesReadBytes + 2u) ||
                         (i >= kAttributeBytes && i < kAttributeBytes + 2u);
    if (!counted && now[i] != original[i])
      fuzz::Fail("showing the message changed byte " + std::to_string(i) + " of its file");
  }
}

// The lists' summary, read from the header and the leading control lines only, agrees with the
// whole message read: its header fields, and MSGID and REPLY when every control line leads.
FUZZ_UNTRACED void CheckSummary(State& s, std::string_view file) {
  std::vector<MessageSummary>& listed = ListedMessages(s);
  ReadSummaries(s, 0, listed.size());
  fuzz::Check(listed.size() == (file.size() >= kHeaderSize ? 1u : 0u), "the list lost or invented a message");
  if (listed.empty()) return;
  const MessageSummary& summary = listed.front();
  DecodedMessage whole;
  DecodeStoredMessage(file, whole);
  fuzz::Check(summary.fromName == whole.fromName && summary.toName == whole.toName && summary.subject == whole.subject &&
                  summary.dateWritten == whole.dateWritten,
              "the summary's header fields differ from the message's");
  std::string text = whole.text;
  const std::vector<ControlLine> lines = TakeControlLines(text);
  // Where the run of ^A lines at the start of the text ends, its lines split as the reader splits them.
  const std::string& all = whole.text;
  size_t firstPlain = 0;
  while (firstPlain < all.size() && all[firstPlain] == '\x01') {
    const size_t end = all.find_first_of(std::string("\r\n\x8D", 3), firstPlain);
    if (end == std::string::npos) {
      firstPlain = all.size();
      break;
    }
    firstPlain = end + 1;
    if (all[end] != '\n' && firstPlain < all.size() && all[firstPlain] == '\n') ++firstPlain;
  }
  if (all.find('\x01', firstPlain) != std::string::npos) return;  // a control line after the text began
  auto first = [&](uint16_t id) {
    for (const ControlLine& line : lines)
      if (line.id == id) return line.data;
    return std::string();
  };
  fuzz::Check(summary.msgId == first(kCtlMsgId) && summary.replyId == first(kCtlReplyId),
              "the summary's MSGID or REPLY differs from the message's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MessageInput input;
  if (!fuzz::SplitMessageInput(data, size, input)) return 0;
  const uint8_t options = input.options;
  const std::string_view file = input.file;
  const int number = (options & 8) ? 32767 : 1;
  const std::string name = std::to_string(number) + ((options & 4) ? ".msg" : ".MSG");

  fuzz::Program program;
  fuzz::WriteFile(name, file);
  // LASTREAD just below the message: entering the area then probes no message numbers below it
  // (hundreds for 32767), work that no input changes.
  const char lastRead[2] = {static_cast<char>((number - 1) & 0xFF), static_cast<char>((number - 1) >> 8)};
  fuzz::WriteFile("LASTREAD", std::string_view(lastRead, 2));
  if (options & 16) WriteDemoNodelist();
  program.Run([&](State& s) {
    s.config.settings.UserName = "Tom Gardner";
    fuzz::ReadingSetup(s, input, "Fido technical talk");
    if (options & 16) OpenDemoNodelist(s);
    if (options & 32) {
      s.config.settings.pointAddressGiven = true;
      s.config.settings.pointZone = 2;
      s.config.settings.pointNumber = 7;
    }

    EnterArea(s);
    // A 1.MSG that is a tosser's high-water mark is no message: the area is empty then.
    if (number == 1 && ReadHighWaterMark(s, nullptr)) {
      fuzz::Check(s.msgbase.area.MessageCount == 0, "a high-water mark counted as a message");
      CloseNodelist(s);
      return;
    }
    fuzz::Check(s.msgbase.area.CurrentMessage == number, "entering the area missed the only message");
    CheckSummary(s, file);
    ShowCurrent(s);
    CheckFields(s);
    ShowHeader(s);
    CheckHeaderRows(program, s);
    const int last = PageForward(program, s);
    PageBack(program, s, last);

    s.reader.ShowKludges = !s.reader.ShowKludges;  // the See command
    ShowCurrent(s);
    CheckFields(s);
    PageForward(program, s);
    if (options & 32) {
      AddressReply(s);
      DropControlLines(s);  // the text a quoting reply quotes
      CheckFields(s);
      fuzz::Check(s.compose.replyMsgId.size() <= 255, "a REPLY value longer than a kludge line");
    }
    CloseNodelist(s);
  });
  CheckFileKept(file, fuzz::ReadFile(name));
  return 0;
}
