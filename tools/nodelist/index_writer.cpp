#include "index_writer.h"

#include <algorithm>

#include "nodelist/index_format.h"

namespace {

// Most keys a tree of `levels` full pages holds: 17^levels - 1.
long long CapacityOfLevels(int levels) {
  long long capacity = 0;
  for (int level = 0; level < levels; ++level) capacity = capacity * (kPageItems + 1) + kPageItems;
  return capacity;
}

int LevelsFor(size_t keys) {
  int levels = 1;
  while (CapacityOfLevels(levels) < static_cast<long long>(keys)) ++levels;
  return levels;
}

struct TreeBuilder {
  const std::vector<IndexEntry>& entries;
  std::vector<PageImage> pages;  // pages[i] is page i + 1

  // Builds the subtree over entries[first, first + count) and returns its page number. Each
  // subtree takes the fewest levels its keys need, and the keys are spread evenly over the
  // children, so no page is empty and the depth stays that of the fullest tree.
  int Build(size_t first, size_t count) {
    PageImage page;
    const int levels = LevelsFor(count);
    if (levels == 1) {
      for (size_t i = 0; i < count; ++i)
        page.items.push_back({entries[first + i].dataRef, 0, entries[first + i].key});
    } else {
      const long long childCapacity = CapacityOfLevels(levels - 1);
      const size_t children = static_cast<size_t>((count + 1 + childCapacity) / (childCapacity + 1));
      const size_t childKeys = count - (children - 1);
      size_t next = first;
      for (size_t child = 0; child < children; ++child) {
        const size_t size = childKeys / children + (child < childKeys % children ? 1 : 0);
        const int childPage = Build(next, size);
        next += size;
        if (child == 0) {
          page.leftPage = static_cast<int16_t>(childPage);
        } else {
          page.items.back().rightPage = static_cast<int16_t>(childPage);
        }
        if (child + 1 < children) {
          page.items.push_back({entries[next].dataRef, 0, entries[next].key});
          ++next;
        }
      }
    }
    pages.push_back(std::move(page));
    return static_cast<int>(pages.size());
  }
};

}  // namespace

void SortIndexEntries(std::vector<IndexEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
    const int order = CompareKeys(a.key, b.key);
    return order != 0 ? order < 0 : a.dataRef < b.dataRef;
  });
}

std::vector<uint8_t> HeaderRecord(int recordLength, int16_t rootPage, int16_t recordCount) {
  std::vector<uint8_t> record(static_cast<size_t>(std::max(recordLength, kHeaderWordsSize)), 0);
  PutWord(&record[kHeaderFirstFree], -1);
  PutWord(&record[kHeaderNumberFree], 0);
  PutWord(&record[kHeaderRootPage], rootPage);
  PutWord(&record[kHeaderRecordCount], recordCount);
  return record;
}

void AppendPage(std::vector<uint8_t>& image, int keyLength, const PageImage& page) {
  const size_t start = image.size();
  image.resize(start + IndexPageSize(keyLength), 0);
  uint8_t* raw = &image[start];
  const size_t items = std::min<size_t>(page.items.size(), kPageItems);
  raw[0] = static_cast<uint8_t>(items);
  PutWord(raw + 1, page.leftPage);
  for (size_t i = 0; i < items; ++i) {
    const PageItemImage& item = page.items[i];
    uint8_t* slot = raw + IndexItemOffset(keyLength, static_cast<int>(i) + 1);
    PutWord(slot, item.dataRef);
    PutWord(slot + 2, item.rightPage);
    const size_t length = std::min<size_t>(item.key.size(), static_cast<size_t>(keyLength));
    slot[4] = static_cast<uint8_t>(length);
    std::copy(item.key.begin(), item.key.begin() + static_cast<long>(length), slot + 5);
  }
}

bool BuildIndexImage(int keyLength, const std::vector<IndexEntry>& entries,
                     std::vector<uint8_t>& image, std::string& error) {
  if (LevelsFor(entries.size()) > kMaxIndexDepth) {
    error = std::to_string(entries.size()) + " keys need an index deeper than " +
            std::to_string(kMaxIndexDepth) + " levels";
    return false;
  }
  TreeBuilder builder{entries, {}};
  const int root = entries.empty() ? 0 : builder.Build(0, entries.size());
  if (builder.pages.size() > static_cast<size_t>(kLastRecordNumber)) {
    error = std::to_string(entries.size()) + " keys need " + std::to_string(builder.pages.size()) +
            " index pages, more than the " + std::to_string(kLastRecordNumber) +
            " record numbers a keyed file has";
    return false;
  }
  const auto records = static_cast<int16_t>(builder.pages.size() + 1);
  image = HeaderRecord(IndexPageSize(keyLength), static_cast<int16_t>(root), records);
  for (const PageImage& page : builder.pages) AppendPage(image, keyLength, page);
  return true;
}
