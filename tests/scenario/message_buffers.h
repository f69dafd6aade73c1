// A fixture message put straight into the message buffers, as reading it would.
#pragma once

#include "msgbase/stored_header.h"
#include "msgbase/stored_message.h"
#include "scenario/msg_fixture.h"
#include "state/state.h"

inline void PutInMessageBuffers(State& state, const FixtureMessage& m) {
  const std::string bytes = MessageBytes(m);
  state.msgbase.current = DecodeStoredHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
  SetMessageText(state.msgbase, std::string_view(bytes).substr(kHeaderSize));
}
