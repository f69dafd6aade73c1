/*
 * Turns the control lines of a message text into typed records and back, and converts wall-clock
 * dates to and from seconds since 1970. TakeControlLines splits a text, hands each control line to
 * ControlLineFromText and leaves the rest in place; ControlLineText goes the other way, using the
 * same tag table. The date functions share a pair of day-number conversions that are inverses of
 * each other. Nothing here keeps state between calls.
 */
#include "msgbase/decoded_message.h"

#include <cstdio>

namespace {

// The tag of each kind that has one, as it starts a line of a *.MSG text; kludge kinds carry ^A.
struct ControlTag {
  uint16_t id;
  const char* tag;
};
// Some literals are split after \x01 because a hex escape takes in every hex digit that follows:
// the F of FLAGS or the E of ENCLOSEDFILE would become part of it. Each id in kTextKinds needs an
// entry here, since ControlLineFromText uses TagOf's result without a null check.
constexpr ControlTag kControlTags[] = {
    {kCtlMsgId, "\x01MSGID: "},   {kCtlReplyId, "\x01REPLY: "},  {kCtlPid, "\x01PID: "},
    {kCtlTimeZone, "\x01TZUTC: "}, {kCtlSeenBy, "SEEN-BY: "},     {kCtlPath, "\x01PATH: "},
    {kCtlFlags, "\x01" "FLAGS "},  {kCtlTrace, "\x01Via "},       {kCtlEnclosedFile, "\x01" "ENCLOSEDFILE: "},
    {kCtlEnclosedFileAlias, "\x01" "ENCLOSEDFILEWALIAS: "},       {kCtlEnclosedRequest, "\x01" "ENCLOSEDFREQ: "},
    {kCtlEnclosedFileWildcard, "\x01" "ENCLOSEDFILEWCARD: "},     {kCtlEnclosedIndirectFile, "\x01" "ENCLOSEDINDIRECTFILE: "},
};

// The kinds that a line of text is read back into; the others stay plain kludges.
constexpr uint16_t kTextKinds[] = {kCtlMsgId, kCtlReplyId, kCtlPid, kCtlTimeZone, kCtlSeenBy, kCtlPath, kCtlFlags};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

const char* TagOf(uint16_t id) {
  for (const ControlTag& t : kControlTags)
    if (t.id == id) return t.tag;
  return nullptr;
}

// The tag without ^A and without the blank after it: "MSGID:", "SEEN-BY:", "FLAGS".
std::string_view BareTag(const char* tag) {
  std::string_view bare(tag);
  if (bare.front() == '\x01') bare.remove_prefix(1);
  if (bare.back() == ' ') bare.remove_suffix(1);
  return bare;
}

bool IsSeenByLine(std::string_view line) { return line.starts_with("SEEN-BY:"); }

}  // namespace

std::string ControlLineText(const ControlLine& line) {
  if (line.id == kCtlKludge) return "\x01" + line.data;
  const char* tag = TagOf(line.id);
  if (!tag) return "";
  std::string text = tag + line.data;
  for (char& c : text)
    if (c == '\0') c = ' ';  // the alias or password behind a NUL of the enclosed-file kinds
  return text;
}

// A kind outside kTextKinds comes back as a kludge with its tag still in data: "Via 2:2426/100"
// keeps the "Via", so ControlLineText writes the same line again.
ControlLine ControlLineFromText(std::string_view line) {
  if (!line.empty() && line.front() == '\x01') line.remove_prefix(1);
  line = Trimmed(line);
  for (uint16_t id : kTextKinds) {
    const std::string_view tag = BareTag(TagOf(id));
    if (!line.starts_with(tag)) continue;
    const std::string_view rest = line.substr(tag.size());
    // "FLAGS" takes a blank after it; the others their colon.
    if (id == kCtlFlags && !rest.empty() && rest.front() != ' ') continue;
    return ControlLine{id, std::string(Trimmed(rest))};
  }
  return ControlLine{kCtlKludge, std::string(line)};
}

std::vector<ControlLine> TakeControlLines(std::string& text) {
  struct Line {
    size_t begin, end, next;  // the bytes, and where the following line starts
  };
  std::vector<Line> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && static_cast<uint8_t>(text[end]) != 0x8D && text[end] != '\n') ++end;
    size_t next = end;
    // CR or 0x8D, an LF directly after it, or an LF alone ends one line, so CR LF counts once
    // while CR CR leaves an empty line between.
    if (next < text.size() && text[next] != '\n') ++next;
    if (next < text.size() && text[next] == '\n') ++next;
    lines.push_back({at, end, next});
    at = next;
  }
  // SEEN-BY lines count as control lines only in the run at the end, after the body.
  size_t trailing = lines.size();
  // Blank lines and ^A lines do not break the run; the first body line does. With the lines "Hi",
  // "SEEN-BY: 1/2", "Bye", "^APATH: 3", "SEEN-BY: 4/5", trailing stops at 3, so the SEEN-BY above
  // "Bye" stays in the text.
  while (trailing > 0) {
    const std::string_view line(text.data() + lines[trailing - 1].begin, lines[trailing - 1].end - lines[trailing - 1].begin);
    if (!line.empty() && line.front() != '\x01' && !IsSeenByLine(line)) break;
    --trailing;
  }
  std::vector<ControlLine> taken;
  std::string kept;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line(text.data() + lines[i].begin, lines[i].end - lines[i].begin);
    const bool control = (!line.empty() && line.front() == '\x01') || (i >= trailing && IsSeenByLine(line));
    if (control) taken.push_back(ControlLineFromText(line));
    else kept.append(text, lines[i].begin, lines[i].next - lines[i].begin);
  }
  // The views made in the loop point into text, so it is replaced only once they are done with.
  text = std::move(kept);
  return taken;
}

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, int month, int day) {
  // Years are counted from March, so a leap day falls at the end of its year and January and
  // February belong to the year before.
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  // The fraction gives the days before the month, counted from March: for 5 May it is (153 * 2 +
  // 2) / 5 = 61, and the day makes it 65.
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(long long days, int& year, int& month, int& day) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters only on day 146096, the
  // final day of an era, which would otherwise land in year 400 instead of 399.
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

}  // namespace

// Expects month 1 to 12 and a full year, not two digits. 5 May 1987 09:05:03 is day 6333 plus
// 32703 seconds, 547203903; dates before 1970 give 0.
uint32_t WallClockSeconds(int year, int month, int day, int hour, int minute, int second) {
  const long long seconds = DaysFromCivil(year, month, day) * 86400LL + hour * 3600LL + minute * 60LL + second;
  return seconds < 0 ? 0 : static_cast<uint32_t>(seconds);
}

std::string WallClockDateText(uint32_t seconds) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int year, month, day;
  CivilFromDays(seconds / 86400, year, month, day);
  const uint32_t inDay = seconds % 86400;
  char text[24];
  // Only the last two digits of the year are kept, so the century cannot be read back from this
  // text.
  std::snprintf(text, sizeof text, "%02d %s %02d  %02u:%02u:%02u", day, kMonths[month - 1], year % 100, inDay / 3600,
                inDay / 60 % 60, inDay % 60);
  return text;
}
