// The renderer against a small fake terminal: whatever grids it is given, one after another, the
// terminal that interprets its bytes ends up showing the last grid, glyph by glyph and in the
// colours (or, without colour, the bold and reverse) that each cell's attribute stands for.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/renderer.h"
#include "platform/terminfo.h"

namespace {

// --- the fake terminal ----------------------------------------------------------------------------

struct FakeCell {
  char32_t ch = ' ';
  int foreground = -1, background = -1;  // -1: the terminal's default
  bool bold = false, reverse = false;
};

// An ANSI terminal of a fixed size, as the entries below describe one: CSI cursor moves, erases,
// insert and delete character, SGR colours (8, 16 and 256-colour forms), auto margins with or
// without the delayed wrap, erasing in the current background where the entry says bce.
struct FakeTerminal {
  int rows, columns;
  bool autoMargin, eatNewline, eraseColour;
  std::vector<FakeCell> cells;
  int row = 0, column = 0;
  bool wrapPending = false;
  FakeCell pen;  // the rendition of what is written next (ch unused)
  bool cursorVisible = true;
  std::string utf8;  // a character's bytes so far

  FakeTerminal(int rowCount, int columnCount, const TerminalCapabilities& caps)
      : rows(rowCount),
        columns(columnCount),
        autoMargin(caps.autoMargin),
        eatNewline(caps.eatNewline),
        eraseColour(caps.eraseColour),
        cells(static_cast<size_t>(rowCount) * columnCount) {
    for (FakeCell& cell : cells) cell.ch = U'~';  // whatever the terminal showed before
  }

  FakeCell& At(int r, int c) { return cells[static_cast<size_t>(r) * columns + c]; }

  FakeCell Blank() const {
    FakeCell blank;
    if (eraseColour) blank.background = pen.background;
    return blank;
  }

  void LineFeed() {
    if (row + 1 < rows) {
      ++row;
      return;
    }
    cells.erase(cells.begin(), cells.begin() + columns);
    cells.insert(cells.end(), static_cast<size_t>(columns), Blank());
  }

  void Put(char32_t ch) {
    if (wrapPending) {
      wrapPending = false;
      column = 0;
      LineFeed();
    }
    FakeCell cell = pen;
    cell.ch = ch;
    At(row, column) = cell;
    if (column + 1 < columns) {
      ++column;
    } else if (autoMargin && eatNewline) {
      wrapPending = true;
    } else if (autoMargin) {
      column = 0;
      LineFeed();
    }
  }

  void MoveTo(int r, int c) {
    row = std::clamp(r, 0, rows - 1);
    column = std::clamp(c, 0, columns - 1);
    wrapPending = false;
  }

  void Sgr(const std::vector<int>& params) {
    for (size_t i = 0; i < params.size(); ++i) {
      const int p = params[i];
      if (p == 0) pen = FakeCell{};
      else if (p == 1) pen.bold = true;
      else if (p == 22) pen.bold = false;
      else if (p == 7) pen.reverse = true;
      else if (p == 27) pen.reverse = false;
      else if (p >= 30 && p <= 37) pen.foreground = p - 30;
      else if (p == 39) pen.foreground = -1;
      else if (p >= 40 && p <= 47) pen.background = p - 40;
      else if (p == 49) pen.background = -1;
      else if (p >= 90 && p <= 97) pen.foreground = p - 90 + 8;
      else if (p >= 100 && p <= 107) pen.background = p - 100 + 8;
      else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
        (p == 38 ? pen.foreground : pen.background) = params[i + 2];
        i += 2;
      } else if (p != 10) {
        ADD_FAILURE() << "SGR " << p << " not understood";
      }
    }
  }

