// The records of the current table: binary key search, reading a record's key
// and data, insertion with the split of a full pointer block, deletion and
// replacement of a record's data.
//
// A table's records are the used slots of its RecordPointerBlocks, taken in
// the order of its IndexEntry items; record_pointers holds the same addresses
// in memory, so every change below is made to both.
#include "db/records.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "db/alloc.h"
#include "db/coding.h"
#include "db/format.h"
#include "db/primitives.h"
#include "db/runs.h"
#include "db/serialize.h"
#include "db/tables.h"

namespace db {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A RecordBlock starts with the data_pointer; the key follows it.
constexpr std::uint32_t kDataPointerBytes = 4;
// Split size M = floor(sqrt(kSplitFactor * N)) + kSplitBase; a new pointer
// block gets room for 2 * M pointers.
constexpr double kSplitFactor = 1.5;
constexpr std::int64_t kSplitBase = 20;
constexpr std::int64_t kSplitSlotsPerM = 2;
// A pointer block keeps room for one more pointer, an index block for one
// more entry: the full tests compare against size_prefix minus these.
constexpr std::int64_t kPointerRoomMargin = kSizePrefixBytes + kPointerSize;
constexpr std::int64_t kIndexRoomMargin = kSizePrefixBytes + kIndexEntrySize;

// IndexEntry items read at once by an index walk.
constexpr std::int64_t kWalkRunEntries = 64;

constexpr const char* kNoTableSelected = "no table selected";
constexpr const char* kBadRecordNumber = "bad record number";
constexpr const char* kDamagedIndex = "damaged file: table index disagrees with its records";

// The IndexEntry that an index walk stopped at, with its RecordPointerBlock.
struct FoundEntry {
  std::int64_t address = 0;  // the IndexEntry's place in the file
  std::int64_t number = 0;   // its place in the index, from 0
  std::int64_t pointer_count = 0;
  std::int64_t pointer_block = 0;
  std::int64_t records_before = 0;  // the records of the blocks before it
};

void require_table() {
  if (current_table_entry == -1) report_fatal(kNoTableSelected);
}

void require_position(RecordPosition n) {
  if (n < 1 || n > record_count()) report_fatal(kBadRecordNumber);
}

std::uint32_t read_u32_at(std::int64_t position) {
  seek_or_fail(position);
  return read_u32();
}

void write_u32_at(std::int64_t position, std::int64_t x) {
  seek_or_fail(position);
  write_u32(x);
}

// Entries first .. last of record_pointers as the bytes of pointer slots.
Bytes pointer_run(std::int64_t first, std::int64_t last) {
  if (last < first) return {};
  Bytes run(static_cast<std::size_t>(last - first + 1) * kPointerSize);
  std::uint8_t* out = run.data();
  for (std::int64_t i = first; i <= last; ++i) {
    encode_u32(out, record_pointers.at(static_cast<std::size_t>(i)));
    out += kU32Bytes;
  }
  return run;
}

// Slots first .. last (from 1) of the entry's RecordPointerBlock take the
// addresses that record_pointers holds for them.
void rewrite_slots(const FoundEntry& entry, std::int64_t first, std::int64_t last) {
  if (last < first) return;
  seek_or_fail(entry.pointer_block + kPointerSize * (first - 1));
  write_raw(pointer_run(entry.records_before + first, entry.records_before + last));
}

// The selected table's counts, which must agree with the `records` addresses
// held in memory. Every record has its slot and a sound table has at least
// one entry, so an index_count beyond one more than the records can only come
// from damage.
TableCounts read_selected_counts(std::int64_t records) {
  const TableCounts counts = read_table_counts(current_table_entry);
  if (counts.record_total != records) report_fatal(kDamagedIndex);
  if (counts.index_count < 1 || counts.index_count > records + 1) report_fatal(kDamagedIndex);
  return counts;
}

void write_record_total(std::int64_t record_total) {
  write_u32_at(current_table_entry + kRecordTotalField, record_total);
}

// Reads the IndexEntry items from index_pointer on and stops at the first one
// after which the running total of pointer_counts reaches need. The walk never
// goes past index_count entries, and the counts up to the stop must not claim
// more than the `records` pointers held in memory. Entries are read a run at a
// time, since a walk over a large table passes hundreds of them.
FoundEntry walk_index(const TableCounts& counts, std::int64_t need, std::int64_t records) {
  seek_or_fail(counts.index_pointer);
  std::uint8_t run[kWalkRunEntries * kIndexEntrySize];
  std::int64_t total = 0;
  for (std::int64_t number = 0; number < counts.index_count;) {
    const std::int64_t run_entries = std::min(counts.index_count - number, kWalkRunEntries);
    read_exactly(run, static_cast<std::size_t>(run_entries * kIndexEntrySize), kDamagedIndex);
    for (const std::uint8_t* entry = run; entry < run + run_entries * kIndexEntrySize;
         entry += kIndexEntrySize, ++number) {
      const std::int64_t pointer_count = decode_u32(entry + kPointerCountField);
      total += pointer_count;
      if (total < need) continue;
      if (total > records) report_fatal(kDamagedIndex);
      return {counts.index_pointer + kIndexEntrySize * number, number, pointer_count,
              decode_u32(entry + kPointerBlockField), total - pointer_count};
    }
  }
  report_fatal(kDamagedIndex);
}

// The split size of a table of n records.
std::int64_t split_size(std::int64_t n) {
  return static_cast<std::int64_t>(std::floor(std::sqrt(kSplitFactor * static_cast<double>(n)))) +
         kSplitBase;
}

// Positions the file at the key of the RecordBlock at record_block.
void seek_key_at(std::uint32_t record_block) {
  seek_or_fail(static_cast<std::int64_t>(record_block) + kDataPointerBytes);
}

// Insertion, in the order insert_record takes the steps.

// The new record's DataBlock, then its RecordBlock, which holds the
// data_pointer and the key; returns the RecordBlock's address.
std::uint32_t write_record_blocks(const Value& key, const Value& data) {
  const Bytes encoded_data = encode_value(data);
  const Bytes encoded_key = encode_value(key);
  const std::uint32_t data_block = alloc_block(static_cast<std::uint32_t>(encoded_data.size()));
  write_raw(encoded_data);
  const std::uint32_t record_block =
      alloc_block(static_cast<std::uint32_t>(encoded_key.size() + kDataPointerBytes));
  write_u32(data_block);
  write_raw(encoded_key);
  return record_block;
}

// The size_prefix of the block that takes the new pointer, read before any of
// its slots is written: a damaged count must not make the tail run past the
// block.
std::int64_t receiving_block_size(const FoundEntry& receiving) {
  const std::int64_t block_size = read_u32_at(receiving.pointer_block - kSizePrefixBytes);
  if ((receiving.pointer_count + 1) * kPointerSize > block_size - kSizePrefixBytes) {
    report_fatal(kDamagedIndex);
  }
  return block_size;
}

// The new pointer, entry pos of record_pointers, takes its slot in the
// receiving block: the block's later pointers move one slot on, the slots
// before it are not written, and the block counts one pointer more.
void place_pointer(const FoundEntry& receiving, std::int64_t pos) {
  const std::int64_t pointer_count = receiving.pointer_count + 1;
  rewrite_slots(receiving, pos - receiving.records_before, pointer_count);
  write_u32_at(receiving.address + kPointerCountField, pointer_count);
}

// The full block keeps its lower pointers and hands the `moved` highest, those
// of the highest keys, to a new block with room for two split sizes of them.
// The new block's IndexEntry follows the full one's; the later entries move up
// one slot. The split size counts the new record.
void split_pointer_block(const FoundEntry& full, std::int64_t record_total,
                         const TableCounts& counts) {
  const std::int64_t pointer_count = full.pointer_count + 1;
  const std::int64_t split = split_size(record_total);
  const std::int64_t moved = std::min(split, pointer_count / 2);
  const ByteRun highest = read_run_at(full.pointer_block + kPointerSize * (pointer_count - moved),
                                      moved * kPointerSize, kDamagedIndex);
  const std::int64_t new_block_bytes = kPointerSize * kSplitSlotsPerM * split;
  const std::uint32_t new_block = alloc_block(static_cast<std::uint32_t>(new_block_bytes));
  write_run(highest);
  write_zeros(new_block_bytes - kPointerSize * moved);
  write_u32_at(full.address + kPointerCountField, pointer_count - moved);
  const std::int64_t next_entry = full.address + kIndexEntrySize;
  const std::int64_t index_end = counts.index_pointer + kIndexEntrySize * counts.index_count;
  move_entries_up(next_entry, index_end - next_entry, moved, new_block, kDamagedIndex);
  write_u32_at(current_table_entry + kIndexCountField, counts.index_count + 1);
}

// The index keeps room for one more entry: when a split has taken the last,
// the entries move to a block half as large again, and the old block goes back
// to the free list.
void grow_index_if_full(const TableCounts& counts) {
  const std::int64_t index_size = read_u32_at(counts.index_pointer - kSizePrefixBytes);
  const std::int64_t entry_bytes = (counts.index_count + 1) * kIndexEntrySize;
  if (entry_bytes <= index_size - kIndexRoomMargin) return;
  const ByteRun entries = read_run_at(counts.index_pointer, entry_bytes, kDamagedIndex);
  const std::int64_t grown_bytes = grown_by_half(index_size - kSizePrefixBytes);
  if (grown_bytes < entry_bytes) report_fatal(kDamagedIndex);
  const std::uint32_t grown = alloc_block(static_cast<std::uint32_t>(grown_bytes));
  write_run(entries);
  write_zeros(grown_bytes - entry_bytes);
  free_block(static_cast<std::uint32_t>(counts.index_pointer));
  write_u32_at(current_table_entry + kIndexPointerField, grown);
}

// Deletion, in the order erase_record takes the steps.

// A block emptied by the deletion goes when it is not the table's only one:
// the later IndexEntry items move down over its entry, the slot past them
// keeping its bytes, and the block goes back to the free list.
void drop_pointer_block(const FoundEntry& emptied, const TableCounts& counts) {
  const std::int64_t later_entries = counts.index_count - 1 - emptied.number;
  move_entries_down(emptied.address, kIndexEntrySize, kIndexEntrySize * later_entries,
                    kDamagedIndex);
  write_u32_at(current_table_entry + kIndexCountField, counts.index_count - 1);
  free_block(static_cast<std::uint32_t>(emptied.pointer_block));
}

// The block's later pointers move down one slot over the erased one, read from
// record_pointers, which has lost it already; the slot past them keeps its old
// value.
void remove_pointer(const FoundEntry& holding, RecordPosition n) {
  const std::int64_t pointer_count = holding.pointer_count - 1;
  write_u32_at(holding.address + kPointerCountField, pointer_count);
  rewrite_slots(holding, n - holding.records_before, pointer_count);
}

}  // namespace

