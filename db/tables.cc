// Tables: finding, selecting, creating and deleting them in the directory, and
// loading the selected table's record addresses.
#include "db/tables.h"

#include <cmath>
#include <vector>

#include "db/alloc.h"
#include "db/damage.h"
#include "db/format.h"
#include "db/runs.h"

namespace db {
namespace {

// lookup_table has checked table_count against the file's length, so a run of
// entries never meets its end.
constexpr const char* kDirectoryPastEnd = "damaged file: table directory runs past the end of the file";

std::int64_t entry_address(std::int64_t directory, std::int64_t k) {  // k counts from 1
  return directory + kTableCountBytes + (k - 1) * kTableEntrySize;
}

// A damaged directory could claim more tables than the file holds.
void check_table_count(std::int64_t directory, std::int64_t count) {
  require_inside_file(entry_address(directory, count + 1), "table_count");
}

// A character code as its stored byte: the code modulo 256. Elements that are
// no number (or no finite one) cannot be read back anyway and store as 0.
std::uint8_t name_byte(const Value& code) {
  if (!code.is_number() || !std::isfinite(code.number())) return 0;
  const double m = std::fmod(std::trunc(code.number()), 256.0);
  return static_cast<std::uint8_t>(m < 0 ? m + 256.0 : m);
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

// The counts of the TableEntry at e, checked against the file's length: each
// record takes at least a 4-byte slot, each index entry 8 bytes.
TableCounts read_checked_table_counts(std::int64_t e) {
  const TableCounts t = read_table_counts(e);
  require_inside_file(t.record_total * kPointerSize, "record_total");
  require_inside_file(t.index_pointer + t.index_count * kIndexEntrySize, "index_count");
  return t;
}

// pointer_count and pointer_block of IndexEntry j (from 0), the block's used
// slots checked against the file's length.
struct IndexEntryFields {
  std::int64_t pointer_count, pointer_block;
};

IndexEntryFields read_index_entry(std::int64_t index_pointer, std::int64_t j) {
  seek_or_fail(index_pointer + j * kIndexEntrySize);
  IndexEntryFields f;
  f.pointer_count = read_u32();
  f.pointer_block = read_u32();
  require_inside_file(f.pointer_block + f.pointer_count * kPointerSize, "pointer_count");
  return f;
}

// Makes the table at entry e the selected one and loads its record addresses.
void select_entry(std::int64_t e) {
  // 2.
  current_table_entry = e;
  // 3.
  const auto [record_total, index_count, index_pointer] = read_checked_table_counts(e);
  // 4. Sized once; never more than record_total addresses.
  record_pointers.clear();
  record_pointers.reserve(static_cast<std::size_t>(record_total));
  // 5.
  std::int64_t stored = 0;
  for (std::int64_t j = 0; j < index_count; ++j) {
    const auto [pointer_count, pointer_block] = read_index_entry(index_pointer, j);
    if (stored + pointer_count > record_total) {
      report_fatal("damaged file: pointer_counts exceed record_total");
    }
    seek_or_fail(pointer_block);
    for (std::int64_t q = 0; q < pointer_count; ++q) record_pointers.append(read_u32());
    stored += pointer_count;
  }
  if (stored != record_total) report_fatal("damaged file: pointer_counts fall short of record_total");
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
  // 1.
  seek_or_fail(kDirectoryPointerOffset);
  const std::int64_t d = read_u32();
  seek_or_fail(d);
  const std::int64_t table_count = read_u32();
  check_table_count(d, table_count);
  // 2.
  for (std::int64_t k = 1; k <= table_count; ++k) {
    const std::int64_t e = entry_address(d, k);
    seek_or_fail(e + kNamePointerField);
    seek_or_fail(read_u32());
    if (read_zstring() == name) return e;
  }
  // 3.
  return -1;
}

ResultCode use_table(const Value& name) {
  // 1.
  const std::int64_t e = lookup_table(name);
  if (e == -1) return RESULT_FAILED;
  // 2. - 5.
  select_entry(e);
  // 6.
  return RESULT_OK;
}

ResultCode add_table(const Value& name) {
  // 1.
  if (lookup_table(name) != -1) return RESULT_ALREADY_EXISTS;
  // 2.
  seek_or_fail(kDirectoryPointerOffset);
  std::int64_t d = read_u32();
  seek_or_fail(d - kSizePrefixBytes);
  const std::int64_t s = read_u32();
  const std::int64_t c = read_u32();
  // The count and the c entries must fit in the block, and the block in the
  // file, or growing it would copy and zero a damaged amount.
  if (kTableCountBytes + c * kTableEntrySize > s - kSizePrefixBytes) {
    report_fatal("damaged file: table_count too large for the table directory");
  }
  require_inside_file(d - kSizePrefixBytes + s, "table directory size_prefix");

  if (kTableEntrySize * (c + 1) + 8 <= s) {
    // 3. Room for one more entry.
    seek_or_fail(d);
    write_u32(c + 1);
  } else {
    // 4. Grow by half of the whole block, size_prefix included.
    const std::int64_t n = grown_by_half(s);
    const std::int64_t grown = alloc_block(static_cast<std::uint32_t>(n));
    write_u32(c + 1);
    copy_into_block(d + kTableCountBytes, c * kTableEntrySize, grown + kTableCountBytes,
                    n - kTableCountBytes);
    free_block(static_cast<std::uint32_t>(d));
    seek_or_fail(kDirectoryPointerOffset);
    write_u32(grown);
    d = grown;
  }

  // 5. The first RecordPointerBlock.
  const std::uint32_t r = alloc_block(INITIAL_POINTER_ROOM * kPointerSize);
  write_zeros(INITIAL_POINTER_ROOM * kPointerSize);
  // 6. The IndexBlock with its one IndexEntry {0, r}.
  const std::uint32_t i = alloc_block(INITIAL_INDEX_ROOM * kIndexEntrySize);
  write_u32(0);
  write_u32(r);
  write_zeros((INITIAL_INDEX_ROOM - 1) * kIndexEntrySize);
  // 7. The NameBlock.
  const std::vector<std::uint8_t> name_bytes = name_block_bytes(name);
  const std::uint32_t m = alloc_block(static_cast<std::uint32_t>(name_bytes.size()));
  write_raw(name_bytes);
  // 8. The TableEntry.
  const std::int64_t e = entry_address(d, c + 1);
  seek_or_fail(e);
  write_u32(m);
  write_u32(0);
  write_u32(1);
  write_u32(i);
  // 9. Selected by its entry, not by name: a name holding a 0 or a code
  // above 255 reads back as another text and would not be found.
  select_entry(e);
  flush_writes();
  // 10.
  return RESULT_OK;
}

void remove_table(const Value& name) {
  // 1.
  const std::int64_t e = lookup_table(name);
  if (e == -1) return;
  // A table's blocks go back to the free list in one run.
  ReleaseRun run;
  // 2. The NameBlock.
  seek_or_fail(e + kNamePointerField);
  free_block(read_u32());
  // 3.
  const auto [record_total, index_count, index_pointer] = read_checked_table_counts(e);
  // 4. Every record, data before key, then each RecordPointerBlock.
  std::int64_t released = 0;
  for (std::int64_t j = 0; j < index_count; ++j) {
    const auto [pointer_count, pointer_block] = read_index_entry(index_pointer, j);
    released += pointer_count;
    if (released > record_total) report_fatal("damaged file: pointer_counts exceed record_total");
    for (std::int64_t q = 0; q < pointer_count; ++q) {
      seek_or_fail(pointer_block + q * kPointerSize);
      const std::uint32_t b = read_u32();
      seek_or_fail(b);
      const std::uint32_t data_pointer = read_u32();
      free_block(data_pointer);
      free_block(b);
    }
    free_block(static_cast<std::uint32_t>(pointer_block));
  }
  // 5.
  free_block(static_cast<std::uint32_t>(index_pointer));
  run.finish();
  // 6. Later entries move down one slot; the old last slot keeps its bytes.
  seek_or_fail(kDirectoryPointerOffset);
  const std::int64_t d = read_u32();
  seek_or_fail(d);
  const std::int64_t c = read_u32();
  const std::int64_t used_end = entry_address(d, c + 1);
  const std::int64_t next = e + kTableEntrySize;
  move_entries_down(e, kTableEntrySize, used_end > next ? used_end - next : 0, kDirectoryPastEnd);
  seek_or_fail(d);
  write_u32(c - 1);
  // 7. The selection follows its entry.
  if (e == current_table_entry) {
    current_table_entry = -1;
    record_pointers.clear();
  } else if (e < current_table_entry) {
    current_table_entry -= kTableEntrySize;
  }
  flush_writes();
}

}  // namespace db
