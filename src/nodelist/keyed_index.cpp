/*
 * Reads fixed-length record files and walks the B-tree indexes stored in them. An index remembers
 * its position as a path of pages and item numbers from the root, so a find sets the position and
 * IndexNext or IndexPrevious moves on from it. Pages come through one pool in state.nodelist that
 * the open indexes share, and ResetPagePool gives its order list the form the fetches rely on.
 * Operations report through IndexStatusOK, while a fault is kept apart: false without a fault
 * means not found or no more entries.
 */
#include "nodelist/keyed_index.h"

#include <algorithm>
#include <vector>

#include "util/text.h"

namespace {

constexpr size_t kMaxFileName = 64;

// Notes the first failure for the caller to report; the operation stops with IndexStatusOK false.
bool Fail(State& state, const KeyedFileFault& fault) {
  // No function here clears the fault again. Returning false lets callers report and leave in one
  // statement.
  NodelistState& nodelist = state.nodelist;
  if (!KeyedFileFailed(state)) nodelist.fault = fault;
  nodelist.IndexStatusOK = false;
  return false;
}
bool Fail(State& state, FileResult code, const std::string& name, long record) {
  return Fail(state, KeyedFileFault{code, false, name, record});
}
// Damaged contents are noted with kFileOk as the result, because the read itself went well; the
// flag alone marks them.
bool FailDamaged(State& state, const std::string& name, long page) {
  return Fail(state, KeyedFileFault{kFileOk, true, name, page});
}

// Reads record n whole; false on any failure.
bool ReadRecord(State& state, KeyedDataFile& file, long record, uint8_t* buffer) {
  if (!file.file.isOpen()) return Fail(state, kFileNotOpen, file.name, record);
  // The count covers whole records, so a cut-off last record is refused here before the file is
  // touched.
  if (record < 0 || record >= file.recordCount) return Fail(state, kFileReadPastEnd, file.name, record);
  const FileResult code = ReadFileAt(*state.host, file.file, static_cast<long long>(record) * file.recordLength, buffer,
                              file.recordLength);
  return code == kFileOk || Fail(state, code, file.name, record);
}

// Opens the file and reads its header; false when the file does not exist or failed.
bool OpenRecords(State& state, KeyedDataFile& file, const std::string& name, int recordLength) {
  CloseKeyedData(state, file);
  file.name = CutTo(name, kMaxFileName);
  // A record must hold at least the four header words read below, or the reads would run past the
  // buffer.
  file.recordLength = std::max(recordLength, kHeaderWordsSize);
  const FileResult code = OpenExistingFile(*state.host, file.name, file.file);
  // A missing file is not noted as a fault, so a caller can tell it from one that failed to open
  // or read.
  if (code == kFileNotFound) return false;
  if (code != kFileOk) return Fail(state, code, file.name, 0);
  // The division drops an incomplete record at the end: 250 bytes of 105-byte records count as 2.
  // An empty file counts 0, and reading its header then fails.
  file.recordCount = FileSizeOf(*state.host, file.file) / file.recordLength;
  std::vector<uint8_t> record(file.recordLength);
  if (!ReadRecord(state, file, 0, record.data())) return false;
  const uint8_t* header = record.data();
  file.FirstFree = GetWord(header + kHeaderFirstFree);
  file.NumberFree = GetWord(header + kHeaderNumberFree);
  file.RootPage = GetWord(header + kHeaderRootPage);
  file.headerRecordCount = GetWord(header + kHeaderRecordCount);
  return true;
}

// The index files come from another program and may be damaged or hostile, so every page
// number, item count, key length and path step is checked before it is used.
bool UnpackPage(State& state, KeyIndexFile& index, int16_t pageNumber, const uint8_t* raw,
                IndexPage& page) {
  // Items are numbered from 1. With 10-byte keys an item takes 15 bytes, so item 1 starts at byte
  // 3, item 2 at 18, and the page is 243 bytes long.
  const int keyLength = index.keyLength;
  if (raw[0] > kPageItems) return FailDamaged(state, index.records.name, pageNumber);
  page.itemCount = raw[0];
  page.leftPage = GetWord(raw + 1);
  for (int i = 1; i <= page.itemCount; ++i) {
    const uint8_t* slot = raw + IndexItemOffset(keyLength, i);
    IndexItem& item = page.items[i];
    item.dataRef = GetWord(slot);
    item.rightPage = GetWord(slot + 2);
    item.keyLength = slot[4];
    // This must come before the copy, which would otherwise write past the key's room. The page is
    // half filled at this point, so the caller must not use it after false.
    if (item.keyLength > keyLength) return FailDamaged(state, index.records.name, pageNumber);
    std::copy(slot + 5, slot + 5 + item.keyLength, item.key);
  }
  return true;
}

// The order list runs from least to most recently used. Moving buffer 1 in {0, 1, 2, 3} gives {0,
// 2, 3, 1}. The buffer must be in the list, otherwise `at + 1` would lie beyond its end.
void MarkMostRecent(PagePool& pool, int buffer) {
  int* end = pool.order + kPagePoolSize;
  int* at = std::find(pool.order, end, buffer);
  std::rotate(at, at + 1, end);
}

// Page p of the index, from the pool or read into its least recently used buffer; nullptr when it
// could not be read or is damaged. The page stays valid until the next fetch.
const IndexPage* FetchPage(State& state, KeyIndexFile& index, int16_t pageNumber) {
  // A page is recognised by its owner and number together, since indexes sharing the pool use the
  // same page numbers.
  PagePool& pool = state.nodelist.pool;
  int buffer = -1;
  for (int b = 0; b < kPagePoolSize; ++b) {
    if (pool.buffers[b].owner == index.poolId && pool.buffers[b].pageNumber == pageNumber) {
      buffer = b;
      break;
    }
  }
  if (buffer < 0) {
    // Record 0 is the header, never a page.
    if (pageNumber < 1) {
      // Callers treat 0 as "no subtree" and do not ask for it, so what arrives here is a negative
      // number from the file.
      Fail(state, kFileReadPastEnd, index.records.name, pageNumber);
      return nullptr;
    }
    buffer = pool.order[0];
    PageBuffer& slot = pool.buffers[buffer];
    slot.owner = 0;  // until the page is known to be sound
    // Sized for the longest key allowed; OpenKeyIndex keeps keyLength within that limit.
    uint8_t raw[IndexPageSize(kMaxKeyLength)];
    if (!ReadRecord(state, index.records, pageNumber, raw)) return nullptr;
    ++pool.pagesRead;
    if (!UnpackPage(state, index, pageNumber, raw, slot.page)) return nullptr;
    // The owner is set only after the page unpacked well, so a failed read leaves a buffer that no
    // open index takes for its own.
    slot.owner = index.poolId;
    slot.pageNumber = pageNumber;
  }
  MarkMostRecent(pool, buffer);
  return &pool.buffers[buffer].page;
}

// Adds a level for `page` below the current one. A sixth level, or a page already on the path
// (a loop), is reported against the page that refers to it.
bool PushLevel(State& state, KeyIndexFile& index, int16_t page, int item) {
  // Levels count from 1. The path is changed only after both checks pass, and a fault on the root
  // itself is reported against page 0.
  const int16_t from = index.pathDepth > 0 ? index.path[index.pathDepth].page : 0;
  if (index.pathDepth >= kMaxIndexDepth) return FailDamaged(state, index.records.name, from);
  for (int level = 1; level <= index.pathDepth; ++level) {
    if (index.path[level].page == page) return FailDamaged(state, index.records.name, from);
  }
  ++index.pathDepth;
  index.path[index.pathDepth] = IndexPathLevel{page, item};
  return true;
}

// A failed step leaves no current position.
void StopWalk(KeyIndexFile& index) { index.pathDepth = 0; }

// The subtree after item i of a page (item 0: the left page).
int16_t PageAfterItem(const IndexPage& page, int item) {
  // The right page of item i holds the keys between item i and item i + 1.
  return item == 0 ? page.leftPage : page.items[item].rightPage;
}

int CompareSearchKey(const KeyIndexFile& index, const std::string& key, const IndexItem& item) {
  const int order = CompareKeys(reinterpret_cast<const uint8_t*>(key.data()), key.size(),
                                item.key, item.keyLength);
  // Among equal keys the search stops before them all, so the walk on finds the lowest reference.
  if (order == 0 && index.duplicates && item.dataRef > 0) return -1;
  return order;
}

// The key is copied, so it outlasts the page, which the next fetch may replace.
void TakeItem(const IndexPage& page, int item, int16_t& dataRef, std::string& key) {
  const IndexItem& found = page.items[item];
  dataRef = found.dataRef;
  key.assign(reinterpret_cast<const char*>(found.key), found.keyLength);
}

// Descends from the root by bisection. True on an exact match (never with duplicates); else
// the position is the last key below the search key, or none.
bool CoreSearch(State& state, KeyIndexFile& index, int16_t& dataRef, std::string& key) {
  // Stored keys are no longer than keyLength, so a longer search key is cut to match. The caller's
  // string itself is changed.
  if (key.size() > static_cast<size_t>(index.keyLength)) key.resize(index.keyLength);
  bool found = false;
  index.pathDepth = 0;
  int16_t next = index.RootPage;
  while (next != 0 && !found) {
    const IndexPage* fetched = PushLevel(state, index, next, 0) ? FetchPage(state, index, next) : nullptr;
    if (!fetched) {
      StopWalk(index);
      return false;
    }
    const IndexPage& page = *fetched;
    int lo = 1, hi = page.itemCount, middle = 0;
    // An equal key moves both bounds past the middle, which leaves them 2 apart; otherwise they
    // end 1 apart. In B, D, F a search for D tests item 2 and ends with hi 1, lo 3. A search for E
    // ends with hi 2, lo 3, and goes on in the subtree after D.
    while (lo <= hi) {
      middle = (lo + hi) / 2;
      const int order = CompareSearchKey(index, key, page.items[middle]);
      if (order <= 0) hi = middle - 1;
      if (order >= 0) lo = middle + 1;
    }
    if (lo - hi > 1) {
      dataRef = page.items[middle].dataRef;
      hi = middle;
      found = true;
    }
    // Without a match, hi is the last item below the key, or 0 when the key comes before the whole
    // page.
    index.path[index.pathDepth].item = hi;
    next = PageAfterItem(page, hi);
  }
  // Item 0 in the last page means the nearest smaller key is higher up, so levels are dropped
  // until one stands on an item. If even the root has none, the path is emptied and IndexNext will
  // start at the first key.
  if (!found && index.pathDepth > 0) {
    while (index.pathDepth > 1 && index.path[index.pathDepth].item == 0) --index.pathDepth;
    if (index.path[index.pathDepth].item == 0) index.pathDepth = 0;
  }
  return found;
}

}  // namespace

