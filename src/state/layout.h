// Where every screen puts its rows and how wide its text runs, for the terminal's size. At 80x25
// these are the classic rows; a larger terminal moves the bottom rows down and widens the text.
#pragma once

struct ScreenLayout {
  int rows = 25;     // the screen's height and width (80x25 at least)
  int columns = 80;
  // The reader: header rows 1..6 (the separator on row 6), the text window, then the command bar:
  // a blank row, the menu row (also the rows of header entry and lookups), and the bottom row
  // (the status line of the bar, questions, notices, the goto entry).
  int headerLastRow = 6;
  int textFirstRow = 7;
  int textLastRow = 22;
  int commandBarFirstRow = 23;
  int menuRow = 24;
  int bottomRow = 25;
  // The editor: prompt line, status line, text rows up to the row above the bottom one; the last
  // column shows how each line ends.
  int editorPromptRow = 6;
  int editorStatusRow = 7;
  int editorTextLastRow = 24;
  int markerColumn = 80;
};
