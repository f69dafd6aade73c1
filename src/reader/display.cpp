#include "reader/display.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "msgbase/message_area.h"
#include "msgbase/control_lines.h"
#include "msgbase/stored_message.h"
#include "reader/node_lookup.h"
#include "reader/full_text_page.h"
#include "util/bits.h"
#include "util/charset.h"
#include "util/text.h"

namespace {

// Label of each attribute bit, bit 0 first.
constexpr const char* kAttributeLabels[16] = {
    "(Private) ", "(Crash) ",   "(Rcvd) ",    "(Sent) ",      "(WithFile) ",      "(Intransit) ",
    "(Orphan) ",  "(Kill/sent) ", "(Local) ", "(Hold) ",      "(!) ",             "(Request) ",
    "(ReceipRq) ", "(ReturnReceipt) ", "(Auditrq) ", "(Updaterq)",
};

constexpr uint8_t kSeparatorChar = 196;
// At 80 columns: 91 line characters before the area name, the last 79 of it all shown. A wider
// screen draws the line that much longer.
constexpr size_t kSeparatorLength = 91;

// " On [zone:]net/node.point, " [Point under ] system name -- only the net mail area carries
// addresses. Header rows are written as glyphs cut at column 80: a long name with a long system
// name must not wrap and push the rows below it out of place.
void ShowAddress(State& state, int16_t zone, int16_t net, int16_t node, int16_t point) {
  if (state.msgbase.area.CurrentArea != 0) return;
  ConsoleWriteGlyphs(state, " On " + ZonePrefix(zone) + std::to_string(net) + "/" + std::to_string(node) + "." +
                                std::to_string(point) + ", " + (point != 0 ? "Point under " : ""));
  ShowNodeName(state, net, node);
}

// A header text shown through the message's charset; everything else on the screen is local text.
void ShowHeaderText(State& state, const std::string& text) {
  ConsoleSetCharset(state, state.reader.shownCharset);
  ConsoleWriteGlyphs(state, text);
  ConsoleSetCharset(state, LocalCharset(state));
}

// A "From: " or "To  : " row: the name bright, then the address in the net mail area.
void ShowParty(State& state, const char* label, const std::string& name, int16_t zone, int16_t net, int16_t node,
               int16_t point) {
  ConsoleWrite(state, label);
  ConsoleHighIntensity(state);
  ShowHeaderText(state, name);
  ConsoleLowIntensity(state);
  ShowAddress(state, zone, net, node, point);
}

// A header text as the commands and the editor work on it: in the local charset.
std::string LocalHeaderText(const State& state, const std::string& text) {
  return InLocalCharset(state, state.reader.shownCharset, text);
}

}  // namespace

// Many labels together run past column 80; they are cut there rather than wrap into the date row.
void ShowAttributes(State& state) {
  const uint16_t attributes = state.msgbase.current.attributes;
  std::string labels;
  for (int bit = 0; bit < 16; ++bit)
    if (TestBit(attributes, bit)) labels += kAttributeLabels[bit];
  ConsoleWriteGlyphs(state, labels);
  ConsoleGotoXY(state, 1, 5);
  ConsoleWrite(state, SubjectHoldsFiles(attributes) ? "File:" : "Subj:");
}

void DecodeShownMessage(State& state) {
  MsgbaseState& base = state.msgbase;
  MessageFields& fields = base.fields;
  const ShownMessage& message = base.current;
  DecodePoints(state);
  DecodeZones(state);
  state.reader.shownCharset = MessageCharset(state);
  fields.TimesRead = message.timesRead;
  fields.FromName = LocalHeaderText(state, message.fromName);
  fields.ToName = LocalHeaderText(state, message.toName);
  fields.Subject = LocalHeaderText(state, message.subject);
  fields.OrigNet = message.origNet;
  fields.OrigNode = message.origNode;
  fields.DestNet = message.destNet;
  fields.DestNode = message.destNode;
}

