// Keyed index files and the nodelist lookup.
#pragma once
#include <cstdint>
#include <string>

#include "state/index_limits.h"
#include "platform/files.h"

// A data file of fixed-length records; record 0 is the header. The nodelist files are only read.
struct KeyedDataFile {
  DosFile file;
  std::string name;  // as given to the open, for the I/O error lines
  int recordLength = 0;
  int16_t FirstFree = -1;
  int16_t NumberFree = 0;
  int16_t RootPage = 0;
  int16_t headerRecordCount = 0;
  long long recordCount = 0;  // file size in whole records
};

// One level of the current position: a page and an item of it (0 = before the first item).
struct IndexPathLevel {
  int16_t page = 0;
  int item = 0;
};

// A B-tree index over a data file. Levels 1..pathDepth of path are the pages from the root down to
// the current item; pathDepth 0 means no current position. Levels never exceed kMaxIndexDepth.
struct KeyIndexFile {
  KeyedDataFile records;  // the pages, as records of IndexPageSize(keyLength) bytes
  int poolId = 0;         // names this file in the page pool; 0 = not opened
  int keyLength = 0;      // L, 1..41
  bool duplicates = false;
  int16_t RootPage = 0;
  IndexPathLevel path[kMaxIndexDepth + 1];  // [0] unused
  int pathDepth = 0;
};

struct IndexItem {
  int16_t dataRef = 0;
  int16_t rightPage = 0;
  uint8_t keyLength = 0;  // never above the owner's L
  uint8_t key[kMaxKeyLength] = {};
};

// A page as unpacked from disk. itemCount is never above kPageItems.
struct IndexPage {
  int itemCount = 0;
  int16_t leftPage = 0;
  IndexItem items[kPageItems + 1];  // [1..itemCount]; [0] unused
};

struct PageBuffer {
  IndexPage page;
  int owner = 0;  // poolId of the index file; 0 = empty
  int16_t pageNumber = 0;
};

constexpr int kPagePoolSize = 10;

// Shared by all open index files. order[0] is the least recently used buffer, order[9] the most.
struct PagePool {
  PageBuffer buffers[kPagePoolSize];
  int order[kPagePoolSize] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  long long pagesRead = 0;  // disk reads, for the benchmarks
};

// The entry LookupAddressee shows: the name key found and what its record says.
struct ShownNodeEntry {
  std::string key;         // the NameKey as returned by the index
  int16_t dataRef = 0;
  std::string displayName;  // first two words of the key, name-cased
  int16_t net = 0, node = 0, point = 0;
  std::string systemName;
};

// The first failure of a keyed file: a file operation's result, or a page that cannot be sound,
// which the report shows as kDamagedIndexPage. Neither while there is none. The keyed-file layer
// stops at it; its caller reports it.
constexpr int kDamagedIndexPage = 0x0D;  // "invalid data"
struct KeyedFileFault {
  FileResult result = kFileOk;
  bool damagedPage = false;
  std::string name;  // the file, as given to its open
  long record = 0;
};

struct NodelistState {
  PagePool pool;
  int nextPoolId = 1;
  bool IndexStatusOK = false;  // the result of the last open or key operation
  KeyedFileFault fault;

  KeyedDataFile NodelistData;  // Nodelist.dat
  KeyIndexFile NumberIndex;    // Nodelist.k1
  KeyIndexFile NameIndex;      // Nodelist.k2
  bool NameIndexOpen = false;

  std::string LastNodeName;  // system name of the node last looked up; empty when not listed
  ShownNodeEntry shown;
};
