// One cell's look as a short token, the same for the grid a tool presented and for the pane tmux
// captured: a blank shows only its background and reverse, other cells their colours, bold and
// reverse too. The terminal's default colours count as light grey on black.
#pragma once
#include <string>

inline std::string StyleToken(bool blank, int foreground, int background, bool bold, bool reverse) {
  if (foreground < 0) foreground = 7;
  if (background < 0) background = 0;
  std::string token = blank ? "_" : std::to_string(foreground) + "/";
  token += std::to_string(background);
  if (bold && !blank) token += "b";
  if (reverse) token += "r";
  return token;
}
