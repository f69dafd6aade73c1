// A fixture message put straight into the message buffers, as reading it would.
#pragma once
#include <algorithm>
#include <cstring>

#include "msgbase/stored_message.h"
#include "scenario/msg_fixture.h"
#include "state/state.h"

inline void PutInMessageBuffers(State& state, const FixtureMessage& m) {
  const std::string bytes = MessageBytes(m);
  std::memcpy(state.msgbase.MessageHeader, bytes.data(), kHeaderSize);
  SetMessageText(state.msgbase, std::string_view(bytes).substr(kHeaderSize));
}
