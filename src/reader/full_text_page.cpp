#include "reader/full_text_page.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/cp437.h"
#include "reader/display.h"
#include "util/charset.h"
#include "util/text.h"

namespace {

constexpr int kTabWidth = 8;

// Walks the text from a page start as the classic pager does. Always: row and col are where the
// next character goes (within the text window while drawing), and word holds the characters read since the last
// blank or control byte, wordAt[i] the text position of word[i].
struct FullPager {
  State& state;
  const uint8_t* text;
  int size;  // of the text buffer, its NUL included
  int page;
  CharsetId charset;
  bool softReturns;  // 141 is the soft return (CP437 only)
  bool lineFeedsBreak;  // a text without carriage returns breaks its lines at the line feeds
  int width;    // the widest row a word fills
  int columns;  // the screen's
  int row, col = 0;
  std::vector<char32_t> word;
  std::vector<int> wordAt;  // text position of each character of word

  uint8_t At(int p) const { return p >= 1 && p <= size ? text[p - 1] : 0; }

  bool IsLineEnd(uint8_t c) const { return c == '\r' || (lineFeedsBreak && c == '\n'); }

  void Put(const char32_t* characters, size_t count) {
    if (col >= columns || count == 0) return;
    ConsoleGotoXY(state, col + 1, row);
    ConsoleWriteCharacters(state, characters, std::min<size_t>(count, static_cast<size_t>(columns - col)));
  }

  // To the next row; false when the page is full, and the next page then begins after resumeAt.
  bool NextRow(int resumeAt) {
    ++row;
    col = 0;
    if (row <= state.layout.textLastRow) return true;
    state.reader.PageStart[page + 1] = resumeAt;
    return false;
  }

  // A word that does not fit goes to the next row; one wider than a row is broken across rows.
  bool FlushWord() {
    if (word.empty()) return true;
    size_t done = 0;
    if (static_cast<int>(word.size()) + col > width && col > 0 && !NextRow(wordAt[0] - 1)) return false;
    while (static_cast<int>(word.size() - done) > width - col) {
      Put(word.data() + done, static_cast<size_t>(width - col));
      done += static_cast<size_t>(width - col);
      if (!NextRow(wordAt[done] - 1)) return false;
    }
    Put(word.data() + done, word.size() - done);
    col += static_cast<int>(word.size() - done);
    word.clear();
    wordAt.clear();
    return true;
  }

  // A hidden control line takes no row: p moves to its line end, past a CR's LF.
  int SkipControlLine(int p) const {
    while (!IsLineEnd(At(p)) && At(p) != 0) ++p;
    if (At(p) == 0) return p - 1;  // the NUL is read next
    if (At(p) == '\r' && At(p + 1) == '\n') ++p;
    return p;
  }

  bool IsWordByte(uint8_t c) const { return c >= 33 && !(softReturns && c == kSoftReturn); }

  void Draw(int p) {
    const CharsetTables& tables = state.charsets;
    // A byte that stands for one character is looked up here; only UTF-8 sequences are decoded.
    const char32_t* glyphs = CharsetGlyphs(tables, charset == CharsetId::Utf8 ? CharsetId::Cp437 : charset);
    word.reserve(static_cast<size_t>(columns));
    wordAt.reserve(static_cast<size_t>(columns));
    while (row <= state.layout.textLastRow) {
      const uint8_t c = At(p + 1);
      if (IsWordByte(c)) {
        wordAt.push_back(p + 1);
        if (c < 0x80 || charset != CharsetId::Utf8) {
          word.push_back(glyphs[c]);
          ++p;
          continue;
        }
        size_t at = static_cast<size_t>(p);
        word.push_back(NextCharacter(tables, charset, text, static_cast<size_t>(size), at));
        p = static_cast<int>(at);
        continue;
      }
      if (!FlushWord()) return;
      ++p;
      if (c == 0) {
        state.reader.PageStart[page + 1] = p;
        return;
      }
      if (c == kKludgeMark && state.reader.ShowKludges) {
        const char32_t glyph = Cp437Glyph(kKludgeMark);
        Put(&glyph, 1);
        ++col;
      } else if (c == kKludgeMark) {
        p = SkipControlLine(p);
      } else if (IsLineEnd(c) && !(c == '\n' && softReturns && At(p - 1) == kSoftReturn)) {
        NextRow(p);
      } else if (c == '\t') {
        col = std::min(columns, (col / kTabWidth + 1) * kTabWidth);
      } else if (c == ' ') {
        const char32_t blank = U' ';
        Put(&blank, 1);
        ++col;
      }
      // Other control bytes, soft returns and line feeds that end no line show nothing.
    }
  }
};

}  // namespace

void DrawFullTextPage(State& state, int page, int p) {
  const uint8_t* text = state.msgbase.MessageText.data();
  const size_t length = std::strlen(reinterpret_cast<const char*>(text));
  const CharsetId charset = MessageCharset(state);
  FullPager pager{state,
                  text,
                  static_cast<int>(state.msgbase.MessageText.size()),
                  page,
                  charset,
                  HasSoftReturn(charset),
                  std::memchr(text, '\r', length) == nullptr,
                  std::clamp<int>(ReaderWrapColumn(state), 1, state.layout.columns),
                  state.layout.columns,
                  state.layout.textFirstRow,
                  0,
                  {},
                  {}};
  pager.Draw(p);
}
