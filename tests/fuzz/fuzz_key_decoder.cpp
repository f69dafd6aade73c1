// Terminal input of any bytes, decoded as the terminal backend does: bytes arrive in chunks into
// a 256-byte buffer, a sequence cut off between chunks may meet the Esc timeout. Every step
// makes progress, gives a sound keystroke, and decides as it would with all bytes at hand. Between
// the marks of a bracketed paste the bytes are decoded as pasted text, as the backend does.
//
// Input: one byte of arrival pattern (bits 0..3 chunk length - 1, bit 4 a pause after every
// chunk), then the bytes typed.
#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

constexpr size_t kPendingSize = 256;  // the terminal backend's buffer

bool SameKey(KeyStroke a, KeyStroke b) { return a.ch == b.ch && a.scan == b.scan; }

DecodeResult Decode(bool pasting, const uint8_t* bytes, size_t length, KeyStroke* key) {
  return pasting ? DecodePastedKey(bytes, length, false, key) : DecodeKey(bytes, length, key);
}

DecodeResult DecodeTimedOut(bool pasting, const uint8_t* bytes, size_t length, KeyStroke* key) {
  return pasting ? DecodePastedKey(bytes, length, true, key) : DecodeAfterTimeout(bytes, length, key);
}

void CheckStep(const DecodeResult& result, size_t available, KeyStroke key) {
  if (result.status == DecodeStatus::NeedMore) return;
  fuzz::Check(result.length >= 1 && result.length <= available, "a step that takes no byte or more than it has");
  if (result.status == DecodeStatus::Consumed)
    fuzz::Check(key.ch != 0 || key.scan != 0, "an extended key without a scan code");
}

// A decision taken on the bytes so far must be the one taken on everything that follows too:
// otherwise what a key means would depend on how the terminal's reads happened to split it.
void CheckStable(bool pasting, const DecodeResult& result, KeyStroke key, const uint8_t* bytes, size_t allLength) {
  if (result.status == DecodeStatus::NeedMore) return;
  KeyStroke full{};
  const DecodeResult again = Decode(pasting, bytes, allLength, &full);
  fuzz::Check(again.status == result.status && again.length == result.length,
              "the decision changed when more bytes followed");
  if (result.status == DecodeStatus::Consumed) fuzz::Check(SameKey(full, key), "the key changed when more bytes followed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t chunk = (data[0] & 0x0F) + 1;
  const bool pauses = (data[0] & 0x10) != 0;
  const uint8_t* input = data + 1;
  const size_t inputLength = size - 1;

  uint8_t pending[kPendingSize];
  size_t pendingLength = 0;
  size_t arrived = 0;       // input bytes moved into pending so far
  size_t decodedUpTo = 0;   // input offset of pending[0]
  bool pasting = false;
  while (arrived < inputLength || pendingLength > 0) {
    const size_t take = std::min({chunk, inputLength - arrived, kPendingSize - pendingLength});
    std::memcpy(pending + pendingLength, input + arrived, take);
    pendingLength += take;
    arrived += take;
    const bool timedOut = pauses || arrived == inputLength || pendingLength == kPendingSize;
    while (pendingLength > 0) {
      KeyStroke key{};
      DecodeResult result = Decode(pasting, pending, pendingLength, &key);
      CheckStep(result, pendingLength, key);
      CheckStable(pasting, result, key, input + decodedUpTo, inputLength - decodedUpTo);
      if (result.status == DecodeStatus::NeedMore) {
        if (!timedOut) break;
        result = DecodeTimedOut(pasting, pending, pendingLength, &key);
        fuzz::Check(result.status != DecodeStatus::NeedMore, "still waiting after the timeout");
        CheckStep(result, pendingLength, key);
      }
      if (result.status == DecodeStatus::Consumed) {
        const bool mark = IsPasteMark(key);
        fuzz::Check(!pasting || key.ch != 0 || key.scan == kScanPasteEnd, "a pasted byte became a special key");
        fuzz::Check(!pasting || key.ch == 13 || key.ch == 9 || key.ch >= 32 || mark, "a pasted control byte");
        if (mark) pasting = key.scan == kScanPasteBegin;
      }
      std::memmove(pending, pending + result.length, pendingLength - result.length);
      pendingLength -= result.length;
      decodedUpTo += result.length;
    }
  }
  return 0;
}
