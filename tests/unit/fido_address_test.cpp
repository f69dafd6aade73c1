/*
 * Checks reading a FidoNet address from the start of a text and writing one back. The reader
 * reports the kind of result and how many characters the address took, so a caller can go on
 * behind it.
 */
#include <gtest/gtest.h>

#include "util/fido_address.h"

namespace {

// Zone and point may be missing and then read as 0, but a separator without its number is no
// address. Text after the address is left alone: "3:512/3)" takes 7 characters. A number above
// 32767 is out of range, yet the length still covers all its digits.
TEST(FidoAddress, ReadsTheAddressAtTheStartOfAText) {
  struct Case {
    const char* text;
    AddressReading reading;
    FidoAddress address;
    size_t length;
  } cases[] = {
      {"2:2426/100.7", AddressReading::Read, {2, 2426, 100, 7}, 12},
      {"2:2426/100", AddressReading::Read, {2, 2426, 100, 0}, 10},
      {"2426/100.7 1234abcd", AddressReading::Read, {0, 2426, 100, 7}, 10},
      {"1:234/567.3@fidonet 00000001", AddressReading::Read, {1, 234, 567, 3}, 11},
      {"3:512/3)", AddressReading::Read, {3, 512, 3, 0}, 7},
      {"2:2426", AddressReading::NotAnAddress, {}, 0},
      {"2:2426/", AddressReading::NotAnAddress, {}, 0},
      {"2:2426/100.", AddressReading::NotAnAddress, {}, 0},
      {":2426/100", AddressReading::NotAnAddress, {}, 0},
      {" 2:2426/100", AddressReading::NotAnAddress, {}, 0},
      {"2:32768/1", AddressReading::OutOfRange, {}, 9},
      {"2:1/1.99999999999", AddressReading::OutOfRange, {}, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts with nines so that a zone or point the reader failed to set to 0 would show.
    FidoAddress a{9, 9, 9, 9};
    size_t length = 0;
    EXPECT_EQ(ReadFidoAddress(c.text, a, length), c.reading);
    if (c.reading != AddressReading::NotAnAddress) {
      EXPECT_EQ(length, c.length);
    }
    if (c.reading != AddressReading::Read) continue;
    EXPECT_EQ(FidoAddressText(a), FidoAddressText(c.address));
    EXPECT_EQ(a.zone, c.address.zone);
  }
}

TEST(FidoAddress, TextLeavesOutAMissingZoneAndPointZero) {
  EXPECT_EQ(FidoAddressText({2, 2426, 100, 7}), "2:2426/100.7");
  EXPECT_EQ(FidoAddressText({2, 2426, 100, 0}), "2:2426/100");
  EXPECT_EQ(FidoAddressText({0, 2426, 100, 7}), "2426/100.7");
}

}  // namespace
