// A JAM base of any bytes (.jhr, .jdx, .jdt) opened, walked forward and back, every message read,
// then marked read and written into. Damage must be reported, never read out of bounds or loop,
// and nothing may be written into a base or a message that could not be read; a message written
// into a sound base reads back as written. Then the same base as a mail area of the program:
// entered, shown and walked by the reader, which must never end the program over it nor write
// into a base it cannot read.
//
// Input: the three files, separated by "\n@@\n"; parts the input lacks are missing files.
#include <algorithm>

#include "fuzz_support.h"
#include "msgbase/jam_base.h"
#include "msgbase/message_area.h"
#include "reader/display.h"

namespace {

constexpr std::string_view kSeparator = "\n@@\n";
constexpr const char* kParts[] = {"base.jhr", "base.jdx", "base.jdt"};
constexpr int kMostSteps = 200;

FUZZ_UNTRACED std::string Files() {
  std::string all;
  for (const char* name : {"base.jhr", "base.jdx", "base.jdt", "base.jlr"}) all += fuzz::ReadFile(name) + '\0';
  return all;
}

// Every shown message in order: Next moves up, Previous comes back, a read gives the message or
// says why it is damaged.
// The lists read a message without its text: the rest, and the result, are the whole read's.
FUZZ_UNTRACED void CheckHeaderRead(const JamBase& base, uint32_t number, JamResult whole, const DecodedMessage& m) {
  DecodedMessage header;
  const JamResult result = ReadJamMessageHeader(base, number, header);
  header.text = m.text;
  fuzz::Check(result == whole && header.fromName == m.fromName && header.toName == m.toName &&
                  header.subject == m.subject && header.dateWritten == m.dateWritten && header.replyTo == m.replyTo &&
                  header.reply1st == m.reply1st && header.controlLines == m.controlLines && header.damaged == m.damaged,
              "the read without the text differs from the whole read");
}

void Walk(const JamBase& base) {
  const std::vector<uint32_t> indexed = JamIndexedNumbers(base);
  uint32_t number = JamLowMessage(base);
  for (int step = 0; number != 0 && step < kMostSteps; ++step) {
    fuzz::Check(JamMessageExists(base, number), "a number the walk gave does not exist");
    fuzz::Check(std::binary_search(indexed.begin(), indexed.end(), number), "a shown number the index listing lacks");
    DecodedMessage m;
    const JamResult result = ReadJamMessage(base, number, m);
    fuzz::Check(result == JamResult::Ok || result == JamResult::Damaged, "an existing message reads as none");
    fuzz::Check((result == JamResult::Damaged) == m.damaged && (!m.damaged || !m.damage.empty()),
                "a damaged message without its reason");
    CheckHeaderRead(base, number, result, m);
    for (const ControlLine& line : m.controlLines) (void)ControlLineText(line);
    const uint32_t next = JamNextMessage(base, number);
    fuzz::Check(next == 0 || next > number, "Next did not move up");
    if (next != 0) fuzz::Check(JamPreviousMessage(base, next) == number, "Previous skipped a message");
    number = next;
  }
  const uint32_t high = JamHighMessage(base);
  fuzz::Check(high == 0 || JamNextMessage(base, high) == 0, "a message above the highest");
}

void Update(JamBase& base) {
  const std::string before = Files();
  const uint32_t low = JamLowMessage(base);
  DecodedMessage shown;
  const bool readable = low != 0 && ReadJamMessage(base, low, shown) == JamResult::Ok;
  const JamResult marked = MarkJamMessageRead(base, low, "Tom Gardner");
  if (!readable) {
    fuzz::Check(marked != JamResult::Ok, "a damaged or missing message was marked read");
    fuzz::Check(Files() == before, "marking a message that cannot be read changed the base");
  }

  DecodedMessage m;
  m.fromName = "Tom Gardner";
  m.toName = "All";
  m.subject = "Fuzz";
  m.origin = FidoAddress{2, 2426, 100, 7};
  m.replyTo = low;
  m.text = "\x01MSGID: 2:2426/100.7 1\r\nHello\r\n";
  const bool sound = !base.damaged;
  const std::string beforeWrite = Files();
  uint32_t number = 0;
  const JamResult written = WriteJamMessage(base, m, JamMessageKind::Echomail, false, &number);
  if (!sound) {
    fuzz::Check(written == JamResult::Damaged, "a damaged base was written into");
    fuzz::Check(Files() == beforeWrite, "writing into a damaged base changed it");
    return;
  }
  if (written != JamResult::Ok) return;  // a base too large for another number
  DecodedMessage back;
  fuzz::Check(ReadJamMessage(base, number, back) == JamResult::Ok, "the new message does not read back");
  fuzz::Check(back.fromName == m.fromName && back.toName == m.toName && back.subject == m.subject &&
                  back.text == "Hello\r" && back.controlLines.size() == 1,
              "the new message reads back changed");
}

// The reader's view: every screen it draws is a message, a damaged one, the trouble line or the
// empty area's notice.
void ReadAsArea(const std::vector<std::string_view>& parts) {
  fuzz::Program program;
  for (size_t i = 0; i < parts.size(); ++i) fuzz::WriteFile(kParts[i], parts[i]);
  JamBase probe;
  const bool damaged = OpenJamBase(fuzz::WorkDirectory::Path() + "/base", probe) == JamResult::Damaged;
  probe = JamBase{};
  const std::string before = Files();
  const fuzz::Ending ending = program.Run([&](State& s) {
    s.config.settings.UserName = "Tom Gardner";
    s.config.AreaTable[1] = AreaEntry{"Jam area", fuzz::WorkDirectory::Path() + "/base", AreaFormat::Jam};
    s.config.AreaCount = 1;
    SelectArea(s, 1);
    s.msgbase.jam.lockWaitMs = 0;
    EnterArea(s);
    for (int step = 0; step < 8; ++step) {
      ShowCurrent(s);
      const std::string top = program.Row(1);
      fuzz::Check(top.starts_with("Message #") || top.starts_with("Trouble with #") || top.starts_with("NO MESSAGES in"),
                  "the reader drew something else than a message");
      NextMessage(s);
    }
    s.msgbase.jam = JamBase{};  // the area left: its files closed
  });
  fuzz::Check(ending == fuzz::Ending::Returned, "reading a JAM area ended the program");
  if (damaged) fuzz::Check(Files() == before, "the reader wrote into a base it cannot read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> parts = fuzz::Split(input, kSeparator, 3);
  fuzz::WorkDirectory::Clear();
  for (size_t i = 0; i < parts.size(); ++i) fuzz::WriteFile(kParts[i], parts[i]);
  const fuzz::DescriptorSet open = fuzz::OpenDescriptors();
  {
    JamBase base;
    base.lockWaitMs = 0;
    OpenJamBase(fuzz::WorkDirectory::Path() + "/base", base);
    Walk(base);
    Update(base);
  }
  fuzz::Check(fuzz::OpenDescriptors() == open, "a file was left open");
  ReadAsArea(parts);
  return 0;
}
