#include "compose/message_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "compose/request.h"
#include "editor/editor.h"
#include "msgbase/control_lines.h"
#include "msgbase/stored_message.h"
#include "util/charset.h"
#include "util/text.h"
#include "util/version.h"

namespace {

constexpr size_t kMaxNoticeLength = 255;
constexpr size_t kMaxForwardLineLength = 255;

// A tosser appends its SEEN-BY and path lines right after the last byte of the text, so the
// text must end with a line end of its own; a soft one at the very end becomes hard.
void EndWithHardLineEnd(std::string& out) {
  const size_t n = out.size();
  if (n >= 2 && out[n - 1] == kLineFeed && out[n - 2] == kCarriageReturn) return;
  if (n >= 2 && out[n - 1] == kLineFeed && static_cast<uint8_t>(out[n - 2]) == kSoftReturn) out.resize(n - 2);
  out += kHardLineEnd;
}

std::string Address(int16_t net, int16_t node, int16_t point) {
  return std::to_string(net) + "/" + std::to_string(node) + "." + std::to_string(point);
}

// The control line naming the charset the text is stored in; none without the full display.
std::string CharsetLine(const State& state) {
  if (!FullDisplayOn(state)) return std::string();
  const CharsetId write = WriteCharset(state);
  return KludgeLine("CHRS: " + std::string(CharsetLabel(write)) + " " + std::to_string(CharsetLevel(write)));
}

}  // namespace

size_t ControlLinesEnd(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && static_cast<uint8_t>(text[at]) == kKludgeMark) {
    while (at < text.size() && text[at] != '\r' && text[at] != '\n') ++at;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  if (at > 0 && text[at - 1] != '\r' && text[at - 1] != '\n') at = 0;  // no line end to follow
  return at;
}

bool BuildMessageText(State& state, const TextLine* first) {
  std::string out = ControlLines(state);
  const std::string trailer = InWriteCharset(state, EchoTrailer(state));
  const std::string charsetLine = CharsetLine(state);
  const bool softReturns = HasSoftReturn(WriteCharset(state));
  for (const TextLine* line = first; line; line = line->next) {
    std::string content = LineTextForSaving(*line);
    // An empty last line is where the cursor stood after the final line end: it adds nothing.
    if (!line->next && content.find_first_not_of(' ') == std::string::npos) break;
    // A changed message's old charset line gives way to the new one.
    if (!charsetLine.empty() && IsCharsetKludge(content)) continue;
    content = InWriteCharset(state, content);
    // A NUL (read in with ^K R) would end the stored text there and lose the rest.
    std::replace(content.begin(), content.end(), '\0', ' ');
    out += content;
    if (!line->next) break;
    if (EndsSoft(*line)) {
      if (out.empty() || out.back() != ' ') out += ' ';
      out += softReturns ? kSoftLineEnd : "\n";
    } else {
      out += kHardLineEnd;
    }
    // Past the ceiling the text cannot be saved whole, and nothing is saved cut.
    if (out.size() > kMaxMessageText) return false;
  }
  EndWithHardLineEnd(out);
  out += trailer;
  out.insert(ControlLinesEnd(out), charsetLine);
  if (out.size() > kMaxMessageText) return false;
  SetMessageText(state.msgbase, out);
  return true;
}

namespace {

bool IsLineEnd(uint8_t c) { return c == kCarriageReturn || c == kLineFeed; }

// The position of the CR or LF that ends the line at i, or of the text's NUL.
size_t LineEndFrom(const uint8_t* text, size_t i) {
  while (text[i] != 0 && !IsLineEnd(text[i])) ++i;
  return i;
}

}  // namespace

void DisarmControlLines(State& state) {
  uint8_t* text = state.msgbase.MessageText.data();
  bool lineStart = true;
  for (size_t i = 0; text[i] != 0; ++i) {
    if (lineStart && text[i] == kKludgeMark) text[i] = '@';
    lineStart = IsLineEnd(text[i]);
  }
}

void DropControlLines(State& state) {
  std::vector<uint8_t>& buffer = state.msgbase.MessageText;
  uint8_t* text = buffer.data();
  size_t kept = 0;
  bool lineStart = true;
  for (size_t i = 0; text[i] != 0;) {
    if (lineStart && (text[i] == kKludgeMark ||
                      LeftOutOfQuote(state, std::string(text + i, text + LineEndFrom(text, i))))) {
      i = LineEndFrom(text, i);
      if (text[i] == kCarriageReturn) ++i;
      if (text[i] == kLineFeed) ++i;
      continue;
    }
    lineStart = IsLineEnd(text[i]);
    text[kept++] = text[i++];
  }
  buffer.resize(kept);
  buffer.push_back(0);
}

std::string CarbonCopyNotice(State& state) {
  const MessageFields& fields = state.msgbase.fields;
  const std::string by = ForwarderText(state);
  std::string notice = "*  Carbon Copy" + (by.empty() ? "" : " by " + by) + " from a message originally to\r\n*  " +
                       fields.ToName + " on " + ZonePrefix(by.empty() ? 0 : fields.destZone) +
                       Address(fields.DestNet, fields.DestNode, fields.ToPoint) + " ";
  if (fields.ToPoint != 0) notice += "Point under ";
  notice += state.nodelist.LastNodeName + "\r\n\r\n";
  return CutTo(notice, kMaxNoticeLength);
}

std::string ForwardPreamble(const State& state) {
  const std::string* lines = state.reader.ForwardLines;
  if (lines[0].empty()) return std::string();
  std::string preamble;
  for (int i = 0; i < kForwardLineCount; ++i) preamble += lines[i] + "\r\n";
  return preamble + "\r\n";
}

void BuildForwardLines(State& state) {
  const MessageFields& fields = state.msgbase.fields;
  const ConfigSettings& settings = state.config.settings;
  std::string* lines = state.reader.ForwardLines;
  lines[0] = "* Original:  FROM ..... " + fields.FromName + " ( " +
             Address(fields.OrigNet, fields.OrigNode, fields.FromPoint) + ")";
  lines[1] = "* Original:  TO ....... " + fields.ToName + " ( " +
             Address(fields.DestNet, fields.DestNode, fields.ToPoint) + ")";
  const std::string by = ForwarderText(state);
  lines[2] = "* Forwarded: BY ....... " +
             (by.empty() ? std::string("Korvane  ") + kVersionNumber + " (" +
                               std::to_string(settings.PointNet) + "/" + std::to_string(settings.PointNode) + ")"
                         : by);
  for (int i = 0; i < kForwardLineCount; ++i) lines[i] = CutTo(lines[i], kMaxForwardLineLength);
}
