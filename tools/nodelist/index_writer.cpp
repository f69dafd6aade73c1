#include "index_writer.h"

#include <algorithm>

#include "nodelist/index_format.h"

namespace {

// Most keys a tree of `levels` full pages holds: 17^levels - 1.
long long CapacityOfLevels(int levels) {
  // Each step puts a full page on top of 17 subtrees of the capacity so far: 16, then 16 * 17 + 16
  // = 288, then 4912.
  long long capacity = 0;
  for (int level = 0; level < levels; ++level) capacity = capacity * (kPageItems + 1) + kPageItems;
  return capacity;
}

int LevelsFor(size_t keys) {
  int levels = 1;
  while (CapacityOfLevels(levels) < static_cast<long long>(keys)) ++levels;
  return levels;
}

// One item of a page record: data reference, right page, length byte and key.
void PutPageItem(uint8_t* raw, int keyLength, int item, int16_t dataRef, int16_t rightPage, const uint8_t* key,
                 size_t length) {
  // Items count from 0 here, but IndexItemOffset is given numbers from 1.
  uint8_t* slot = raw + IndexItemOffset(keyLength, item + 1);
  PutWord(slot, dataRef);
  PutWord(slot + 2, rightPage);
  // A longer key is cut, so that it cannot run into the next item's slot.
  length = std::min<size_t>(length, static_cast<size_t>(keyLength));
  slot[4] = static_cast<uint8_t>(length);
  std::copy(key, key + length, slot + 5);
}

// A zero-filled page record at the end of the image, its item count and left page set.
uint8_t* AppendEmptyPage(std::vector<uint8_t>& image, int keyLength, int items, int16_t leftPage) {
  const size_t start = image.size();
  image.resize(start + static_cast<size_t>(IndexPageSize(keyLength)), 0);
  uint8_t* raw = &image[start];
  raw[0] = static_cast<uint8_t>(items);
  PutWord(raw + 1, leftPage);
  return raw;
}

// The spread of keys over the children of a page: each subtree takes the fewest levels its keys
// need, and the keys are spread evenly, so no page is empty and the depth stays that of the
// fullest tree.
struct Spread {
  size_t children = 0;
  size_t childKeys = 0;  // keys in the children together
  // The first childKeys % children subtrees take one key more: 299 keys over 2 children become 150
  // and 149.
  size_t SizeOf(size_t child) const { return childKeys / children + (child < childKeys % children ? 1 : 0); }
};

Spread SpreadOver(size_t count, int levels) {
  const long long childCapacity = CapacityOfLevels(levels - 1);
  Spread spread;
  // Rounds (count + 1) / (childCapacity + 1) up, as every child but the last is followed by a key
  // kept in the parent. For 17 keys on two levels that is 34 / 17 = 2 children, with 16 keys in
  // them and 1 in the root.
  spread.children = static_cast<size_t>((static_cast<long long>(count) + 1 + childCapacity) / (childCapacity + 1));
  spread.childKeys = count - (spread.children - 1);
  return spread;
}

// Must split the keys exactly as TreeWriter::Write does, or the header would name the wrong root
// page. It gives 1 for no keys too, so callers handle an empty index themselves.
size_t PagesFor(size_t count) {
  const int levels = LevelsFor(count);
  if (levels == 1) return 1;
  const Spread spread = SpreadOver(count, levels);
  size_t pages = 1;
  for (size_t child = 0; child < spread.children; ++child) pages += PagesFor(spread.SizeOf(child));
  return pages;
}

// Pages are appended as they are finished, so page n is record n; the root comes last.
struct TreeWriter {
  int keyLength;
  const std::vector<IndexEntry>& entries;
  std::vector<uint8_t>& image;
  int pages = 0;

  int FinishPage(int16_t leftPage, const size_t* keys, const int16_t* rightPages, int items) {
    uint8_t* raw = AppendEmptyPage(image, keyLength, items, leftPage);
    for (int i = 0; i < items; ++i) {
      const IndexEntry& entry = entries[keys[i]];
      PutPageItem(raw, keyLength, i, entry.dataRef, rightPages[i],
                  reinterpret_cast<const uint8_t*>(entry.key.data()), entry.key.size());
    }
    return ++pages;
  }