  void Csi(bool isPrivate, const std::vector<int>& params, char final) {
    auto param = [&](size_t i, int otherwise) { return i < params.size() && params[i] > 0 ? params[i] : otherwise; };
    const int n = param(0, 1);
    if (isPrivate) {
      for (int p : params)
        if (p == 25) cursorVisible = final == 'h';
      return;
    }
    switch (final) {
      case 'H': case 'f': MoveTo(param(0, 1) - 1, param(1, 1) - 1); break;
      case 'G': MoveTo(row, n - 1); break;
      case 'd': MoveTo(n - 1, column); break;
      case 'C': MoveTo(row, column + n); break;
      case 'D': MoveTo(row, column - n); break;
      case 'A': MoveTo(row - n, column); break;
      case 'B': MoveTo(row + n, column); break;
      case '@':
        for (int c = columns - 1; c >= column; --c) At(row, c) = c - n >= column ? At(row, c - n) : Blank();
        wrapPending = false;
        break;
      case 'P':
        for (int c = column; c < columns; ++c) At(row, c) = c + n < columns ? At(row, c + n) : Blank();
        wrapPending = false;
        break;
      case 'K':
        for (int c = column; c < columns; ++c) At(row, c) = Blank();
        wrapPending = false;
        break;
      case 'X':
        for (int c = column; c < std::min(columns, column + n); ++c) At(row, c) = Blank();
        wrapPending = false;
        break;
      case 'J': {
        const int from = params.empty() || params[0] == 0 ? row * columns + column : 0;
        for (size_t i = static_cast<size_t>(from); i < cells.size(); ++i) cells[i] = Blank();
        break;
      }
      case 'm': Sgr(params.empty() ? std::vector<int>{0} : params); break;
      case 'h': case 'l': case 't': break;  // modes and window operations: no cells change
      default: ADD_FAILURE() << "CSI " << final << " not understood";
    }
  }

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (!utf8.empty() || b >= 0x80) {
        utf8 += static_cast<char>(b);
        const Utf8Step step = StepUtf8(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
        if (step.status == Utf8Step::NeedMore) continue;
        EXPECT_EQ(step.status, Utf8Step::Done) << "bad UTF-8 sent";
        Put(step.codePoint);
        utf8.clear();
        continue;
      }
      if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i += 2;
        const bool isPrivate = i < bytes.size() && bytes[i] == '?';
        if (isPrivate) ++i;
        std::vector<int> params;
        int value = -1;
        for (; i < bytes.size(); ++i) {
          const char c = bytes[i];
          if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
          } else if (c == ';') {
            params.push_back(value < 0 ? 0 : value);
            value = -1;
          } else {
            if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 0 : value);
            Csi(isPrivate, params, c);
            break;
          }
        }
      } else if (b == 0x1B && i + 2 < bytes.size() && (bytes[i + 1] == '(' || bytes[i + 1] == ')')) {
        i += 2;  // a character set chosen: ASCII
      } else if (b == 0x1B) {
        ADD_FAILURE() << "ESC " << bytes[i + 1] << " not understood";
        ++i;
      } else if (b == '\r') {
        MoveTo(row, 0);
      } else if (b == '\n') {
        wrapPending = false;
        LineFeed();
      } else if (b == '\b') {
        MoveTo(row, column - 1);
      } else if (b == 0x0F || b == 0x0E || b == 0x07) {
        // shift in/out, bell: nothing shown
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "control byte " << int(b) << " sent";
      } else {
        Put(b);
      }
    }
  }
};

// --- what a cell should look like ---------------------------------------------------------------

// The rendition a PC attribute stands for on a terminal of these colours (the blink bit shows
// nothing): ANSI colour order, bright foregrounds as colours 8..15 or, with eight colours, bold;
// without colour, bold for a bright foreground and reverse for any background.
FakeCell Expected(Cell cell, ColourMode colours) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  FakeCell expected;
  expected.ch = cell.ch == 0 ? U' ' : cell.ch;
  const int foreground = cell.attr & 0x0F, background = (cell.attr >> 4) & 0x07;
  if (colours == ColourMode::Mono) {
    expected.bold = foreground >= 8;
    expected.reverse = background != 0;
    return expected;
  }
  expected.background = kAnsi[background];
  expected.foreground = kAnsi[foreground & 7] + (colours == ColourMode::Sixteen ? (foreground & 8) : 0);
  expected.bold = colours == ColourMode::Eight && foreground >= 8;
  return expected;
}

bool IsBlank(char32_t ch) { return ch == U' ' || ch == 0x00A0; }

// The default colours and 0 (black) background look alike only where nothing else differs: the
// renderer may draw a plain blank in either. A blank shows its background and reverse only.
bool LooksAlike(const FakeCell& shown, const FakeCell& wanted) {
  auto background = [](int colour) { return colour < 0 ? 0 : colour; };
  auto foreground = [](int colour) { return colour < 0 ? 7 : colour; };
  if (shown.ch != wanted.ch) return false;
  if (background(shown.background) != background(wanted.background) || shown.reverse != wanted.reverse) return false;
  if (IsBlank(wanted.ch)) return true;
  return foreground(shown.foreground) == foreground(wanted.foreground) && shown.bold == wanted.bold;
}

std::string Describe(const FakeCell& cell) {
  std::string text;
  AppendUtf8(text, cell.ch);
  return "'" + text + "' fg " + std::to_string(cell.foreground) + " bg " + std::to_string(cell.background) +
         (cell.bold ? " bold" : "") + (cell.reverse ? " reverse" : "");
}