void ShowHeader(State& state) {
  MsgbaseState& base = state.msgbase;
  AreaCursor& area = base.area;
  const MessageFields& fields = base.fields;
  const ShownMessage& message = base.current;
  ConsoleClearScreen(state);
  state.console.redrawScreen = RedrawMessageScreen;
  ConsoleLowIntensity(state);

  ConsoleWrite(state, "Message #");
  ConsoleWriteNumber(state, area.CurrentMessage);
  ConsoleWrite(state, ", ");
  ConsoleWriteNumber(state, message.cost);
  ConsoleWrite(state, " Ct; ");
  ConsoleWriteNumber(state, message.timesRead);
  ConsoleWrite(state, "x ");
  ShowAttributes(state);

  ConsoleGotoXY(state, 1, 2);
  ConsoleWrite(state, "Date: ");
  ConsoleWriteGlyphs(state, message.dateText);
  ConsoleLineEnd(state);

  ShowParty(state, "From: ", message.fromName, fields.origZone, message.origNet, message.origNode,
            fields.FromPoint);
  // Outside the net mail area the sender's address can only come from the text (4D addressing).
  if (state.msgbase.area.CurrentArea != 0) ConsoleWriteGlyphs(state, EchoSenderAddress(state));
  ConsoleLineEnd(state);
  ShowParty(state, "To  : ", message.toName, fields.destZone, message.destNet, message.destNode,
            fields.ToPoint);

  ConsoleHighIntensity(state);
  ConsoleGotoXY(state, 7, 5);
  ShowHeaderText(state, message.subject);
  ConsoleLineEnd(state);
  ConsoleLowIntensity(state);

  // The line is the program's own mark, a PC glyph in every charset; the area name is local text.
  const size_t widening = static_cast<size_t>(state.layout.columns - kScreenColumns);
  std::string separator(kSeparatorLength + widening, static_cast<char>(kSeparatorChar));
  separator += state.msgbase.area.name;
  const std::string shown = separator.substr(separator.size() - (state.layout.columns - 1));
  const size_t line = shown.find_first_not_of(static_cast<char>(kSeparatorChar));
  ConsoleSetCharset(state, CharsetId::Cp437);
  ConsoleWrite(state, shown.substr(0, line));
  ConsoleSetCharset(state, LocalCharset(state));
  if (line != std::string::npos) ConsoleWrite(state, shown.substr(line));
  ConsoleLineEnd(state);
}

namespace {

// The pager keeps its own row and column; a write never wraps into the next row and nothing is
// drawn right of the last column, whatever the right margin.
void PutOnRow(State& state, int row, int col, std::string_view bytes) {
  const int columns = state.layout.columns;
  if (col >= columns || bytes.empty()) return;
  ConsoleGotoXY(state, col + 1, row);
  ConsoleWrite(state, bytes.substr(0, static_cast<size_t>(columns - col)));
}

}  // namespace

int ReaderWrapColumn(const State& state) {
  const int margin = state.config.settings.RightMargin;
  const int columns = state.layout.columns;
  return columns > kScreenColumns && margin + 2 > columns ? columns - 2 : margin;
}

void ShowTextPage(State& state, int& page) {
  ReaderState& reader = state.reader;
  const uint8_t* text = state.msgbase.MessageText.data();
  const int size = static_cast<int>(state.msgbase.MessageText.size());
  // Position p (1-based) of the text; the buffer always ends with a NUL, and past it is NUL too.
  auto at = [text, size](int p) -> uint8_t { return p >= 1 && p <= size ? text[p - 1] : 0; };
  const int margin = ReaderWrapColumn(state);
  const int textFirstRow = state.layout.textFirstRow, textLastRow = state.layout.textLastRow;
  if (page < 1) page = 1;
  if (reader.PageStart.size() < static_cast<size_t>(page) + 2) reader.PageStart.resize(static_cast<size_t>(page) + 2, 0);
  if (page == 1) reader.PageStart[1] = 0;
  int p = reader.PageStart[page];
  // Position 0 for a later page is a start never recorded: nothing to show there either.
  if (page > 1 && (p <= 0 || at(p) == 0)) {
    --page;
    return;
  }
  ConsoleClearRows(state, textFirstRow, textLastRow);
  if (FullDisplayOn(state)) return DrawFullTextPage(state, page, p);

  int row = textFirstRow, col = 0;
  // The word being read lies in the text as it is shown: its first position, and its length,
  // which stops growing one short of the row's width, 79 at 80 columns (the rest of a longer word
  // is not shown).
  const size_t maxWord = static_cast<size_t>(state.layout.columns - 1);
  int wordStart = 0;
  size_t wordLength = 0;
  while (row <= textLastRow) {
    ++p;
    uint8_t c = at(p);
    if (c >= 33 && c <= 127) {
      if (wordLength == 0) wordStart = p;
      if (wordLength < maxWord) ++wordLength;
      continue;
    }
    if (wordLength > 0) {
      if (static_cast<int>(wordLength) + col > margin) {
        ++row;
        col = 0;
        if (row > textLastRow) {
          reader.PageStart[page + 1] = wordStart - 1;  // the next page begins with this word
          return;
        }
      }
      PutOnRow(state, row, col, std::string_view(reinterpret_cast<const char*>(text) + wordStart - 1, wordLength));
      col += static_cast<int>(wordLength);
      wordLength = 0;
    }
    switch (c) {
      case kKludgeMark:
        if (reader.ShowKludges) {
          const char mark = static_cast<char>(kKludgeMark);
          PutOnRow(state, row, col, std::string_view(&mark, 1));
          ++col;
        } else {
          while (at(p) != kCarriageReturn && at(p) != 0) ++p;
          if (at(p) == kCarriageReturn) {
            if (at(p + 1) == kLineFeed) ++p;
          } else {
            --p;  // the NUL is read next
          }
        }
        break;
      case 0:
        reader.PageStart[page + 1] = p;
        return;
      case kCarriageReturn:
        ++row;
        col = 0;
        if (row > textLastRow) reader.PageStart[page + 1] = p;
        break;
      case ' ':
        PutOnRow(state, row, col, " ");
        ++col;
        break;
      default:
        break;  // line feeds, soft returns, tabs, other control and high characters show nothing
    }
  }
}