void OpenKeyedData(State& state, KeyedDataFile& file, const std::string& name, int recordLength) {
  state.nodelist.IndexStatusOK = OpenRecords(state, file, name, recordLength);
}

// The order list must name each buffer once, because FetchPage takes its first entry for reuse and
// MarkMostRecent searches it.
void ResetPagePool(State& state) {
  PagePool& pool = state.nodelist.pool;
  for (int b = 0; b < kPagePoolSize; ++b) {
    pool.buffers[b].owner = 0;
    pool.buffers[b].pageNumber = 0;
    pool.order[b] = b;
  }
}

void OpenKeyIndex(State& state, KeyIndexFile& index, const std::string& name, int keyLength,
                  int duplicates) {
  // Closing first releases the pages held under the old pool number. If the open then fails, the
  // index is left with pool number 0.
  CloseKeyIndex(state, index);
  // Clamped before the page size is worked out from it, so that a page fits FetchPage's buffer.
  keyLength = std::clamp(keyLength, 1, kMaxKeyLength);
  state.nodelist.IndexStatusOK = OpenRecords(state, index.records, name, IndexPageSize(keyLength));
  if (!state.nodelist.IndexStatusOK) return;
  index.keyLength = keyLength;
  index.duplicates = duplicates != 0;
  index.RootPage = index.records.RootPage;
  index.pathDepth = 0;
  // A new number for each successful open keeps pages cached for an earlier file from being taken
  // for this one's.
  index.poolId = state.nodelist.nextPoolId++;
}