// The terminal equals the grid in every cell (all but the bottom right one where writing it
// would scroll a terminal that wraps at once), and shows the cursor where the grid has it.
::testing::AssertionResult ShowsGrid(FakeTerminal& terminal, const ScreenCells& grid, const TerminalCapabilities& caps) {
  const ColourMode colours = caps.colours;
  const bool canHide = !caps.civis.empty();
  const bool cornerUnwritable = terminal.autoMargin && !terminal.eatNewline;
  for (int r = 0; r < grid.cell.rows; ++r)
    for (int c = 0; c < grid.cell.columns; ++c) {
      if (cornerUnwritable && r == grid.cell.rows - 1 && c == grid.cell.columns - 1) continue;
      const FakeCell wanted = Expected(grid.cell[r][c], colours);
      const FakeCell& shown = terminal.At(r, c);
      if (!LooksAlike(shown, wanted))
        return ::testing::AssertionFailure() << "row " << r + 1 << " column " << c + 1 << ": shows "
                                             << Describe(shown) << ", wanted " << Describe(wanted);
    }
  if (canHide && grid.cursorVisible != terminal.cursorVisible) return ::testing::AssertionFailure() << "cursor visibility";
  if (grid.cursorVisible && (terminal.row != grid.cursorRow - 1 || terminal.column != grid.cursorColumn - 1))
    return ::testing::AssertionFailure() << "cursor at " << terminal.row + 1 << "," << terminal.column + 1
                                         << ", wanted " << grid.cursorRow << "," << grid.cursorColumn;
  return ::testing::AssertionSuccess();
}

// --- the grids ----------------------------------------------------------------------------------

// The attributes the program's screens use, a few others, and blink bits.
constexpr uint8_t kAttributes[] = {0x07, 0x0E, 0x0F, 0x70, 0x0B, 0x30, 0x1F, 0x4E, 0x00, 0x87, 0x2A};

struct GridMaker {
  std::mt19937 random;
  std::vector<char32_t> glyphs;  // the CP437 glyphs a UTF-8 locale shows one column wide

  explicit GridMaker(unsigned seed) : random(seed) {
    for (int byte = 0; byte < 256; ++byte) {
      const char32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
      if (glyph == 0 || wcwidth(static_cast<wchar_t>(glyph)) == 1) glyphs.push_back(glyph);
    }
  }
  int Below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
  uint8_t Attribute() { return kAttributes[Below(sizeof kAttributes)]; }
  char32_t Glyph() { return Below(3) == 0 ? U' ' : glyphs[static_cast<size_t>(Below(static_cast<int>(glyphs.size())))]; }

  // One change of the kinds screens make: cells, a row's tail shifted (typing, deleting), a run of
  // blanks recoloured (a block marked over empty rows), rows cleared, the cursor moved or hidden.
  void Change(ScreenCells& grid) {
    const int rows = grid.cell.rows, columns = grid.cell.columns;
    std::span<Cell> row = grid.cell[Below(rows)];
    switch (Below(6)) {
      case 0:
        for (int i = Below(8); i >= 0; --i) row[static_cast<size_t>(Below(columns))] = Cell{Glyph(), Attribute()};
        break;
      case 1: {
        const int at = Below(columns), shift = Below(9) - 4;
        std::vector<Cell> before(row.begin(), row.end());
        for (int c = at; c < columns; ++c) {
          const int from = c - shift;
          row[static_cast<size_t>(c)] = from >= at && from < columns ? before[static_cast<size_t>(from)] : Cell{Glyph(), before[static_cast<size_t>(c)].attr};
        }
        break;
      }
      case 2: {
        const int from = Below(columns), to = std::min(columns, from + 1 + Below(columns));
        const uint8_t attribute = Attribute();
        for (int c = from; c < to; ++c) row[static_cast<size_t>(c)] = Cell{U' ', attribute};
        break;
      }
      case 3:
        for (Cell& cell : row) cell = Cell{Glyph(), Attribute()};
        break;
      case 4: {
        const uint8_t attribute = Attribute();
        for (int r = Below(rows), n = Below(rows / 2 + 1); r < rows && n >= 0; ++r, --n)
          std::ranges::fill(grid.cell[r], Cell{U' ', attribute});
        break;
      }
      default:
        grid.cursorRow = 1 + Below(rows);
        grid.cursorColumn = 1 + Below(columns);
        grid.cursorVisible = Below(4) != 0;
    }
  }
};

// --- the tests ----------------------------------------------------------------------------------

class Renderer : public ::testing::Test {
 protected:
  void SetUp() override {
    previousLocale = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr) << "the C.UTF-8 locale is missing";
  }
  void TearDown() override { std::setlocale(LC_ALL, previousLocale.c_str()); }

  static TerminalCapabilities Entry(const char* type) {
    TerminalCapabilities caps;
    EXPECT_TRUE(ReadTerminfoEntry(type, caps)) << "no terminfo entry " << type;
    return caps;
  }

  std::string previousLocale;
};

