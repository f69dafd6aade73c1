// Message display and composing state.
#pragma once

constexpr int kLastTextPage = 24;

struct ReaderState {
  int TextPage = 1;  // page on the screen, kept within 1..kLastTextPage
  // PageStart[n]: text position after which page n begins (0 lies before the first byte).
  // PageStart[1] is always 0; PageStart[n + 1] is set whenever page n is drawn, so pages are
  // only reachable one after the other.
  int PageStart[kLastTextPage + 2] = {};
  bool ShowKludges = false;  // false: ^A lines take no row
};