void CloseKeyedData(State& state, KeyedDataFile& file) {
  if (file.file.isOpen()) CloseFile(*state.host, file.file);
  // With no records left, a later read is refused.
  file.recordCount = 0;
}

void CloseKeyIndex(State& state, KeyIndexFile& index) {
  CloseKeyedData(state, index.records);
  for (PageBuffer& buffer : state.nodelist.pool.buffers) {
    // The buffers are released while the pool number is still known; it is cleared below.
    if (index.poolId != 0 && buffer.owner == index.poolId) buffer.owner = 0;
  }
  index.poolId = 0;
  index.pathDepth = 0;
}

bool KeyedFileFailed(const State& state) {
  const KeyedFileFault& fault = state.nodelist.fault;
  // Both parts are needed, since a damaged page is noted with the result kFileOk.
  return fault.result != kFileOk || fault.damagedPage;
}

// The buffer must hold file.recordLength bytes, which opening may have raised to the size of the
// header words.
bool ReadDataRecord(State& state, KeyedDataFile& file, int16_t record, uint8_t* buffer) {
  return ReadRecord(state, file, record, buffer);
}

void IndexFindExact(State& state, KeyIndexFile& index, int16_t& dataRef, std::string& key) {
  bool found = CoreSearch(state, index, dataRef, key);
  if (KeyedFileFailed(state)) return;
  // With duplicates the search stops before the first equal key, so the match, if there is one, is
  // the next entry. That step also moves the position, even when the keys turn out to differ.
  if (!found && index.duplicates) {
    // Copied after the search, which may have cut the key, so the comparison uses the length that
    // is stored.
    const std::string wanted = key;
    std::string next;
    int16_t nextRef = 0;
    IndexNext(state, index, nextRef, next);
    found = state.nodelist.IndexStatusOK && next == wanted;
    if (found) dataRef = nextRef;
  }
  state.nodelist.IndexStatusOK = found;
}

