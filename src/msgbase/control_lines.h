// Everything 4D addressing (POINT ADDRESS) changes in what is written and shown, kept together:
// the control lines of a new message (INTL, TOPT/FMPT, MSGID, REPLY, TZUTC), the tear and origin
// lines of echomail, the date form, and the zones and addresses read back out of a message.
// Without POINT ADDRESS every function here gives the classic result (or nothing).
#pragma once
#include <cstdint>
#include <string>

#include "state/state.h"
#include "util/fido_address.h"

// A control line: ^A, the text, CR, LF.
std::string KludgeLine(const std::string& text);

// The point's own zone; 0 without 4D addressing.
int16_t OwnZone(const State& state);
// The own address as the header screen of a new message shows it: "net/node", or with 4D
// addressing "zone:net/node.point".
std::string OwnAddressText(const State& state);

// With 4D addressing, who forwards or copies a message: the user's name and full address,
// "Tom Gardner (2:2426/100.7)"; empty without it.
std::string ForwarderText(const State& state);

// The date field of a new header: " 5 May 87 09:05:03", or with 4D addressing the standard
// "05 May 87  09:05:03".
std::string HeaderDateTime(State& state);

// False for a save that keeps a message's own lines: a change of an existing message, and Move.
bool CreatesNewMessage(const State& state);
// The lines at the start of a saved text. Classic: TOPT and FMPT for the points of the
// addressing fields. 4D: for netmail INTL, TOPT and FMPT, then MSGID, REPLY (a reply to a
// message with a MSGID) and TZUTC; each line is ^A, the text, CR, LF. Empty for a change or move.
std::string ControlLines(State& state);
// The end of a 4D echomail text: the tear line and the origin line, each ended by CR LF. Empty
// for netmail, for a change or a move, and without 4D addressing.
std::string EchoTrailer(const State& state);
// A new MSGID serial: the time in seconds, raised above every serial handed out before (kept in
// a file beside the configuration; a file that cannot be written is passed over).
uint32_t NextMsgIdSerial(State& state);

// The value of the first ^A line of text that starts with tag ("MSGID:"), blanks after the tag
// removed; false when there is none.
bool KludgeValue(const uint8_t* text, const char* tag, std::string& value);
// With 4D addressing: origZone and destZone of the shown message from its INTL line, the origin
// zone from its MSGID when it has no INTL. Classic: both 0.
void DecodeZones(State& state);
// With 4D addressing, " On " and the sender's address from the origin line, or else the MSGID,
// of the shown message; empty when it has neither, and always without 4D addressing.
std::string EchoSenderAddress(const State& state);
// With 4D addressing, destZone := the zone typed in front of an address (the "1" of
// "1:234/567", SplitZone), or the own zone when none was typed. Classic: nothing.
void TakeTypedZone(State& state, const std::string& zone);
// The reply's addressee and subject from the shown message (4D addressing): the zone from its
// INTL origin or its MSGID, the point from its MSGID or FMPT, the own zone where none says; its
// MSGID for the REPLY line; "Re: " in front of the subject. Classic: nothing changes.
void AddressReply(State& state);
// The subject offered for a reply: "Re: " in front unless it starts with "Re:" in any case.
std::string ReplySubject(const std::string& subject);
// With 4D addressing, true for the lines a quoting reply leaves out beside the control lines:
// SEEN-BY lines, the tear line and the origin line.
bool LeftOutOfQuote(const State& state, const std::string& line);