  // Writes the subtree over keys [first, first + count) and returns its page number.
  int Write(size_t first, size_t count) {
    // Positions are kept rather than KeyViews, since the calls for the children ask keyAt for
    // other keys in between.
    size_t keys[kPageItems];
    int16_t rightPages[kPageItems] = {};
    int items = 0;
    int16_t leftPage = 0;
    const int levels = LevelsFor(count);
    if (levels == 1) {
      for (size_t i = 0; i < count; ++i) keys[items++] = first + i;
      return FinishPage(0, keys, rightPages, items);
    }
    const Spread spread = SpreadOver(count, levels);
    size_t next = first;
    for (size_t child = 0; child < spread.children; ++child) {
      const size_t size = spread.SizeOf(child);
      const auto childPage = static_cast<int16_t>(Write(next, size));
      next += size;
      if (child == 0)
        leftPage = childPage;
      else
        rightPages[items - 1] = childPage;
      // The key between two children moves up into this page, and the next child becomes its right
      // page. With 17 keys, page 1 holds keys 0 to 7, page 2 holds 9 to 16, and page 3, the root,
      // holds key 8.
      if (child + 1 < spread.children) keys[items++] = next++;
    }
    return FinishPage(leftPage, keys, rightPages, items);
  }
};

}  // namespace

void SortIndexEntries(std::vector<IndexEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
    // std::string compares as unsigned bytes, a prefix first, as CompareKeys does, but a
    // machine word at a time: names share long prefixes.
    const int order = a.key.compare(b.key);
    return order != 0 ? order < 0 : a.dataRef < b.dataRef;
  });
}

std::vector<uint8_t> HeaderRecord(int recordLength, int16_t rootPage, int16_t recordCount) {
  // A record shorter than the header words is lengthened to hold them.
  std::vector<uint8_t> record(static_cast<size_t>(std::max(recordLength, kHeaderWordsSize)), 0);
  PutWord(&record[kHeaderFirstFree], -1);
  PutWord(&record[kHeaderNumberFree], 0);
  PutWord(&record[kHeaderRootPage], rootPage);
  PutWord(&record[kHeaderRecordCount], recordCount);
  return record;
}

void AppendPage(std::vector<uint8_t>& image, int keyLength, const PageImage& page) {
  const size_t items = std::min<size_t>(page.items.size(), kPageItems);
  uint8_t* raw = AppendEmptyPage(image, keyLength, static_cast<int>(items), page.leftPage);
  for (size_t i = 0; i < items; ++i) {
    const PageItemImage& item = page.items[i];
    PutPageItem(raw, keyLength, static_cast<int>(i), item.dataRef, item.rightPage,
                reinterpret_cast<const uint8_t*>(item.key.data()), item.key.size());
  }
}

bool IndexFits(size_t count, std::string& error) {
  // `error` is set only on failure and otherwise left as it was.
  if (LevelsFor(count) > kMaxIndexDepth) {
    error = std::to_string(count) + " keys need an index deeper than " + std::to_string(kMaxIndexDepth) + " levels";
    return false;
  }
  const size_t pages = count == 0 ? 0 : PagesFor(count);
  if (pages > static_cast<size_t>(kLastRecordNumber)) {
    error = std::to_string(count) + " keys need " + std::to_string(pages) + " index pages, more than the " +
            std::to_string(kLastRecordNumber) + " record numbers a keyed file has";
    return false;
  }
  return true;
}

bool BuildIndexImage(int keyLength, const std::vector<IndexEntry>& entries,
                     std::vector<uint8_t>& image, std::string& error) {
  if (!IndexFits(entries.size(), error)) return false;
  // The root is the page finished last.
  const auto pages = static_cast<int16_t>(entries.empty() ? 0 : PagesFor(entries.size()));
  image = HeaderRecord(IndexPageSize(keyLength), pages, static_cast<int16_t>(pages + 1));
  image.reserve(static_cast<size_t>(pages + 1) * static_cast<size_t>(IndexPageSize(keyLength)));
  if (!entries.empty()) TreeWriter{keyLength, entries, image}.Write(0, entries.size());
  return true;
}
