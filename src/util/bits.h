// Bit operations on the 16-bit words of the message formats (the attribute word); bit 0..15.
#pragma once
#include <concepts>
#include <cstdint>

template <typename Word>
concept Word16 = std::integral<Word> && sizeof(Word) == 2;

template <Word16 Word>
constexpr bool TestBit(Word word, int bit) {
  return (static_cast<uint16_t>(word) >> bit) & 1u;
}

template <Word16 Word>
constexpr void SetBit(Word& word, int bit) {
  word = static_cast<Word>(static_cast<uint16_t>(word) | (1u << bit));
}

template <Word16 Word>
constexpr void ClearBit(Word& word, int bit) {
  word = static_cast<Word>(static_cast<uint16_t>(word) & ~(1u << bit));
}

template <Word16 Word>
constexpr void ToggleBit(Word& word, int bit) {
  if (TestBit(word, bit))
    ClearBit(word, bit);
  else
    SetBit(word, bit);
}
