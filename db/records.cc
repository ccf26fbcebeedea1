// The records of the current table: binary key search, reading a record's key
// and data, insertion with the split of a full pointer block, deletion and
// replacement of a record's data.
#include "db/records.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "db/alloc.h"
#include "db/coding.h"
#include "db/format.h"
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

// The IndexEntry that an index walk stopped at.
struct FoundEntry {
  std::int64_t entry = 0;   // E: the entry's file address
  std::int64_t count = 0;   // c: its pointer_count
  std::int64_t block = 0;   // B: its pointer_block
  std::int64_t total = 0;   // T: the running total of counts up to and including it
  std::int64_t number = 0;  // its place in the index, from 0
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

// Every record has its slot and a sound table has at least one entry, so an
// index_count beyond one more than the records can only come from damage.
void require_sane_index_count(std::int64_t index_count, std::int64_t records) {
  if (index_count < 1 || index_count > records + 1) report_fatal(kDamagedIndex);
}

// Reads the IndexEntry items from index_pointer on and stops at the first one
// after which the running total of pointer_counts reaches need. The walk never
// goes past index_count entries, and the counts up to the stop must not claim
// more than the `records` pointers held in memory. Entries are read a run at a
// time, since a walk over a large table passes hundreds of them.
FoundEntry walk_index(std::int64_t index_pointer, std::int64_t index_count, std::int64_t need,
                      std::int64_t records) {
  seek_or_fail(index_pointer);
  FoundEntry found;
  std::uint8_t entries[kWalkRunEntries * kIndexEntrySize];
  for (std::int64_t j = 0; j < index_count;) {
    const std::int64_t run = std::min(index_count - j, kWalkRunEntries);
    read_exactly(entries, static_cast<std::size_t>(run * kIndexEntrySize), kDamagedIndex);
    for (std::int64_t i = 0; i < run; ++i, ++j) {
      const auto at = static_cast<std::size_t>(i * kIndexEntrySize);
      found.count = decode_u32(&entries[at + kPointerCountField]);
      found.block = decode_u32(&entries[at + kPointerBlockField]);
      found.total += found.count;
      if (found.total < need) continue;
      if (found.total > records) report_fatal(kDamagedIndex);
      found.entry = index_pointer + kIndexEntrySize * j;
      found.number = j;
      return found;
    }
  }
  report_fatal(kDamagedIndex);
}

// The split size of a table of n records.
std::int64_t split_size(std::int64_t n) {
  return static_cast<std::int64_t>(std::floor(std::sqrt(kSplitFactor * static_cast<double>(n)))) +
         kSplitBase;
}

// Positions the file at the key of the RecordBlock at b.
void seek_key_at(std::uint32_t b) { seek_or_fail(static_cast<std::int64_t>(b) + kDataPointerBytes); }

}  // namespace

Value load_key_at(std::uint32_t b) {
  seek_key_at(b);
  return decode_value(0);
}

KeySearchResult search_key(const Value& key) {
  // 1.
  std::int64_t lo = 1;
  std::int64_t hi = record_count();
  std::int64_t mid = 1;
  int c = 0;
  // 2. Each probe reads its key from the file.
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    seek_key_at(record_pointers.at(static_cast<std::size_t>(mid)));
    c = compare_with_stored(key, 0);
    if (c < 0) {
      hi = mid - 1;
    } else if (c > 0) {
      lo = mid + 1;
    } else {
      return mid;
    }
  }
  // 3. No match: minus the place the key would take.
  if (c > 0) mid = mid + 1;
  return -mid;
}

std::int64_t record_count() { return static_cast<std::int64_t>(record_pointers.size()); }

Value fetch_record_key(RecordPosition n) {
  // 1.
  require_position(n);
  // 2.
  return load_key_at(record_pointers.at(static_cast<std::size_t>(n)));
}