Value load_key_at(std::uint32_t record_block) {
  seek_key_at(record_block);
  return decode_value(0);
}

KeySearchResult search_key(const Value& key) {
  std::int64_t lo = 1;
  std::int64_t hi = record_count();
  std::int64_t mid = 1;
  int comparison = 0;
  // Each probe reads its key from the file.
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    seek_key_at(record_pointers.at(static_cast<std::size_t>(mid)));
    comparison = compare_with_stored(key, 0);
    if (comparison < 0) {
      hi = mid - 1;
    } else if (comparison > 0) {
      lo = mid + 1;
    } else {
      return mid;
    }
  }
  // No match: minus the place the key would take, -1 in an empty table.
  if (comparison > 0) mid = mid + 1;
  return -mid;
}

std::int64_t record_count() { return static_cast<std::int64_t>(record_pointers.size()); }

Value fetch_record_key(RecordPosition n) {
  require_position(n);
  return load_key_at(record_pointers.at(static_cast<std::size_t>(n)));
}

Value fetch_record_data(RecordPosition n) {
  require_position(n);
  const std::uint32_t data_pointer = read_u32_at(record_pointers.at(static_cast<std::size_t>(n)));
  seek_or_fail(data_pointer);
  return decode_value(0);
}

ResultCode insert_record(const Value& key, const Value& data) {
  // A stored key changes nothing; a new one takes the place the search gives.
  const KeySearchResult search = search_key(key);
  if (search >= 1) return RESULT_ALREADY_EXISTS;
  const std::int64_t pos = -search;
  require_table();
  const std::uint32_t record_block = write_record_blocks(key, data);
  const std::int64_t old_count = record_count();
  const TableCounts counts = read_selected_counts(old_count);
  const std::int64_t record_total = counts.record_total + 1;
  write_record_total(record_total);
  record_pointers.insert(static_cast<std::size_t>(pos), record_block);
  // A key just after a block's last record goes to that block.
  const FoundEntry receiving = walk_index(counts, pos - 1, old_count);
  const std::int64_t block_size = receiving_block_size(receiving);
  place_pointer(receiving, pos);
  // A block left without room for one more pointer splits.
  if ((receiving.pointer_count + 1) * kPointerSize > block_size - kPointerRoomMargin) {
    split_pointer_block(receiving, record_total, counts);
    grow_index_if_full(counts);
  }
  flush_writes();
  return RESULT_OK;
}

