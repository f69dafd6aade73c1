// Message display and composing state.
#pragma once
#include <string>
#include <vector>

#include "state/charset.h"

constexpr int kForwardLineCount = 3;

struct ReaderState {
  int TextPage = 1;  // page on the screen, 1 or more
  // PageStart[n]: text position after which page n begins (0 lies before the first byte).
  // PageStart[1] is always 0; PageStart[n + 1] is set whenever page n is drawn, so pages are
  // only reachable one after the other. Holds at least TextPage + 2 entries once a page is drawn.
  std::vector<int> PageStart = std::vector<int>(2, 0);
  bool ShowKludges = false;  // false: ^A lines take no row
  // The charset of the message ShowHeader drew last, its control line read before the commands
  // change the text (a forward disarms the control lines, a quote leaves them out).
  CharsetId shownCharset = CharsetId::Cp437;

  // Composing (the request itself is ComposeState::request): the broadcast list and the lines
  // in front of a forward, kept until a composing command sets them again.
  std::string AddressListFile;  // at most 255
  // Written in front of a forwarded text when the first is not empty; each at most 255.
  std::string ForwardLines[kForwardLineCount];
};
