// A fixture message put straight into the message buffers, as reading it would.
#pragma once
#include <algorithm>
#include <cstring>

#include "scenario/msg_fixture.h"
#include "state/state.h"

inline void PutInMessageBuffers(State& state, const FixtureMessage& m) {
  const std::string bytes = MessageBytes(m);
  std::memcpy(state.msgbase.MessageHeader, bytes.data(), kHeaderSize);
  std::memset(state.msgbase.MessageText, 0, kMessageTextSize);
  std::memcpy(state.msgbase.MessageText, bytes.data() + kHeaderSize,
              std::min<size_t>(bytes.size() - kHeaderSize, kMessageTextSize - 1));
}
