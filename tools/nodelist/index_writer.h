// Writing keyed index files: pages packed in the reader's layout, and a B-tree bulk-built from
// keys in order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct IndexEntry {
  std::string key;  // at most L bytes
  int16_t dataRef = 0;
};

struct PageItemImage {
  int16_t dataRef = 0;
  int16_t rightPage = 0;
  std::string key;
};

struct PageImage {
  int16_t leftPage = 0;
  std::vector<PageItemImage> items;  // at most 16 for a sound page
};

// Key order, and equal keys by ascending data reference.
void SortIndexEntries(std::vector<IndexEntry>& entries);

// Record 0 of a keyed file: no free chain, the root page and the record count; zero-filled to
// recordLength.
std::vector<uint8_t> HeaderRecord(int recordLength, int16_t rootPage, int16_t recordCount);

// Appends one page record of IndexPageSize(keyLength) bytes, unused slots zero. Only the first
// 16 items and the first keyLength bytes of each key fit and are written.
void AppendPage(std::vector<uint8_t>& image, int keyLength, const PageImage& page);

// Whether `count` keys fit a B-tree of 16-item pages no deeper than five levels with page numbers
// up to 32767; the reason when they do not.
bool IndexFits(size_t count, std::string& error);

// A whole index file over entries sorted by SortIndexEntries: the header, then the pages in
// record order; false (with the reason) when they do not fit.
bool BuildIndexImage(int keyLength, const std::vector<IndexEntry>& entries,
                     std::vector<uint8_t>& image, std::string& error);
