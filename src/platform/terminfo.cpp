/*
 * Looks capabilities up by name in the terminfo library's current entry, a global that setupterm
 * replaces, so an entry must be set up before the lookups. Absent strings come back empty and
 * absent numbers as -1. Parameterised strings are stored unfilled, and FillCapability expands them
 * later.
 */
#include "platform/terminfo.h"

#include <term.h>

#include <cstring>

namespace {

const char* Capability(const char* name) {
  char* value = tigetstr(name);
  // tigetstr answers null for an absent capability and (char*)-1 for a name that is no string
  // capability.
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? "" : value;
}

// Padding marks ("$<2>") are for a terminfo output routine with delays, not for the terminal.
std::string CapabilityText(const char* name) {
  std::string out;
  for (const char* at = Capability(name); *at != '\0'; ++at) {
    // The loop's own step passes the '>', so "ab$<2>c" gives "abc"; a "$<" never closed is kept.
    if (at[0] == '$' && at[1] == '<' && std::strchr(at, '>') != nullptr) {
      at = std::strchr(at, '>');
      continue;
    }
    out += *at;
  }
  return out;
}

}  // namespace

bool SetUpTerminfo(const char* type, int fd) {
  // With a place for the error, setupterm returns on failure instead of printing a message and
  // exiting.
  int error = 0;
  return setupterm(type, fd, &error) == 0;
}

TerminalCapabilities CurrentTerminalCapabilities() {
  TerminalCapabilities c;
  c.cup = CapabilityText("cup");
  c.hpa = CapabilityText("hpa");
  c.vpa = CapabilityText("vpa");
  c.cuf = CapabilityText("cuf");
  c.cub = CapabilityText("cub");
  c.cuu = CapabilityText("cuu");
  c.cud = CapabilityText("cud");
  c.cub1 = CapabilityText("cub1");
  c.cr = CapabilityText("cr");
  c.ich = CapabilityText("ich");
  c.ich1 = CapabilityText("ich1");
  c.dch = CapabilityText("dch");
  c.dch1 = CapabilityText("dch1");
  c.el = CapabilityText("el");
  c.ech = CapabilityText("ech");
  c.clear = CapabilityText("clear");
  c.sgr0 = CapabilityText("sgr0");
  c.bold = CapabilityText("bold");
  c.rev = CapabilityText("rev");
  c.setaf = CapabilityText("setaf");
  c.setab = CapabilityText("setab");
  c.civis = CapabilityText("civis");
  c.cnorm = CapabilityText("cnorm");
  c.smcup = CapabilityText("smcup");
  c.rmcup = CapabilityText("rmcup");
  c.bel = CapabilityText("bel");
  c.autoMargin = tigetflag("am") > 0;
  c.eatNewline = tigetflag("xenl") > 0;
  c.eraseColour = tigetflag("bce") > 0;
  const int colours = tigetnum("colors");
  // Needs both colour strings: 8 colours give Eight, 256 give Sixteen.
  if (!c.setaf.empty() && !c.setab.empty() && colours >= 8)
    c.colours = colours >= 16 ? ColourMode::Sixteen : ColourMode::Eight;
  return c;
}

int TerminfoNumber(const char* name) {
  const int value = tigetnum(name);
  return value >= 0 ? value : -1;
}

std::string FillCapability(const std::string& capability, int parameter) {
  return tiparm(capability.c_str(), parameter);
}

std::string FillCapability(const std::string& capability, int first, int second) {
  return tiparm(capability.c_str(), first, second);
}

bool ReadTerminfoEntry(const char* type, TerminalCapabilities& capabilities) {
  TERMINAL* before = cur_term;
  int error = 0;
  if (setupterm(type, -1, &error) != 0) return false;
  capabilities = CurrentTerminalCapabilities();
  // set_curterm returns the entry it replaces, here the one just read, so that one is freed and
  // the earlier one is current again.
  del_curterm(set_curterm(before));
  return true;
}
