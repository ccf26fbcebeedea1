// Block allocation and release: first fit in address order from the free
// list, or at the end of the file; released blocks merge with free neighbours.
#include "db/alloc.h"

#include <vector>

#include "db/damage.h"
#include "db/format.h"
#include "db/primitives.h"

namespace db {
namespace {

// Smallest leftover worth keeping as a free block: a request is handed a
// listed block whole when splitting would leave less than this.
constexpr std::int64_t kMinSplitRest = 12;

std::int64_t entry_address(std::int64_t list, std::int64_t slot) {  // slot counts from 1
  return list + (slot - 1) * kFreeEntrySize;
}

// The free list's entries must lie inside the file, or a damaged free_count
// would drive a scan over gigabytes.
void check_free_count(std::int64_t list, std::int64_t count) {
  require_inside_file(list + count * kFreeEntrySize, "free_count");
}

}  // namespace

std::uint32_t alloc_block(std::uint32_t n) {
  const std::int64_t need = static_cast<std::int64_t>(n) + kSizePrefixBytes;
  // 1. The number of listed blocks.
  seek_or_fail(kFreeCountOffset);
  const std::int64_t count = read_u32();
  if (count != 0) {
    // 2. The list follows the count in the header.
    const std::int64_t list = read_u32();
    check_free_count(list, count);
    seek_or_fail(list);
    // 3. First fit.
    for (std::int64_t i = 1; i <= count; ++i) {
      const std::int64_t a = read_u32();
      const std::int64_t s = read_u32();
      if (s < need) continue;
      if (s < need + kMinSplitRest) {
        // Whole: the later entries move down one slot over entry i.
        const std::vector<std::uint8_t> later = read_bytes((count - i) * kFreeEntrySize);
        seek_or_fail(entry_address(list, i));
        write_raw(later);
        seek_or_fail(kFreeCountOffset);
        write_u32(count - 1);
        seek_or_fail(a - kSizePrefixBytes);
        write_u32(s);
        return static_cast<std::uint32_t>(a);
      }
      // Split: the head stays listed at its address, the tail is handed out.
      seek_or_fail(a - kSizePrefixBytes);
      write_u32(s - need);
      seek_or_fail(entry_address(list, i) + 4);
      write_u32(s - need);
      const std::int64_t r = a + s - need;
      seek_or_fail(r - kSizePrefixBytes);
      write_u32(need);
      return static_cast<std::uint32_t>(r);
    }
  }
  // 4. Nothing fits: append.
  seek_or_fail(-1);
  write_u32(need);
  return static_cast<std::uint32_t>(current_position());
}

void free_block(std::uint32_t p) {
  // 1. The released block's size.
  seek_or_fail(static_cast<std::int64_t>(p) - kSizePrefixBytes);
  const std::int64_t psize = read_u32();
  // 2. The list and its block's size.
  seek_or_fail(kFreeCountOffset);
  std::int64_t count = read_u32();
  std::int64_t list = read_u32();
  seek_or_fail(list - kSizePrefixBytes);
  const std::int64_t lsize = read_u32();
  // The list block must hold its entries and lie inside the file; this also
  // bounds the growth below.
  if (lsize < kSizePrefixBytes + count * kFreeEntrySize) {
    report_fatal("damaged file: free_count too large for the free list");
  }
  require_inside_file(list - kSizePrefixBytes + lsize, "free list size_prefix");

  // 3. Growth, decided before anything else, even when the release will merge.
  std::int64_t old_list = -1;
  if ((count + 1) * kFreeEntrySize > lsize - kSizePrefixBytes) {
    const std::int64_t newsize = (lsize - kSizePrefixBytes) * 3 / 2;
    const std::int64_t fresh = alloc_block(static_cast<std::uint32_t>(newsize));
    // That allocation may have handed out a listed block whole.
    seek_or_fail(kFreeCountOffset);
    count = read_u32();
    seek_or_fail(kFreeListPointerOffset);
    write_u32(fresh);
    seek_or_fail(list);
    const std::vector<std::uint8_t> entries = read_bytes(count * kFreeEntrySize);
    seek_or_fail(fresh);
    write_raw(entries);
    write_raw(std::vector<std::uint8_t>(newsize - static_cast<std::int64_t>(entries.size()), 0));
    old_list = list;
    list = fresh;
  }

  // 4. Scan for the last listed block below p and the first one above it.
  seek_or_fail(list);
  std::int64_t i = 1;
  std::int64_t prev_a = 0;
  std::int64_t prev_s = 0;
  std::int64_t a = 0;
  std::int64_t s = 0;
  while (i <= count) {
    a = read_u32();
    s = read_u32();
    if (a > p) break;
    prev_a = a;
    prev_s = s;
    ++i;
  }
  const bool has_prev = i > 1;
  const bool has_next = i <= count;
  const bool touches_next = has_next && p + psize == a;

  // 5. Place the released block.
  if (has_prev && prev_a + prev_s == p) {
    seek_or_fail(entry_address(list, i - 1) + 4);
    if (touches_next) {
      // Both sides: entry i disappears.
      write_u32(prev_s + psize + s);
      seek_or_fail(entry_address(list, i + 1));
      const std::vector<std::uint8_t> later = read_bytes((count - i) * kFreeEntrySize);
      seek_or_fail(entry_address(list, i));
      write_raw(later);
      seek_or_fail(kFreeCountOffset);
      write_u32(count - 1);
    } else {
      write_u32(prev_s + psize);
    }
  } else if (touches_next) {
    seek_or_fail(entry_address(list, i));
    write_u32(p);
    write_u32(psize + s);
  } else {
    // A new entry at slot i; entries i .. count move up one slot.
    seek_or_fail(entry_address(list, i));
    const std::vector<std::uint8_t> later = read_bytes((count - i + 1) * kFreeEntrySize);
    seek_or_fail(kFreeCountOffset);
    write_u32(count + 1);
    seek_or_fail(entry_address(list, i));
    write_u32(p);
    write_u32(psize);
    write_raw(later);
  }

  // 6. The old list block goes last, into the new list.
  if (old_list >= 0) free_block(static_cast<std::uint32_t>(old_list));
}

}  // namespace db
