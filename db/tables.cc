// Tables: finding, selecting, creating and deleting them in the directory, and
// loading the selected table's record addresses.
#include "db/tables.h"

#include <cmath>
#include <vector>

#include "db/alloc.h"
#include "db/damage.h"
#include "db/format.h"
#include "db/primitives.h"
#include "db/runs.h"

namespace db {
namespace {

constexpr const char* kCountsExceedTotal = "damaged file: pointer_counts exceed record_total";
constexpr const char* kCountsShortOfTotal =
    "damaged file: pointer_counts fall short of record_total";
// read_directory has checked table_count against the file's length, so a run
// of entries never meets its end.
constexpr const char* kDirectoryPastEnd =
    "damaged file: table directory runs past the end of the file";

// The address of TableEntry k, counted from 1, in the directory at `directory`.
std::int64_t table_entry_address(std::int64_t directory, std::int64_t k) {
  return directory + kTableCountBytes + (k - 1) * kTableEntrySize;
}

// The TableDirectory's address and its table_count.
struct Directory {
  std::int64_t address, table_count;
};

// A damaged directory could claim more tables than the file holds.
Directory read_directory() {
  seek_or_fail(kDirectoryPointerOffset);
  Directory directory;
  directory.address = read_u32();
  seek_or_fail(directory.address);
  directory.table_count = read_u32();
  require_inside_file(table_entry_address(directory.address, directory.table_count + 1),
                      "table_count");
  return directory;
}

// True when a directory block of block_size bytes, its size_prefix included,
// holds the table_count and `entries` TableEntry items.
bool directory_holds(std::int64_t block_size, std::int64_t entries) {
  return kTableCountBytes + entries * kTableEntrySize <= block_size - kSizePrefixBytes;
}

// A character code as its stored byte: the code modulo 256. Elements that are
// no number (or no finite one) cannot be read back anyway and store as 0.
std::uint8_t name_byte(const Value& code) {
  if (!code.is_number() || !std::isfinite(code.number())) return 0;
  const double byte = std::fmod(std::trunc(code.number()), 256.0);
  return static_cast<std::uint8_t>(byte < 0 ? byte + 256.0 : byte);
}

std::vector<std::uint8_t> name_block_bytes(const Value& name) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(name.size() + 1);
  if (name.is_sequence()) {
    for (const Value& code : name.elements()) bytes.push_back(name_byte(code));
  }
  bytes.push_back(0);
  return bytes;
}

// The counts of the TableEntry at table_entry, checked against the file's
// length: each record takes at least a 4-byte slot, each index entry 8 bytes.
TableCounts read_checked_table_counts(std::int64_t table_entry) {
  const TableCounts counts = read_table_counts(table_entry);
  require_inside_file(counts.record_total * kPointerSize, "record_total");
  require_inside_file(counts.index_pointer + counts.index_count * kIndexEntrySize, "index_count");
  return counts;
}

// pointer_count and pointer_block of IndexEntry j (from 0), the block's used
// slots checked against the file's length.
struct IndexEntryFields {
  std::int64_t pointer_count, pointer_block;
};

IndexEntryFields read_index_entry(std::int64_t index_pointer, std::int64_t j) {
  seek_or_fail(index_pointer + j * kIndexEntrySize);
  IndexEntryFields fields;
  fields.pointer_count = read_u32();
  fields.pointer_block = read_u32();
  require_inside_file(fields.pointer_block + fields.pointer_count * kPointerSize, "pointer_count");
  return fields;
}

// Calls visit(pointer_count, pointer_block) for each of the table's IndexEntry
// items in index order, stopping the program before one whose count would take
// the records past record_total. Returns the sum of the counts.
template <typename Visit>
std::int64_t for_each_index_entry(const TableCounts& counts, Visit visit) {
  std::int64_t records = 0;
  for (std::int64_t j = 0; j < counts.index_count; ++j) {
    const auto [pointer_count, pointer_block] = read_index_entry(counts.index_pointer, j);
    records += pointer_count;
    if (records > counts.record_total) report_fatal(kCountsExceedTotal);
    visit(pointer_count, pointer_block);
  }
  return records;
}

// Makes the table at table_entry the selected one and loads its record
// addresses, block by block: record_pointers is sized once, and never holds
// more than record_total addresses.
void select_entry(std::int64_t table_entry) {
  current_table_entry = table_entry;
  const TableCounts counts = read_checked_table_counts(table_entry);
  record_pointers.clear();
  record_pointers.reserve(static_cast<std::size_t>(counts.record_total));
  const std::int64_t loaded =
      for_each_index_entry(counts, [](std::int64_t pointer_count, std::int64_t pointer_block) {
        seek_or_fail(pointer_block);
        for (std::int64_t q = 0; q < pointer_count; ++q) record_pointers.append(read_u32());
      });
  if (loaded != counts.record_total) report_fatal(kCountsShortOfTotal);
}

// Adding a table, in the order add_table takes the steps.

// The directory moves to a block half as large again, counted from its whole
// size_prefix: the new table_count, the entries, then zeros. The old block
// goes back to the free list. Returns the new directory's address.
std::int64_t grow_directory(const Directory& old, std::int64_t block_size) {
  const std::int64_t grown_bytes = grown_by_half(block_size);
  const std::int64_t grown = alloc_block(static_cast<std::uint32_t>(grown_bytes));
  write_u32(old.table_count + 1);
  copy_into_block(old.address + kTableCountBytes, old.table_count * kTableEntrySize,
                  grown + kTableCountBytes, grown_bytes - kTableCountBytes);
  free_block(static_cast<std::uint32_t>(old.address));
  seek_or_fail(kDirectoryPointerOffset);
  write_u32(grown);
  return grown;
}

// Counts one table more in the directory, growing it first when it has no room
// for another entry, and returns the address of the new table's TableEntry,
// the slot past the last.
std::int64_t add_directory_entry() {
  const Directory directory = read_directory();
  seek_or_fail(directory.address - kSizePrefixBytes);
  const std::int64_t block_size = read_u32();
  // The count and the entries must fit in the block, and the block in the
  // file, or growing it would copy and zero a damaged amount.
  if (!directory_holds(block_size, directory.table_count)) {
    report_fatal("damaged file: table_count too large for the table directory");
  }
  require_inside_file(directory.address - kSizePrefixBytes + block_size,
                      "table directory size_prefix");
  const std::int64_t table_count = directory.table_count + 1;
  std::int64_t address = directory.address;
  if (directory_holds(block_size, table_count)) {
    seek_or_fail(address);
    write_u32(table_count);
  } else {
    address = grow_directory(directory, block_size);
  }
  return table_entry_address(address, table_count);
}

struct NewTableBlocks {
  std::uint32_t name_block, index_block;
};

// A new table's blocks, requested in this order, since each takes the first
// free block that fits: its first RecordPointerBlock, all zeros; its
// IndexBlock, whose one IndexEntry has no records in that block; its NameBlock.
NewTableBlocks write_table_blocks(const Value& name) {
  const std::uint32_t pointer_block = alloc_block(INITIAL_POINTER_ROOM * kPointerSize);
  write_zeros(INITIAL_POINTER_ROOM * kPointerSize);
  const std::uint32_t index_block = alloc_block(INITIAL_INDEX_ROOM * kIndexEntrySize);
  write_u32(0);
  write_u32(pointer_block);
  write_zeros((INITIAL_INDEX_ROOM - 1) * kIndexEntrySize);
  const std::vector<std::uint8_t> name_bytes = name_block_bytes(name);
  const std::uint32_t name_block = alloc_block(static_cast<std::uint32_t>(name_bytes.size()));
  write_raw(name_bytes);
  return {name_block, index_block};
}

// Removing a table, in the order remove_table takes the steps.

// Every block of the table goes back to the free list, in one run and in this
// order: the NameBlock; for each IndexEntry its records, each DataBlock before
// its RecordBlock, and then the entry's RecordPointerBlock; the IndexBlock
// last. The addresses come from the file, so the table need not be selected.
void release_table_blocks(std::int64_t table_entry) {
  ReleaseRun run;
  seek_or_fail(table_entry + kNamePointerField);
  free_block(read_u32());
  const TableCounts counts = read_checked_table_counts(table_entry);
  for_each_index_entry(counts, [](std::int64_t pointer_count, std::int64_t pointer_block) {
    for (std::int64_t q = 0; q < pointer_count; ++q) {
      seek_or_fail(pointer_block + q * kPointerSize);
      const std::uint32_t record_block = read_u32();
      seek_or_fail(record_block);
      const std::uint32_t data_pointer = read_u32();
      free_block(data_pointer);
      free_block(record_block);
    }
    free_block(static_cast<std::uint32_t>(pointer_block));
  });
  free_block(static_cast<std::uint32_t>(counts.index_pointer));
  run.finish();
}

// The later TableEntry items move down one slot over the removed one; the old
// last slot keeps its bytes, and the directory block keeps its size.
void drop_directory_entry(std::int64_t table_entry) {
  const Directory directory = read_directory();
  const std::int64_t used_end = table_entry_address(directory.address, directory.table_count + 1);
  const std::int64_t next = table_entry + kTableEntrySize;
  move_entries_down(table_entry, kTableEntrySize, used_end > next ? used_end - next : 0,
                    kDirectoryPastEnd);
  seek_or_fail(directory.address);
  write_u32(directory.table_count - 1);
}

}  // namespace