ScreenCells GridOf(int rows, int columns) {
  ScreenCells grid;
  ResizeScreen(grid, rows, columns);
  return grid;
}

// Sixteen colours with bce, eight with and without, none; an entry without the delayed wrap.
constexpr const char* kEntries[] = {"xterm-256color", "tmux-256color", "linux", "screen", "vt100", "ansi"};

// Many small screens of changes on every entry, at the sizes the tests use and a few random ones;
// fewer on the large sizes, whose rows are long.
TEST_F(Renderer, EveryEntryAndSizeEndsShowingTheGridAfterManyChanges) {
  struct Case {
    int rows, columns, steps;
  };
  std::vector<Case> cases = {{25, 80, 150}, {43, 132, 40}, {60, 200, 25}, {100, 300, 15}};
  std::mt19937 random(2027);
  for (int i = 0; i < 4; ++i)
    cases.push_back(Case{25 + static_cast<int>(random() % 76), 80 + static_cast<int>(random() % 221), 20});
  for (const char* type : kEntries) {
    const TerminalCapabilities caps = Entry(type);
    for (Case size : cases) {
      SCOPED_TRACE(std::string(type) + " " + std::to_string(size.columns) + "x" + std::to_string(size.rows));
      GridMaker maker(static_cast<unsigned>(size.rows * 1000 + size.columns));
      FakeTerminal terminal(size.rows, size.columns, caps);
      ShownScreen shown;
      ScreenCells grid = GridOf(size.rows, size.columns);
      for (int step = 0; step < size.steps; ++step) {
        for (int i = maker.Below(4); i >= 0; --i) maker.Change(grid);
        std::string bytes;
        RenderScreen(caps, shown, grid, step == 0, bytes);
        terminal.Feed(bytes);
        ASSERT_TRUE(ShowsGrid(terminal, grid, caps)) << "after step " << step;
      }
    }
  }
}

// A marked block over empty rows changes only the background of blanks: a renderer that compared
// glyphs alone would leave the rows in the old colour.
TEST_F(Renderer, BlanksThatChangeOnlyTheirBackgroundAreDrawnAgain) {
  for (const char* type : {"xterm-256color", "screen", "vt100"}) {
    SCOPED_TRACE(type);
    const TerminalCapabilities caps = Entry(type);
    FakeTerminal terminal(25, 80, caps);
    ShownScreen shown;
    ScreenCells grid;
    for (int r = 7; r < 24; ++r) std::ranges::fill(grid.cell[r], Cell{U' ', 0x0B});
    std::string bytes;
    RenderScreen(caps, shown, grid, true, bytes);
    terminal.Feed(bytes);
    for (int r = 10; r < 14; ++r) std::ranges::fill(grid.cell[r], Cell{U' ', 0x30});
    bytes.clear();
    RenderScreen(caps, shown, grid, false, bytes);
    terminal.Feed(bytes);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(ShowsGrid(terminal, grid, caps));
  }
}

// A grid of a new size (a resize) is drawn whole on a cleared terminal, however the old one looked.
TEST_F(Renderer, AGridOfAnotherSizeIsDrawnWhole) {
  const TerminalCapabilities caps = Entry("xterm-256color");
  GridMaker maker(7);
  ShownScreen shown;
  ScreenCells small = GridOf(25, 80);
  for (int i = 0; i < 50; ++i) maker.Change(small);
  std::string bytes;
  RenderScreen(caps, shown, small, true, bytes);
  ScreenCells large = GridOf(60, 200);
  for (int i = 0; i < 200; ++i) maker.Change(large);
  FakeTerminal terminal(60, 200, caps);
  bytes.clear();
  RenderScreen(caps, shown, large, false, bytes);
  terminal.Feed(bytes);
  EXPECT_TRUE(ShowsGrid(terminal, large, caps));
}

// Nothing changed, nothing sent; and what a stranger's text puts in the cells never reaches the
// terminal as a control byte (the fake fails on any).
TEST_F(Renderer, SendsNothingForAnUnchangedGridAndNoControlBytes) {
  const TerminalCapabilities caps = Entry("xterm-256color");
  ShownScreen shown;
  ScreenCells grid;
  for (int c = 0; c < 80; ++c) grid.cell[2][c] = Cell{static_cast<char32_t>(c < 32 ? c : 0x1B), 0x07};
  FakeTerminal terminal(25, 80, caps);
  std::string bytes;
  RenderScreen(caps, shown, grid, true, bytes);
  terminal.Feed(bytes);
  bytes.clear();
  RenderScreen(caps, shown, grid, false, bytes);
  EXPECT_EQ(bytes, "");
}

}  // namespace
