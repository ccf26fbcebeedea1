// Readers of a database file's bytes for the record tests: the current
// table's counts, index entries and pointer slots, and the free list.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "db/format.h"
#include "db/primitives.h"
#include "tests/db/test_support.h"

namespace db::testing {

inline Bytes slice(const Bytes& b, std::int64_t from, std::int64_t length) {
  return Bytes(b.begin() + from, b.begin() + from + length);
}

struct IndexItem {
  std::uint32_t count;
  std::uint32_t block;
  bool operator==(const IndexItem&) const = default;
};

// Fields of the selected table's TableEntry.
inline std::uint32_t record_total(const Bytes& b) { return get32(b, current_table_entry + kRecordTotalField); }
inline std::uint32_t index_count(const Bytes& b) { return get32(b, current_table_entry + kIndexCountField); }
inline std::uint32_t index_pointer(const Bytes& b) { return get32(b, current_table_entry + kIndexPointerField); }

// The first n IndexEntry items of the selected table; all used ones when n is
// negative.
inline std::vector<IndexItem> index_items(const Bytes& b, std::int64_t n = -1) {
  if (n < 0) n = index_count(b);
  std::vector<IndexItem> items;
  for (std::int64_t j = 0; j < n; ++j) {
    const std::int64_t at = index_pointer(b) + kIndexEntrySize * j;
    items.push_back({get32(b, at), get32(b, at + 4)});
  }
  return items;
}

// The record addresses as the index lists them, block after block.
inline std::vector<std::uint32_t> pointers_in_file(const Bytes& b) {
  std::vector<std::uint32_t> out;
  for (const IndexItem& item : index_items(b)) {
    for (std::uint32_t q = 0; q < item.count; ++q) out.push_back(get32(b, item.block + kPointerSize * q));
  }
  return out;
}

inline std::vector<std::uint32_t> pointers_in_memory() {
  std::vector<std::uint32_t> out;
  for (std::size_t p = 1; p <= record_pointers.size(); ++p) out.push_back(record_pointers.at(p));
  return out;
}

// Slot k (from 1) of the RecordPointerBlock at block.
inline std::uint32_t slot(const Bytes& b, std::uint32_t block, std::int64_t k) {
  return get32(b, block + kPointerSize * (k - 1));
}

using FreeEntries = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

inline FreeEntries free_entries(const Bytes& b) {
  FreeEntries out;
  const std::uint32_t list = get32(b, kFreeListPointerOffset);
  for (std::uint32_t k = 0; k < get32(b, kFreeCountOffset); ++k) {
    out.emplace_back(get32(b, list + kFreeEntrySize * k), get32(b, list + kFreeEntrySize * k + 4));
  }
  return out;
}

// True when the block at address p lies inside a listed free block.
inline bool is_free(const Bytes& b, std::uint32_t p) {
  for (auto [a, s] : free_entries(b)) {
    if (a <= p && p < a - kSizePrefixBytes + s) return true;
  }
  return false;
}

}  // namespace db::testing
