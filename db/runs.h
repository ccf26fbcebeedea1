// Runs of bytes that move inside the current database file: the later entries
// of a list shifting one slot as an entry comes or goes, the copy of a block
// that moves to a larger one, and the zeros of fresh room.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "db/primitives.h"

namespace db {

// Bytes read from the file into a buffer that nothing fills first: the runs
// of a long free list are large, and zeroing them would add a pass.
struct ByteRun {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
};

// Fills out with the next n bytes. A file that ends before them is damaged:
// `damage` goes to the fatal path.
inline void read_exactly(std::uint8_t* out, std::size_t n, const char* damage) {
  if (read_raw(out, n) != n) report_fatal(damage);
}

// The n bytes at `from`, checked as read_exactly checks them, and before any
// memory is taken for them.
inline ByteRun read_run_at(std::int64_t from, std::int64_t n, const char* damage) {
  seek_or_fail(from);
  if (n > std::max<std::int64_t>(0, file_length() - from)) report_fatal(damage);
  const auto size = static_cast<std::size_t>(n);
  ByteRun run{std::make_unique_for_overwrite<std::uint8_t[]>(size), size};
  read_exactly(run.data.get(), size, damage);
  return run;
}

inline void write_run(const ByteRun& run) { write_raw(run.data.get(), run.size); }

inline void write_zeros(std::int64_t n) {
  static constexpr std::uint8_t kZeros[512] = {};
  while (n > 0) {
    const auto k = static_cast<std::size_t>(std::min<std::int64_t>(n, sizeof kZeros));
    write_raw(kZeros, k);
    n -= static_cast<std::int64_t>(k);
  }
}

// The entries after the one at `slot`, later_bytes of them, move down one slot
// of entry_size bytes, over it. The slot past the last keeps its bytes.
inline void move_entries_down(std::int64_t slot, std::int64_t entry_size, std::int64_t later_bytes,
                              const char* damage) {
  const ByteRun later = read_run_at(slot + entry_size, later_bytes, damage);
  seek_or_fail(slot);
  write_run(later);
}

// The entries from `slot` on, later_bytes of them, move up one 8-byte slot,
// and the entry {first, second} takes the slot.
inline void move_entries_up(std::int64_t slot, std::int64_t later_bytes, std::int64_t first,
                            std::int64_t second, const char* damage) {
  const ByteRun later = read_run_at(slot, later_bytes, damage);
  seek_or_fail(slot);
  write_u32(first);
  write_u32(second);
  write_run(later);
}

// A block's contents move into the larger block at `to`: the n bytes at `from`,
// then zeros until block_bytes are written. A file that ends before the n
// bytes leaves more zeros.
inline void copy_into_block(std::int64_t from, std::int64_t n, std::int64_t to,
                            std::int64_t block_bytes) {
  seek_or_fail(from);
  const std::vector<std::uint8_t> contents = read_bytes(static_cast<std::size_t>(n));
  seek_or_fail(to);
  write_raw(contents);
  write_zeros(block_bytes - static_cast<std::int64_t>(contents.size()));
}

}  // namespace db
