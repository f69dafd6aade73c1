// Composing and saving messages.
#pragma once
#include <cstdint>
#include <string>

// What the composing command asked for; the commands after the header ask it through the
// questions of compose/request.h.
enum class ComposeKind : uint8_t {
  New,           // Enter
  Reply,         // Reply: an empty text to the shown message's sender
  QuotingReply,  // '>': a reply that starts from the shown text, quoted
  Change,        // Change: the shown message edited and saved over its own file
  Forward,       // Forward: the shown text saved at once to a new addressee
  Move,          // Move: the shown message saved at once into another area
};

// ComposeState::request: set by each composing command, read by header entry, saving and the editor; kept until the
// next composing command sets it.
struct ComposeRequest {
  ComposeKind kind = ComposeKind::New;
  std::string EditTitle;    // at most 64
  bool Broadcast = false;   // one copy per address of AddressListFile
  bool CarbonCopy = false;  // set by the editor's carbon-copy command
};

struct ComposeState {
  ComposeRequest request;
  // The editor's file writing (^K W) appends instead of creating the file anew.
  bool appendFlag = false;
  // The last save wrote every copy it meant to; the commands that remove the original after a
  // save (Forward without a copy, Move) look at it.
  bool saved = false;
  // The MSGID value of the message a reply answers (4D addressing); empty for other messages.
  std::string replyMsgId;
  // The last MSGID serial handed out in this run, in case its file could not be written.
  uint32_t lastMsgIdSerial = 0;
};