Value fetch_record_data(RecordPosition n) {
  // 1.
  require_position(n);
  // 2. The data_pointer.
  const std::uint32_t data_pointer = read_u32_at(record_pointers.at(static_cast<std::size_t>(n)));
  // 3.
  seek_or_fail(data_pointer);
  return decode_value(0);
}

ResultCode insert_record(const Value& key, const Value& data) {
  // 1. Duplicate test.
  const KeySearchResult r = search_key(key);
  if (r >= 1) return RESULT_ALREADY_EXISTS;
  const std::int64_t pos = -r;
  // 2. Table test.
  require_table();
  // 3. Serialise.
  const Bytes D = encode_value(data);
  const Bytes K = encode_value(key);
  // 4. Data block.
  const std::uint32_t d = alloc_block(static_cast<std::uint32_t>(D.size()));
  write_raw(D);
  // 5. Record block.
  const std::uint32_t b = alloc_block(static_cast<std::uint32_t>(K.size() + kDataPointerBytes));
  write_u32(d);
  write_raw(K);
  // 6. Record total.
  const std::int64_t t = current_table_entry;
  const TableCounts counts = read_table_counts(t);
  const std::int64_t N0 = counts.record_total;
  const std::int64_t I = counts.index_count;
  const std::int64_t L = record_count();
  if (N0 != L) report_fatal(kDamagedIndex);
  require_sane_index_count(I, L);
  const std::int64_t N = N0 + 1;
  write_u32_at(t + kRecordTotalField, N);
  // 7. Memory.
  record_pointers.insert(static_cast<std::size_t>(pos), b);
  // 8. Find the receiving block: a key just after a block's last record goes
  // to that block.
  const std::int64_t X = counts.index_pointer;
  const FoundEntry found = walk_index(X, I, pos - 1, L);
  const std::int64_t E = found.entry;
  const std::int64_t c = found.count;
  const std::int64_t B = found.block;
  const std::int64_t before = found.total - c;
  const std::int64_t k = pos - before;
  // Its size_prefix, read here already: a damaged count must not make the tail
  // run past the block.
  const std::int64_t P = read_u32_at(B - kSizePrefixBytes);
  if ((c + 1) * kPointerSize > P - kSizePrefixBytes) report_fatal(kDamagedIndex);
  // 9. Rewrite the block's tail from slot k on.
  seek_or_fail(B + kPointerSize * (k - 1));
  write_raw(pointer_run(before + k, before + c + 1));
  // 10. Count.
  write_u32_at(E, c + 1);
  // 11. Full test.
  if ((c + 1) * kPointerSize <= P - kPointerRoomMargin) {
    flush_writes();
    return RESULT_OK;
  }
  // 12. Split: the highest keys move to a new block that follows in the index.
  const std::int64_t n = c + 1;
  // 12.1 - 12.2 The split size, from the total with the new record.
  const std::int64_t M = split_size(N);
  const std::int64_t moved = std::min(M, n / 2);
  // 12.3 The block's last moved pointers, those of the highest keys.
  const ByteRun moved_pointers = read_run_at(B + kPointerSize * (n - moved), moved * kPointerSize, kDamagedIndex);
  // 12.4 The new block, room for 2 × M pointers.
  const std::int64_t new_block_bytes = kPointerSize * kSplitSlotsPerM * M;
  const std::uint32_t B2 = alloc_block(static_cast<std::uint32_t>(new_block_bytes));
  write_run(moved_pointers);
  write_zeros(new_block_bytes - kPointerSize * moved);
  // 12.5
  write_u32_at(E, n - moved);
  // 12.6 The new entry follows E; the later entries move up one.
  move_entries_up(E + kIndexEntrySize, X + kIndexEntrySize * I - (E + kIndexEntrySize), moved, B2,
                  kDamagedIndex);
  // 12.7
  write_u32_at(t + kIndexCountField, I + 1);
  // 12.8 Index room test.
  const std::int64_t Q = read_u32_at(X - kSizePrefixBytes);
  const std::int64_t entry_bytes = (I + 1) * kIndexEntrySize;
  if (entry_bytes <= Q - kIndexRoomMargin) {
    flush_writes();
    return RESULT_OK;
  }
  // 12.9 Index growth by half.
  const ByteRun entries = read_run_at(X, entry_bytes, kDamagedIndex);
  const std::int64_t S = grown_by_half(Q - kSizePrefixBytes);
  if (S < entry_bytes) report_fatal(kDamagedIndex);
  const std::uint32_t X2 = alloc_block(static_cast<std::uint32_t>(S));
  write_run(entries);
  write_zeros(S - entry_bytes);
  free_block(static_cast<std::uint32_t>(X));
  write_u32_at(t + kIndexPointerField, X2);
  // 13.
  flush_writes();
  return RESULT_OK;
}

