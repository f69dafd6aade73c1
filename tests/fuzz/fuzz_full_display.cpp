// A message file from a stranger shown by the full display: the header and every page forward
// and back. Every cell holds one narrow character and no control character, the pages move on,
// and nothing is drawn below the text window.
//
// Input: one options byte (bit 0 show kludges, bit 1 an echo area, bits 2..5 the local charset
// mod 14), one byte of right margin (signed), then the message file.
#include <cstring>

#include "fuzz_charsets.h"
#include "fuzz_support.h"
#include "msgbase/area_directory.h"
#include "reader/display.h"
#include "util/charset.h"

namespace {

// IsWide's answer for the characters of the basic plane, remembered once asked (0 not asked
// yet, 1 narrow, 2 wide): the check asks for every cell of every page, and the program's
// function, traced, cost more than drawing the page did.
FUZZ_UNTRACED void CheckCells(const Host& host) {
  static uint8_t known[0x10000] = {};
  for (int row = 0; row < host.screen.cell.rows; ++row)
    for (const Cell& cell : host.screen.cell[row]) {
      const char32_t ch = cell.ch;
      fuzz::Check(ch == 0 || (ch >= 0x20 && (ch < 0x7F || ch > 0x9F)), "a control character in a cell");
      bool wide;
      if (ch < std::size(known)) {
        if (known[ch] == 0) known[ch] = IsWide(ch) ? 2 : 1;
        wide = known[ch] == 2;
      } else {
        wide = IsWide(ch);
      }
      fuzz::Check(!wide, "a wide character in a cell");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MessageInput input;
  if (!fuzz::SplitMessageInput(data, size, input)) return 0;

  const std::string_view rewritten[] = {"1.MSG", "LASTREAD"};
  fuzz::Program program(rewritten);
  fuzz::WriteFile("1.MSG", input.file);
  // LASTREAD at the message, so that showing it neither makes nor replaces one: no input changes that.
  fuzz::WriteFile("LASTREAD", std::string_view("\1\0", 2));
  program.Run([&](State& s) {
    s.charsets = fuzz::BuiltCharsetTables();
    s.config.settings.fullDisplay = true;
    s.config.settings.localCharset = static_cast<CharsetId>((input.options >> 2) % kEightBitCharsets);
    fuzz::ReadingSetup(s, input, "Havelland local chat");
    EnterArea(s);
    ShowCurrent(s);
    CheckCells(program.host);
    fuzz::Check(s.console.charset == s.config.settings.localCharset, "the header left the message's charset on");
    int last = 1;
    for (int wanted = 2; wanted <= kLastTextPage; ++wanted) {
      const fuzz::BottomCells bottom = fuzz::BottomRows(program.host);
      const int start = s.reader.PageStart[wanted];
      int page = wanted;
      ShowTextPage(s, page);
      CheckCells(program.host);
      fuzz::Check(fuzz::BottomRows(program.host) == bottom, "the text page drew below row 22");
      if (page < wanted) break;
      fuzz::Check(s.reader.PageStart[page + 1] > start, "a page that does not move the text on");
      last = page;
    }
    for (int page = last; page >= 1; --page) {
      int shown = page;
      ShowTextPage(s, shown);
      fuzz::Check(shown == page, "paging back did not reach the page asked for");
    }
  });
  return 0;
}