ResultCode erase_record(RecordPosition n) {
  require_table();
  require_position(n);
  // The RecordBlock goes back to the free list before its DataBlock.
  const std::uint32_t record_block = record_pointers.at(static_cast<std::size_t>(n));
  const std::uint32_t data_block = read_u32_at(record_block);
  free_block(record_block);
  free_block(data_block);
  const std::int64_t old_count = record_count();
  record_pointers.erase(static_cast<std::size_t>(n));
  const TableCounts counts = read_selected_counts(old_count);
  write_record_total(counts.record_total - 1);
  const FoundEntry holding = walk_index(counts, n, old_count);
  if (holding.pointer_count == 1 && counts.index_count > 1) {
    drop_pointer_block(holding, counts);
  } else {
    // Records remain in the block, or it is the table's only one and stays.
    remove_pointer(holding, n);
  }
  flush_writes();
  return RESULT_OK;
}

ResultCode update_record_data(RecordPosition n, const Value& data) {
  require_position(n);
  const std::uint32_t record_block = record_pointers.at(static_cast<std::size_t>(n));
  const std::uint32_t data_block = read_u32_at(record_block);
  const std::int64_t block_size =
      read_u32_at(static_cast<std::int64_t>(data_block) - kSizePrefixBytes);
  const std::int64_t capacity = block_size - kSizePrefixBytes;
  const Bytes encoded = encode_value(data);
  const auto length = static_cast<std::int64_t>(encoded.size());
  if (capacity - static_cast<std::int64_t>(MAX_DATA_SLACK) <= length && length <= capacity) {
    // It fits with little room to spare: written in place.
    seek_or_fail(data_block);
    write_raw(encoded);
  } else {
    // The old block goes first, so that the new one can take the space freed.
    free_block(data_block);
    const std::uint32_t new_data_block = alloc_block(static_cast<std::uint32_t>(length));
    write_u32_at(record_block, new_data_block);
    seek_or_fail(new_data_block);
    write_raw(encoded);
  }
  flush_writes();
  return RESULT_OK;
}

}  // namespace db
