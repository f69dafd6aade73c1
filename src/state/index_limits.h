// The sizes of a keyed index that its records are declared with; the rest of the on-disk layout
// is nodelist/index_format.h.
#pragma once

constexpr int kPageItems = 16;
constexpr int kMaxKeyLength = 41;
constexpr int kMaxIndexDepth = 5;
