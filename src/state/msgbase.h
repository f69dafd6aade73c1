// Stored message buffers and the current area with its numbering.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/jam_base.h"
#include "platform/files.h"
#include "state/config.h"

// The stored header's size: a *.MSG file shorter than this is damaged.
constexpr int kHeaderSize = 190;
// The longest text a message may hold; a longer one is shown as far as this and never saved.
constexpr size_t kMaxMessageText = size_t{1} << 20;

// The current message, decoded once by its area's read and built by composing; each format's write
// encodes it. Attributes are the 16 message attribute bits (kAttr* in msgbase/stored_message.h),
// which the screens and the header menu work on; a JAM message's bits are mapped to them.
struct ShownMessage {
  std::string fromName, toName, subject;  // as stored, at most 36, 36 and 72 bytes
  std::string dateText;    // the stored date as shown, byte for byte (at most 20)
  uint32_t dateWritten = 0;  // the same in seconds, 0 when unreadable
  int16_t origNet = 0, origNode = 0, destNet = 0, destNode = 0;
  int16_t cost = 0, timesRead = 0;
  uint16_t attributes = 0;
  int16_t replyTo = 0, nextReply = 0;  // message numbers, 0 for none
};

// Decoded working copy of the current message's addressing.
struct MessageFields {
  std::string FromName;  // at most 36
  std::string ToName;    // at most 36
  std::string Subject;   // at most 72
  int16_t OrigNet = 0, OrigNode = 0, FromPoint = 0;
  int16_t DestNet = 0, DestNode = 0, ToPoint = 0;
  // With 4D addressing: the zones, 0 where no line of the message names one.
  int16_t origZone = 0, destZone = 0;
  int16_t TimesRead = 0;
};

// The area being read: which one, where its files are, and its numbering. CurrentArea,
// MailDirectory and Name change only through SelectArea; Move copies the whole cursor and puts it
// back.
struct AreaCursor {
  int16_t CurrentArea = 0;    // 0..AreaCount; 0 is the net mail area
  std::string MailDirectory;  // at most kDirectoryLength; ends with its separator, empty = current directory
  std::string name;           // as the area table names it
  AreaFormat format = AreaFormat::MsgDirectory;  // for a JAM base MailDirectory is the base's path
  int16_t MessageCount = 0;
  int16_t LowMessage = 0;
  int16_t HighMessage = 0;
  int16_t LastRead = 0;
  int16_t CurrentMessage = 0;  // need not exist as a file
  // The number a tosser's high-water mark in 1.MSG records (0 without a mark): new messages are
  // numbered above it. The mark itself is never counted or shown.
  int16_t highWaterNumber = 0;
  DirectoryStamp scanned;      // the directory when its message files were last counted
};

// What reading the current message's file found.
enum class ShownFile : uint8_t {
  Whole,    // header and text read (a text beyond kMaxMessageText is held up to it: textCut)
  Missing,  // no file of that number: the buffers hold nothing of it
  Damaged,  // shorter than a header, or a JAM message that cannot be read whole: shown as such and
            // never written to, but killed
};

// What the lists and the reply links need of one message, read without its text.
struct MessageSummary {
  uint32_t number = 0;
  bool read = false;  // the fields below have been read from the area
  std::string fromName, toName, subject;
  uint32_t dateWritten = 0;
  uint32_t replyTo = 0, reply1st = 0;  // the stored reply numbers, 0 for none
  std::string msgId, replyId;          // the MSGID and REPLY values, empty for none
};

// The current area's message numbers with the summaries read of them so far, kept while the user
// stays in that area: the lists read a summary when they first need it and keep it. Entering an
// area drops them; they also name the area they were read in, so that a use in another one (the
// target of Move) starts afresh.
struct AreaSummaries {
  int16_t areaNumber = -1;
  std::string directory;
  AreaFormat format = AreaFormat::MsgDirectory;
  bool listed = false;     // entries hold the area's numbers as seen at `stamp` or `modCounter`
  DirectoryStamp stamp;    // a directory: before it was listed
  uint32_t modCounter = 0;  // a JAM base: its ModCounter when listed
  std::vector<MessageSummary> entries;  // in the order of their numbers
};

struct MsgbaseState {
  ShownMessage current;
  // The current message's text, held whole, its control lines in it as a *.MSG text keeps them.
  // Always: not empty, the text runs to the first NUL and
  // the last byte is a NUL. Position p (1-based) in the algorithms is MessageText[p - 1].
  std::vector<uint8_t> MessageText = std::vector<uint8_t>(1, 0);
  MessageFields fields;
  ShownFile shown = ShownFile::Missing;
  bool textCut = false;        // the stored text runs beyond kMaxMessageText
  long long shownFileSize = 0;  // of the file read last, for the damaged message's header
  std::string damage;           // why a JAM message is damaged, for its header

  // The current area's base when it is a JAM base (open while the area is the current one).
  JamBase jam;

  AreaCursor area;
  AreaSummaries summaries;
  bool MovedForward = true;  // the last move went forward (Next, or entering an area)
};