void IndexFindAtLeast(State& state, KeyIndexFile& index, int16_t& dataRef, std::string& key) {
  if (CoreSearch(state, index, dataRef, key)) {
    state.nodelist.IndexStatusOK = true;
    return;
  }
  // The position is the last smaller key, so the next entry is the first one at or above: with B,
  // D, F a search for C returns D. Key and reference are replaced by those found; past the last
  // key IndexStatusOK becomes false.
  if (!KeyedFileFailed(state)) IndexNext(state, index, dataRef, key);
}

// The successor is the leftmost key of the subtree after the current item, or, without a subtree,
// the next item here or higher up. With M in the root, B and F to its left and P and T to its
// right, F is followed by M through the level above, and M by P through its right page. With no
// position the walk starts at the first key.
void IndexNext(State& state, KeyIndexFile& index, int16_t& dataRef, std::string& key) {
  int16_t next = index.RootPage;
  if (index.pathDepth > 0) {
    IndexPathLevel& level = index.path[index.pathDepth];
    const IndexPage* page = FetchPage(state, index, level.page);
    if (!page) return StopWalk(index);
    // A page that left the pool is read from the file again and could hold fewer items than
    // before.
    level.item = std::min(level.item, page->itemCount);
    next = PageAfterItem(*page, level.item);
  }
  while (next != 0) {
    const IndexPage* page = PushLevel(state, index, next, 0) ? FetchPage(state, index, next) : nullptr;
    if (!page) return StopWalk(index);
    next = page->leftPage;
  }
  if (index.pathDepth > 0) {
    while (true) {
      IndexPathLevel& level = index.path[index.pathDepth];
      const IndexPage* page = FetchPage(state, index, level.page);
      if (!page) return StopWalk(index);
      // A used-up page gives way to its parent, whose item number still points at the item before
      // this subtree, so the parent's next item is the successor.
      if (index.pathDepth > 1 && level.item >= page->itemCount) {
        --index.pathDepth;
        continue;
      }
      if (level.item < page->itemCount) {
        ++level.item;
        TakeItem(*page, level.item, dataRef, key);
      } else {
        // Past the last key the position is dropped, with key and reference unchanged; another
        // IndexNext begins at the first key again.
        index.pathDepth = 0;
      }
      break;
    }
  }
  state.nodelist.IndexStatusOK = index.pathDepth != 0;
}

// The mirror image of IndexNext: it steps back one item, then follows the rightmost pages down. In
// the example there, M leads to F through the left page, and P back to M. With no position it
// starts at the last key.
void IndexPrevious(State& state, KeyIndexFile& index, int16_t& dataRef, std::string& key) {
  int16_t next = index.RootPage;
  if (index.pathDepth > 0) {
    IndexPathLevel& level = index.path[index.pathDepth];
    const IndexPage* page = FetchPage(state, index, level.page);
    if (!page) return StopWalk(index);
    level.item = std::clamp(level.item - 1, 0, page->itemCount);
    next = PageAfterItem(*page, level.item);
  }
  while (next != 0) {
    // Fetched before the level is added, unlike in IndexNext, because the new level starts at the
    // page's last item and needs its count.
    const IndexPage* page = FetchPage(state, index, next);
    if (!page || !PushLevel(state, index, next, page->itemCount)) return StopWalk(index);
    next = PageAfterItem(*page, page->itemCount);
  }
  if (index.pathDepth > 0) {
    while (index.pathDepth > 1 && index.path[index.pathDepth].item == 0) --index.pathDepth;
    const IndexPathLevel& level = index.path[index.pathDepth];
    // Levels left at item 0 have been dropped above, so item 0 here means the root has nothing
    // smaller: the walk has passed the first key and loses its position.
    if (level.item > 0) {
      const IndexPage* page = FetchPage(state, index, level.page);
      if (!page) return StopWalk(index);
      TakeItem(*page, level.item, dataRef, key);
    } else {
      index.pathDepth = 0;
    }
  }
  state.nodelist.IndexStatusOK = index.pathDepth != 0;
}
