/*
 * Lays a page of key help over the reader and puts the old screen back after one key.
 * ShowHelpScreen saves the cells, the redraw callback and the attribute, then waits.
 * DrawHelpScreen paints the page from the tables and also stands in as the redraw callback during
 * the wait, so it must be able to draw the whole page from the state alone.
 */
#include "app/help_screen.h"

#include "console/console.h"

namespace {

struct HelpLine {
  const char* keys;
  const char* meaning;
};

// Two columns: the message commands left, the moving and paging keys right.
constexpr HelpLine kLeftColumn[] = {
    {"A", "another mail area"},        {"E", "enter a new message"},
    {"R", "reply to the sender"},      {">", "reply, quoting the text"},
    {"C", "change the shown message"}, {"F", "forward it to someone"},
    {"K", "kill it"},                  {"M", "move it to another area"},
    {"S", "see or hide ^A lines"},     {"Q", "quit"},
};
constexpr HelpLine kRightColumn[] = {
    {"N Right", "next message"},     {"P Left", "previous message"},
    {"Enter", "on, the last way"},   {"1..9", "goto a message number"},
    {"U PgUp", "text page up"},      {"D PgDn", "text page down"},
    {"H Home", "first text page"},   {"I", "areas with their counts"},
    {"L", "list of the messages"},   {"- +", "replied to, first reply"},
    {"T", "the thread as a tree"},   {"?", "this help"},
};
// Below the columns, one a row.
constexpr const char* kNotes[] = {
    "Status line [12:7:1-40]: 12 messages, 7 the last read, numbers 1 to 40.",
    "Letters work small too. An empty To or Info line gives up a new message.",
    "Esc or Ctrl-X clears a typed line, Ctrl-R recalls the line typed before.",
};
// The right column's twelve lines fill rows 3 to 14, so one more there would run into the notes.
constexpr int kNotesRow = 15;

// The meaning starts 9 columns after the keys, at 12 on the left and 51 on the right, which leaves
// room for keys of up to 8 characters and a gap.
void WriteHelpLine(State& state, int column, int row, const HelpLine& line) {
  ConsoleGotoXY(state, column, row);
  ConsoleHighIntensity(state);
  ConsoleWrite(state, line.keys);
  ConsoleLowIntensity(state);
  ConsoleGotoXY(state, column + 9, row);
  ConsoleWrite(state, line.meaning);
}

void WriteRow(State& state, int row, const char* text) {
  ConsoleGotoXY(state, 1, row);
  ConsoleWrite(state, text);
}

}  // namespace

void DrawHelpScreen(State& state) {
  ConsoleClearScreen(state);
  ConsoleHighIntensity(state);
  WriteRow(state, 1, "KORVANE: the keys of the reader");
  int row = 3;
  for (const HelpLine& line : kLeftColumn) WriteHelpLine(state, 3, row++, line);
  row = 3;
  for (const HelpLine& line : kRightColumn) WriteHelpLine(state, 42, row++, line);
  row = kNotesRow;
  // WriteRow sets no intensity; the notes come out low because WriteHelpLine ends that way.
  for (const char* note : kNotes) WriteRow(state, row++, note);
  ConsoleHighIntensity(state);
  WriteRow(state, state.layout.bottomRow, "Any key returns to the message.");
  ConsoleLowIntensity(state);
}

void ShowHelpScreen(State& state) {
  const ScreenCells shown = state.host->screen;
  const std::function<void(State&)> redraw = state.console.redrawScreen;
  const uint8_t attribute = ConsoleAttribute(state);
  DrawHelpScreen(state);
  state.console.redrawScreen = DrawHelpScreen;
  ReadCommandKey(state);
  // Read before the saved cells go back, since they bring their old size with them.
  const int rows = state.host->screen.cell.rows, columns = state.host->screen.cell.columns;
  state.host->screen = shown;
  // Must come before ConsoleResize, or the help would still be the page to redraw.
  state.console.redrawScreen = redraw;
  // Resized meanwhile: the screen under the help is drawn again at the new size.
  if (rows != shown.cell.rows || columns != shown.cell.columns) ConsoleResize(state, rows, columns);
  MarkScreenChanged(*state.host);
  // Comes last because the drawing above may have changed the attribute.
  state.console.attribute = attribute;
}
