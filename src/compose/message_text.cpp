#include "compose/message_text.h"

#include <algorithm>
#include <cstring>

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

struct TextBuilder {
  uint8_t* text;
  int pos = 0;
  void Put(uint8_t c) { text[pos++] = c; }
  void Put(const std::string& bytes) {
    for (char c : bytes) Put(static_cast<uint8_t>(c));
  }
};

// A tosser appends its SEEN-BY and path lines right after the last byte of the text, so the
// text must end with a line end of its own; a soft one at the very end becomes hard.
void EndWithHardLineEnd(TextBuilder& out) {
  const uint8_t* end = out.text + out.pos;
  if (out.pos >= 2 && end[-1] == kLineFeed && end[-2] == kCarriageReturn) return;
  if (out.pos >= 2 && end[-1] == kLineFeed && end[-2] == kSoftReturn) out.pos -= 2;
  out.Put(kHardLineEnd);
}

std::string Address(int16_t net, int16_t node, int16_t point) {
  return std::to_string(net) + "/" + std::to_string(node) + "." + std::to_string(point);
}

// The control line naming the charset the text is stored in; none without the full display, and
// none for a moved text, which keeps its own.
std::string CharsetLine(const State& state) {
  if (!FullDisplayOn(state) || KeepsStoredCharset(state)) return std::string();
  const CharsetId write = WriteCharset(state);
  return KludgeLine("CHRS: " + std::string(CharsetLabel(write)) + " " + std::to_string(CharsetLevel(write)));
}

// The charset line goes after the control lines the text begins with.
void InsertAfterControlLines(TextBuilder& out, const std::string& line) {
  if (line.empty()) return;
  int at = 0;
  while (at < out.pos && out.text[at] == kKludgeMark) {
    while (at < out.pos && out.text[at] != '\r' && out.text[at] != '\n') ++at;
    if (at < out.pos && out.text[at] == '\r') ++at;
    if (at < out.pos && out.text[at] == '\n') ++at;
  }
  if (at > 0 && out.text[at - 1] != '\r' && out.text[at - 1] != '\n') at = 0;  // no line end to follow
  std::memmove(out.text + at + line.size(), out.text + at, static_cast<size_t>(out.pos - at));
  std::memcpy(out.text + at, line.data(), line.size());
  out.pos += static_cast<int>(line.size());
}

}  // namespace

void BuildMessageText(State& state, const TextLine* first) {
  MsgbaseState& base = state.msgbase;
  std::memset(base.MessageText, 0, sizeof base.MessageText);
  TextBuilder out{base.MessageText};
  out.Put(ControlLines(state));
  // The tear and origin lines of echomail, after the text's line end, always find room; so does
  // the charset line.
  const std::string trailer = InWriteCharset(state, EchoTrailer(state));
  const std::string charsetLine = CharsetLine(state);
  const bool softReturns = HasSoftReturn(WriteCharset(state));
  const int reserved = static_cast<int>(trailer.size() + charsetLine.size());
  for (const TextLine* line = first; line; line = line->next) {
    const int room = kTextRoom - reserved - out.pos;
    if (room <= 0) break;
    std::string content = LineTextForSaving(*line);
    // An empty last line is where the cursor stood after the final line end: it adds nothing.
    if (!line->next && content.find_first_not_of(' ') == std::string::npos) break;
    // A changed message's old charset line gives way to the new one.
    if (!charsetLine.empty() && IsCharsetKludge(content)) continue;
    content = InWriteCharset(state, content);
    const bool cut = static_cast<int>(content.size()) > room;
    if (cut) content = CutToCharacters(content, static_cast<size_t>(room), WriteCharset(state));
    // A NUL (read in with ^K R) would end the stored text there and lose the rest.
    std::replace(content.begin(), content.end(), '\0', ' ');
    out.Put(content);
    if (cut || !line->next) break;
    if (EndsSoft(*line)) {
      if (out.text[out.pos - 1] != ' ') out.Put(' ');
      out.Put(softReturns ? kSoftLineEnd : "\n");
    } else {
      out.Put(kHardLineEnd);
    }
  }
  EndWithHardLineEnd(out);
  out.Put(trailer);
  InsertAfterControlLines(out, charsetLine);
}

namespace {

bool IsLineEnd(uint8_t c) { return c == kCarriageReturn || c == kLineFeed; }

// The position of the CR or LF that ends the line at i, or of the text's NUL.
int LineEndFrom(const uint8_t* text, int i) {
  while (i < kMessageTextSize && text[i] != 0 && !IsLineEnd(text[i])) ++i;
  return i;
}

}  // namespace

void DisarmControlLines(State& state) {
  uint8_t* text = state.msgbase.MessageText;
  bool lineStart = true;
  for (int i = 0; i < kMessageTextSize && text[i] != 0; ++i) {
    if (lineStart && text[i] == kKludgeMark) text[i] = '@';
    lineStart = IsLineEnd(text[i]);
  }
}

void DropControlLines(State& state) {
  uint8_t* text = state.msgbase.MessageText;
  int kept = 0;
  bool lineStart = true;
  for (int i = 0; i < kMessageTextSize && text[i] != 0;) {
    if (lineStart && (text[i] == kKludgeMark ||
                      LeftOutOfQuote(state, std::string(text + i, text + LineEndFrom(text, i))))) {
      i = LineEndFrom(text, i);
      if (i < kMessageTextSize && text[i] == kCarriageReturn) ++i;
      if (i < kMessageTextSize && text[i] == kLineFeed) ++i;
      continue;
    }
    lineStart = IsLineEnd(text[i]);
    text[kept++] = text[i++];
  }
  std::memset(text + kept, 0, static_cast<size_t>(kMessageTextSize - kept));
}

void TakeStoredHeaderTexts(State& state) {
  const uint8_t* header = state.msgbase.MessageHeader;
  MessageFields& fields = state.msgbase.fields;
  fields.FromName = HeaderText(header, kHdrFromName, kNameWidth);
  fields.ToName = HeaderText(header, kHdrToName, kNameWidth);
  fields.Subject = HeaderText(header, kHdrSubject, kSubjectWidth);
}

std::string CarbonCopyNotice(State& state) {
  const MessageFields& fields = state.msgbase.fields;
  std::string notice = "*  Carbon Copy from a message originally to\r\n*  " + fields.ToName + " on " +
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
  lines[2] = std::string("* Forwarded: BY ....... Korvane  ") + kVersionNumber + " (" +
             std::to_string(settings.PointNet) + "/" + std::to_string(settings.PointNode) + ")";
  for (int i = 0; i < kForwardLineCount; ++i) lines[i] = CutTo(lines[i], kMaxForwardLineLength);
}
