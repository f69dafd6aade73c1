// The keyed-file layer: fixed-record data files and read-only B-tree indexes over them, with ten
// page buffers shared by all open indexes. Every open and key operation sets IndexStatusOK.
//
// A file that does not exist only clears IndexStatusOK. Any other failure, and any damage found
// in a page (a page number past the end, more than 16 items, a key longer than L, a page that
// refers back to one on the current path, a sixth level), also clears it, stops the operation
// and is kept in NodelistState::fault for the caller to report (ReportKeyedFileFault).
#pragma once
#include <cstdint>
#include <string>

#include "nodelist/index_format.h"
#include "state/state.h"

void OpenKeyedData(State& state, KeyedDataFile& file, const std::string& name, int recordLength);
void ResetPagePool(State& state);
// Opens an index with keys of keyLength (1..41) characters; duplicates != 0 allows equal keys.
void OpenKeyIndex(State& state, KeyIndexFile& index, const std::string& name, int keyLength,
                  int duplicates);
void CloseKeyedData(State& state, KeyedDataFile& file);
void CloseKeyIndex(State& state, KeyIndexFile& index);  // also drops its pages from the pool

// True once a keyed file failed (NodelistState::fault).
bool KeyedFileFailed(const State& state);
// Reads record n into buffer (file.recordLength bytes); false when it failed.
bool ReadDataRecord(State& state, KeyedDataFile& file, int16_t record, uint8_t* buffer);

// key is cut to L characters in place. With duplicates, finds the lowest data reference among
// the equal keys.
void IndexFindExact(State& state, KeyIndexFile& index, int16_t& dataRef, std::string& key);
// Positions on the first key not below key; key and dataRef receive that entry.
void IndexFindAtLeast(State& state, KeyIndexFile& index, int16_t& dataRef, std::string& key);
// Step from the current position in key order. Past either end the position is cleared, so the
// next step starts again from the first (Next) or the last (Previous) key.
void IndexNext(State& state, KeyIndexFile& index, int16_t& dataRef, std::string& key);
void IndexPrevious(State& state, KeyIndexFile& index, int16_t& dataRef, std::string& key);
