// The stored text of a composed message, built from the editor's lines, and the texts written
// in front of it (forward lines, carbon-copy notice).
#pragma once
#include <string>
#include <string_view>

#include "state/state.h"

// MessageText from the point lines (unless an existing message is changed) and the lines from
// `first` on, joined with CR LF after hard ends and blank, 141, LF after soft ends. False, and
// MessageText unchanged, when the text would be longer than kMaxMessageText.
bool BuildMessageText(State& state, const TextLine* first);
// Where the control lines a text begins with end (0 when it begins with none).
size_t ControlLinesEnd(std::string_view text);
// A line that starts with kKludgeMark is a control line: tossers route by it and the display
// reads the points from it.
// Forwarded text: its control lines start with "@" instead, so they stay readable and steer no
// tosser to the old addressee.
void DisarmControlLines(State& state);
// Quoted text: its control lines are left out, and with 4D addressing its SEEN-BY, tear and
// origin lines.
void DropControlLines(State& state);
// The notice in front of each carbon copy, naming the message's own addressee.
std::string CarbonCopyNotice(State& state);
// The three ForwardLines, each followed by CR LF, and an empty line; empty when there are none.
std::string ForwardPreamble(const State& state);
// The three lines of a forward, describing the shown message and who forwards it.
void BuildForwardLines(State& state);