ResultCode erase_record(RecordPosition n) {
  // 1.
  require_table();
  // 2.
  require_position(n);
  // 3. The record block is released before its data block.
  const std::uint32_t b = record_pointers.at(static_cast<std::size_t>(n));
  const std::uint32_t d = read_u32_at(b);
  free_block(b);
  free_block(d);
  // 4. Memory.
  const std::int64_t L = record_count();
  record_pointers.erase(static_cast<std::size_t>(n));
  // 5. Record total.
  const std::int64_t te = current_table_entry;
  const TableCounts counts = read_table_counts(te);
  const std::int64_t t = counts.record_total;
  const std::int64_t m = counts.index_count;
  if (t != L) report_fatal(kDamagedIndex);
  require_sane_index_count(m, L);
  write_u32_at(te + kRecordTotalField, t - 1);
  // 6. Find the block that held position n.
  const std::int64_t X = counts.index_pointer;
  const FoundEntry found = walk_index(X, m, n, L);
  const std::int64_t E = found.entry;
  const std::int64_t c = found.count;
  const std::int64_t P = found.block;
  const std::int64_t before = found.total - c;
  const std::int64_t k = n - before;
  if (c == 1 && m > 1) {
    // 7. The block is empty and not the table's only one: drop its entry.
    move_entries_down(E, kIndexEntrySize, kIndexEntrySize * (m - 1 - found.number), kDamagedIndex);
    write_u32_at(te + kIndexCountField, m - 1);
    free_block(static_cast<std::uint32_t>(P));
  } else {
    // 8. The later slots move down one; slot c keeps its old value.
    write_u32_at(E, c - 1);
    if (k <= c - 1) {
      seek_or_fail(P + kPointerSize * (k - 1));
      write_raw(pointer_run(before + k, before + c - 1));
    }
  }
  // 9.
  flush_writes();
  return RESULT_OK;
}

ResultCode update_record_data(RecordPosition n, const Value& data) {
  // 1.
  require_position(n);
  // 2.
  const std::uint32_t b = record_pointers.at(static_cast<std::size_t>(n));
  const std::uint32_t d = read_u32_at(b);
  const std::int64_t capacity =
      static_cast<std::int64_t>(read_u32_at(static_cast<std::int64_t>(d) - kSizePrefixBytes)) -
      kSizePrefixBytes;
  // 3.
  const Bytes e = encode_value(data);
  const auto L = static_cast<std::int64_t>(e.size());
  if (capacity - static_cast<std::int64_t>(MAX_DATA_SLACK) <= L && L <= capacity) {
    // 4. In place.
    seek_or_fail(d);
    write_raw(e);
  } else {
    // 5. Released first, so the new block can take the space just freed.
    free_block(d);
    const std::uint32_t d2 = alloc_block(static_cast<std::uint32_t>(L));
    write_u32_at(b, d2);
    seek_or_fail(d2);
    write_raw(e);
  }
  // 6.
  flush_writes();
  return RESULT_OK;
}

}  // namespace db