void ShowDamagedMessage(State& state) {
  const MsgbaseState& base = state.msgbase;
  ConsoleClearScreen(state);
  ConsoleLowIntensity(state);
  ConsoleWrite(state, "Message #");
  ConsoleWriteNumber(state, base.area.CurrentMessage);
  ConsoleWrite(state, ", damaged");
  ConsoleGotoXY(state, 1, 2);
  ConsoleWrite(state, base.area.format == AreaFormat::Jam ? "Base: " : "File: ");
  ConsoleWriteGlyphs(state, MessageLocation(state, base.area.CurrentMessage));
  ConsoleGotoXY(state, 1, 3);
  if (base.area.format == AreaFormat::Jam) {
    ConsoleWriteGlyphs(state, "Cannot be read: " + base.damage);
    return;
  }
  ConsoleWrite(state, "Size: " + std::to_string(base.shownFileSize) + " bytes, shorter than a message header (" +
                          std::to_string(kHeaderSize) + ")");
}

void AnnounceReading(State& state) {
  ConsoleClearRow(state, state.layout.bottomRow);
  ConsoleWrite(state, "Reading message........");
  state.reader.TextPage = 1;
}

void ShowNoMessages(State& state) {
  ConsoleClearScreen(state);
  ConsoleWrite(state, "NO MESSAGES in ");
  ConsoleWrite(state, state.msgbase.area.name);
  ConsoleWrite(state, " !");
}

namespace {

// A number without a message: only the trouble, no other message's header under it.
void ShowTrouble(State& state) {
  const int16_t number = state.msgbase.area.CurrentMessage;
  ConsoleClearScreen(state);
  ConsoleWrite(state, "Trouble with #");
  ConsoleWriteNumber(state, number);
  ConsoleWrite(state, " ");
  ConsoleWrite(state, MessageLocation(state, number));
}

}  // namespace

void ShowCurrent(State& state) {
  AreaCursor& area = state.msgbase.area;
  if (area.MessageCount == 0) {
    ShowNoMessages(state);
    return;
  }
  AnnounceReading(state);
  EndOnIOError(state, ReadMessage(state), "ReadMessage");
  if (state.msgbase.shown == ShownFile::Missing) return ShowTrouble(state);
  if (area.CurrentMessage > area.LastRead) {
    area.LastRead = area.CurrentMessage;
    EndOnIOError(state, SaveLastRead(state), "ShowCurrent");
  }
  if (state.msgbase.shown == ShownFile::Damaged) return ShowDamagedMessage(state);
  DecodeShownMessage(state);
  ShowHeader(state);
  EndOnIOError(state, MarkRead(state, area.CurrentMessage), "MarkRead");
  state.reader.TextPage = 1;
  ShowTextPage(state, state.reader.TextPage);
}

void RedrawMessageScreen(State& state) {
  ScreenCells& screen = state.host->screen;
  const ScreenLayout& layout = state.layout;
  std::vector<Cell> bar;
  for (int row = layout.commandBarFirstRow; row <= layout.bottomRow; ++row)
    bar.insert(bar.end(), screen.cell[row - 1].begin(), screen.cell[row - 1].end());
  const int cursorColumn = screen.cursorColumn, cursorRow = screen.cursorRow;
  const uint8_t attribute = ConsoleAttribute(state);
  const CharsetId charset = state.console.charset;
  ShowHeader(state);
  ShowTextPage(state, state.reader.TextPage);
  std::copy(bar.begin(), bar.end(), screen.cell[layout.commandBarFirstRow - 1].begin());
  ConsoleGotoXY(state, cursorColumn, cursorRow);
  state.console.attribute = attribute;
  ConsoleSetCharset(state, charset);
}
