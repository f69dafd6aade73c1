// Reply chains: which message the current one replies to, its first reply, and the whole thread
// as an indented tree. Links come from the reply numbers a format stores (JAM's reply links, the
// *.MSG header's) and from MSGID/REPLY control lines.
#pragma once
#include <vector>

#include "state/state.h"

// For each message of `messages` (in number order): the entry it replies to, -1 for none found.
std::vector<int> ParentEntries(const std::vector<MessageSummary>& messages);

// Key -: the message the current one replies to; a bell when there is none.
void ReplyParentCommand(State& state);
// Key +: the current message's first reply; a bell when there is none.
void FirstReplyCommand(State& state);
// Key T: the thread of the current message as a tree (author, subject, date); Enter reads the
// message under the cursor, Esc goes back.
void ThreadCommand(State& state);
