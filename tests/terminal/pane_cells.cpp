// Reads what `tmux capture-pane -p -e` prints (the pane's rows with SGR escape sequences) and
// writes each row's cells as style tokens (cell_style.h), padded to the width with default blanks,
// so that a terminal test can compare the colours on the pane with a grid's.
//
//   tmux capture-pane -p -e | pane_cells COLUMNS ROWS
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cell_style.h"

namespace {

struct Pen {
  int foreground = -1, background = -1;
  bool bold = false, reverse = false;
};

void ApplySgr(Pen& pen, const std::string& parameters) {
  std::vector<int> codes;
  size_t at = 0;
  do {
    const size_t end = parameters.find(';', at);
    codes.push_back(std::atoi(parameters.substr(at, end - at).c_str()));
    at = end == std::string::npos ? end : end + 1;
  } while (at != std::string::npos);
  for (size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) pen = Pen{};
    else if (code == 1) pen.bold = true;
    else if (code == 22) pen.bold = false;
    else if (code == 7) pen.reverse = true;
    else if (code == 27) pen.reverse = false;
    else if (code >= 30 && code <= 37) pen.foreground = code - 30;
    else if (code >= 90 && code <= 97) pen.foreground = code - 90 + 8;
    else if (code == 39) pen.foreground = -1;
    else if (code >= 40 && code <= 47) pen.background = code - 40;
    else if (code >= 100 && code <= 107) pen.background = code - 100 + 8;
    else if (code == 49) pen.background = -1;
    else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (code == 38 ? pen.foreground : pen.background) = codes[i + 2];
      i += 2;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pane_cells COLUMNS ROWS\n");
    return 2;
  }
  const int columns = std::atoi(argv[1]), rows = std::atoi(argv[2]);
  std::string line;
  Pen pen;  // capture-pane carries the rendition on from one row to the next
  for (int row = 0; row < rows; ++row) {
    if (!std::getline(std::cin, line)) line.clear();
    std::string out;
    int cells = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const auto byte = static_cast<unsigned char>(line[i]);
      if (byte == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
        const size_t end = line.find_first_not_of("0123456789;", i + 2);
        if (end != std::string::npos && line[end] == 'm') ApplySgr(pen, line.substr(i + 2, end - i - 2));
        i = end == std::string::npos ? line.size() : end;
        continue;
      }
      if ((byte & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character
      const bool blank = byte == ' ' || (byte == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) == 0xA0);
      out += StyleToken(blank, pen.foreground, pen.background, pen.bold, pen.reverse) + " ";
      ++cells;
    }
    for (; cells < columns; ++cells) out += StyleToken(true, -1, -1, false, false) + " ";
    std::printf("%s\n", out.c_str());
  }
  return 0;
}
