/*
 * Formats a fresh host clock reading as fixed-width text; each number goes through TwoDigits, so a
 * wild reading cannot widen a field.
 */
#include "util/datetime.h"

#include <cstdio>

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Keeps a faulty clock reading inside two characters.
int TwoDigits(int value) { return ((value % 100) + 100) % 100; }

}  // namespace

std::string DateString(State& state) {
  ClockReading now = HostClock(*state.host);
  const char* month = (now.month >= 1 && now.month <= 12) ? kMonthNames[now.month - 1] : "???";
  char text[16];
  // 1987 prints as "87", 2005 as " 5".
  std::snprintf(text, sizeof text, "%2d %s %2d", TwoDigits(now.day), month, TwoDigits(now.year));
  return text;
}

std::string TimeString(State& state) {
  ClockReading now = HostClock(*state.host);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", TwoDigits(now.hour), TwoDigits(now.minute),
                TwoDigits(now.second));
  return text;
}
