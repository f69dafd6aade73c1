// A JAM message base (the files base.jhr, .jdt, .jdx and .jlr) as a mail area: scanning and
// numbering, reading into a DecodedMessage, marking read, writing, changing and killing messages,
// and the user's last-read record. Shares the base with tossers and other readers: every update
// holds the byte-0 lock of .jhr, starts from what is on disk now and raises ModCounter. A base or
// message that cannot be read whole is reported damaged and is never written into.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/decoded_message.h"
#include "platform/binary_files.h"

// Attribute bits of a JAM message header.
enum JamAttribute : uint32_t {
  kJamLocal = 0x00000001,
  kJamInTransit = 0x00000002,
  kJamPrivate = 0x00000004,
  kJamRead = 0x00000008,
  kJamSent = 0x00000010,
  kJamKillSent = 0x00000020,
  kJamArchiveSent = 0x00000040,
  kJamHold = 0x00000080,
  kJamCrash = 0x00000100,
  kJamImmediate = 0x00000200,
  kJamDirect = 0x00000400,
  kJamGate = 0x00000800,
  kJamFileRequest = 0x00001000,
  kJamFileAttach = 0x00002000,
  kJamTruncFile = 0x00004000,
  kJamKillFile = 0x00008000,
  kJamReceiptRequest = 0x00010000,
  kJamConfirmRequest = 0x00020000,
  kJamOrphan = 0x00040000,
  kJamEncrypt = 0x00080000,
  kJamCompress = 0x00100000,
  kJamEscaped = 0x00200000,
  kJamForcePickup = 0x00400000,
  kJamTypeLocal = 0x00800000,
  kJamTypeEcho = 0x01000000,
  kJamTypeNet = 0x02000000,
  kJamNoDisplay = 0x20000000,
  kJamLocked = 0x40000000,
  kJamDeleted = 0x80000000,
};

// One .jdx record: the CRC of the receiver's name, where the header starts in .jhr.
struct JamIndexRecord {
  uint32_t receiverCrc = 0;
  uint32_t headerOffset = 0;
};
constexpr uint32_t kJamNoHeader = 0xFFFFFFFF;  // both words of a killed message's index record

// An open base. Invariant while `exists` and not `damaged`: index holds the .jdx as read when
// modCounter was read; message number n is index[n - baseMsgNum].
struct JamBase {
  std::string path;  // without extension: "/fido/echo/korvane" for korvane.jhr ...
  BinaryFile jhr, jdt, jdx;
  bool exists = false;    // false: no .jhr yet, an empty area that the first write creates
  bool writable = false;  // the files opened for writing
  bool damaged = false;   // the base cannot be read: nothing is written into it
  std::string damage;     // why
  uint32_t modCounter = 0, activeMsgs = 0, baseMsgNum = 1;
  std::vector<JamIndexRecord> index;
  int lockWaitMs = 10000;  // how long an update waits for another program's lock
};

enum class JamResult {
  Ok,
  NoMessage,    // no such number, or a deleted one
  Damaged,      // the base or the message cannot be read; nothing was written
  Locked,       // another program held the lock for all of lockWaitMs; nothing was written
  ReadOnly,     // the base's files cannot be written
  WriteFailed,  // the disk refused a write (the base may hold an unreferenced tail, never a torn record)
};

// Opens and scans a base: the fixed header and the whole index. Ok also when the base does not
// exist yet (exists false); Damaged for a base that cannot be read (base.damage says why).
JamResult OpenJamBase(const std::string& path, JamBase& base);
// Reads the fixed header again, and the index when another program changed the base.
JamResult RefreshJamBase(JamBase& base);

// Messages the index holds (killed records left out); messages that only carry the Deleted
// attribute are counted until a move passes over them.
uint32_t JamMessageCount(const JamBase& base);
// The lowest and highest existing message numbers; 0 in an empty base.
uint32_t JamLowMessage(const JamBase& base);
uint32_t JamHighMessage(const JamBase& base);
// False for numbers outside the index, killed index records and headers with the Deleted bit; a
// damaged message exists (it is shown as damaged).
bool JamMessageExists(const JamBase& base, uint32_t number);
// The next existing number above `number`, or the one before it below; 0 when there is none.
uint32_t JamNextMessage(const JamBase& base, uint32_t number);
uint32_t JamPreviousMessage(const JamBase& base, uint32_t number);
// The numbers whose index records lead to a header, from the index alone (no header is read): a
// header found Deleted or unreadable later is the reader's to leave out.
std::vector<uint32_t> JamIndexedNumbers(const JamBase& base);

// Reads a message whole. Damaged: message.damaged is set and what could be read is filled in.
JamResult ReadJamMessage(const JamBase& base, uint32_t number, DecodedMessage& message);
// The same without the text, for the lists: everything but `text`, and the same results (a text
// that runs past the end of .jdt makes the message damaged here too).
JamResult ReadJamMessageHeader(const JamBase& base, uint32_t number, DecodedMessage& message);
// Counts a showing: TimesRead + 1, and the Read attribute when the message is to userName (names
// compared in capitals).
JamResult MarkJamMessageRead(JamBase& base, uint32_t number, const std::string& userName);

enum class JamMessageKind { Echomail, Netmail };
// Appends a new message: its number goes to *number. A new message gets Local and TypeEcho or
// TypeNet; a moved one (moved true) keeps its attributes and gains only the type. Control lines
// come from message.controlLines and from the ^A and trailing SEEN-BY lines of message.text;
// INTL, FMPT and TOPT fill the addresses and are not stored. message.replyTo links the new
// message into its parent's reply chain.
JamResult WriteJamMessage(JamBase& base, const DecodedMessage& message, JamMessageKind kind, bool moved,
                          uint32_t* number);
// A changed message: new names, addresses, subject, date, attributes, control lines and text for
// `number`; its times read and reply links stay. The new header is appended and the old one marked
// Deleted with text length 0; the index points at the new one.
JamResult ReplaceJamMessage(JamBase& base, uint32_t number, const DecodedMessage& message);
// Kills a message: the Deleted attribute, both index words FFFFFFFF, ActiveMsgs - 1.
JamResult RemoveJamMessage(JamBase& base, uint32_t number);
// Kills a damaged message of a sound base by its index record alone (both words FFFFFFFF,
// ActiveMsgs - 1): its header is not trusted and stays as it is. NoMessage for a whole message.
JamResult RemoveDamagedJamMessage(JamBase& base, uint32_t number);

// The user's record of the .jlr file; zeros when there is no file or no record for the user.
struct JamLastRead {
  uint32_t lastRead = 0, highRead = 0;
};
JamLastRead GetJamLastRead(const JamBase& base, const std::string& userName);
// Stores the user's record: the whole .jlr is replaced at once, so a crash leaves the old record or
// the new one.
JamResult SetJamLastRead(JamBase& base, const std::string& userName, JamLastRead lastRead);

// CRC-32 of a text with A..Z taken as a..z, seed FFFFFFFF, no final inversion (names, MSGID,
// REPLY, the user of a last-read record).
uint32_t JamCrc(std::string_view text);

// The attribute bits of a *.MSG header (AttributeBit positions) as JAM bits and back. Bits
// without a counterpart on the other side are dropped.
uint32_t JamAttributesFromStored(uint16_t storedBits);
uint16_t StoredAttributesFromJam(uint32_t jamBits);
