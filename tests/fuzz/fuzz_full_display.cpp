// A message file from a stranger shown by the full display: the header and every page forward
// and back. Every cell holds one narrow character and no control character, the pages move on,
// and nothing is drawn below the text window.
//
// Input: one options byte (bit 0 show kludges, bit 1 an echo area, bits 2..5 the local charset
// mod 14), one byte of right margin (signed), then the message file.
#include <cstring>

#include "console/console.h"
#include "fuzz_charsets.h"
#include "fuzz_support.h"
#include "msgbase/message_area.h"
#include "reader/display.h"
#include "util/charset.h"

namespace {

void CheckCells(const Host& host) {
  for (int row = 0; row < host.screen.cell.rows; ++row)
    for (const Cell& cell : host.screen.cell[row]) {
      const char32_t ch = cell.ch;
      fuzz::Check(ch == 0 || (ch >= 0x20 && (ch < 0x7F || ch > 0x9F)), "a control character in a cell");
      fuzz::Check(!IsWide(ch), "a wide character in a cell");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MessageInput input;
  if (!fuzz::SplitMessageInput(data, size, input)) return 0;

  fuzz::Program program;
  fuzz::WriteFile("1.MSG", input.file);
  program.Run([&](State& s) {
    s.charsets = fuzz::BuiltCharsetTables();
    s.config.settings.fullDisplay = true;
    s.config.settings.localCharset = static_cast<CharsetId>((input.options >> 2) % kEightBitCharsets);
    ConsoleSetCharset(s, s.config.settings.localCharset);  // as start-up leaves it
    fuzz::ReadingSetup(s, input, "Havelland local chat");
    EnterArea(s);
    ShowCurrent(s);
    CheckCells(program.host);
    fuzz::Check(s.console.charset == s.config.settings.localCharset, "the header left the message's charset on");
    int last = 1;
    constexpr int kPagesTried = 24;
    for (int wanted = 2; wanted <= kPagesTried; ++wanted) {
      const fuzz::BottomCells bottom = fuzz::BottomRows(program.host);
      const int start = fuzz::PageStartOf(s, wanted);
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