TableCounts read_table_counts(std::int64_t table_entry) {
  seek_or_fail(table_entry + kRecordTotalField);
  TableCounts counts;
  counts.record_total = read_u32();
  counts.index_count = read_u32();
  counts.index_pointer = read_u32();
  return counts;
}

std::int64_t lookup_table(const Value& name) {
  // In order of creation, every name read from the file.
  const Directory directory = read_directory();
  for (std::int64_t k = 1; k <= directory.table_count; ++k) {
    const std::int64_t table_entry = table_entry_address(directory.address, k);
    seek_or_fail(table_entry + kNamePointerField);
    seek_or_fail(read_u32());
    if (read_zstring() == name) return table_entry;
  }
  return -1;
}

ResultCode use_table(const Value& name) {
  const std::int64_t table_entry = lookup_table(name);
  if (table_entry == -1) return RESULT_FAILED;
  select_entry(table_entry);
  return RESULT_OK;
}

ResultCode add_table(const Value& name) {
  if (lookup_table(name) != -1) return RESULT_ALREADY_EXISTS;
  const std::int64_t table_entry = add_directory_entry();
  const auto [name_block, index_block] = write_table_blocks(name);
  // No records yet, and one IndexEntry.
  seek_or_fail(table_entry);
  write_u32(name_block);
  write_u32(0);
  write_u32(1);
  write_u32(index_block);
  // Selected by its entry, not by name: a name holding a 0 or a code above 255
  // reads back as another text and would not be found.
  select_entry(table_entry);
  flush_writes();
  return RESULT_OK;
}

void remove_table(const Value& name) {
  const std::int64_t table_entry = lookup_table(name);
  if (table_entry == -1) return;
  release_table_blocks(table_entry);
  drop_directory_entry(table_entry);
  // The selection follows its entry, which a removal below it moved down.
  if (table_entry == current_table_entry) {
    current_table_entry = -1;
    record_pointers.clear();
  } else if (table_entry < current_table_entry) {
    current_table_entry -= kTableEntrySize;
  }
  flush_writes();
}

}  // namespace db
