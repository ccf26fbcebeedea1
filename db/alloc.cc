// Block allocation and release: first fit in address order from the free
// list, or at the end of the file; released blocks merge with free neighbours.
//
// The list's entries are read and written through the small functions in the
// unnamed namespace below. Normally they work on the file; during a
// ReleaseRun they work on a copy of the list in memory, so that releasing a
// whole table's blocks does not move the list's tail in the file once for
// every block. Either way the file ends with the same bytes.
#include "db/alloc.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "db/chunked_list.h"
#include "db/coding.h"
#include "db/damage.h"
#include "db/format.h"
#include "db/primitives.h"
#include "db/runs.h"

namespace db {

struct FreeEntry {
  std::int64_t address = 0;
  std::int64_t size = 0;
};

// A slot of the list as the file holds it: two unsigned 32-bit numbers.
struct FreeSlot {
  std::uint32_t address = 0;
  std::uint32_t size = 0;

  FreeSlot() = default;
  explicit FreeSlot(const FreeEntry& e)
      : address(static_cast<std::uint32_t>(e.address)), size(static_cast<std::uint32_t>(e.size)) {}
  FreeEntry entry() const { return {address, size}; }
};

// The free list of a ReleaseRun: every slot of the list block's room, the
// stale ones past free_count included, since they reach the file too.
struct FreeListMirror {
  std::int64_t list = 0;   // free_list_pointer
  std::int64_t lsize = 0;  // the list block's size_prefix
  std::int64_t count = 0;  // free_count
  bool count_changed = false;
  // Small chunks: a release moves the rest of its chunk, and lists are long.
  ChunkedList<FreeSlot, 256> slots;
  // The slots changed since the copy was made.
  std::int64_t lo = std::numeric_limits<std::int64_t>::max();
  std::int64_t hi = 0;

  void touch(std::int64_t from, std::int64_t to) {
    lo = std::min(lo, from);
    hi = std::max(hi, to);
  }
};

namespace {

// Smallest leftover worth keeping as a free block: a request is handed a
// listed block whole when splitting would leave less than this.
constexpr std::int64_t kMinSplitRest = 12;
// Entries read per call while scanning the list in the file.
constexpr std::int64_t kScanBatch = 512;

std::int64_t entry_address(std::int64_t list, std::int64_t slot) {  // slot counts from 1
  return list + (slot - 1) * kFreeEntrySize;
}

FreeListMirror* mirror = nullptr;

// The checks on free_count keep every listed entry inside the file, so a run
// of them never meets its end.
constexpr const char* kListPastEnd = "damaged file: free list runs past the end of the file";

// The list block must hold its entries and lie inside the file, or a damaged
// free_count would drive a scan over gigabytes.
void check_list(std::int64_t list, std::int64_t lsize, std::int64_t count) {
  if (lsize < kSizePrefixBytes + count * kFreeEntrySize) {
    report_fatal("damaged file: free_count too large for the free list");
  }
  require_inside_file(list - kSizePrefixBytes + lsize, "free list size_prefix");
}

void load(FreeListMirror& m) {
  seek_or_fail(kFreeCountOffset);
  m.count = read_u32();
  m.list = read_u32();
  seek_or_fail(m.list - kSizePrefixBytes);
  m.lsize = read_u32();
  check_list(m.list, m.lsize, m.count);
  const std::int64_t room = (m.lsize - kSizePrefixBytes) / kFreeEntrySize;
  const std::vector<std::uint8_t> bytes = read_bytes(room * kFreeEntrySize);
  m.slots.clear();
  for (std::size_t at = 0; at + kFreeEntrySize <= bytes.size(); at += kFreeEntrySize) {
    m.slots.append(FreeSlot(FreeEntry{decode_u32(&bytes[at + kFreeAddressField]), decode_u32(&bytes[at + kFreeSizeField])}));
  }
  m.count_changed = false;
  m.lo = std::numeric_limits<std::int64_t>::max();
  m.hi = 0;
}

void write_back(FreeListMirror& m) {
  if (m.lo <= m.hi) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>((m.hi - m.lo + 1) * kFreeEntrySize));
    for (std::int64_t k = m.lo; k <= m.hi; ++k) {
      const FreeSlot slot = m.slots.at(static_cast<std::size_t>(k));
      append_u32(bytes, slot.address);
      append_u32(bytes, slot.size);
    }
    seek_or_fail(entry_address(m.list, m.lo));
    write_raw(bytes);
  }
  if (m.count_changed) {
    seek_or_fail(kFreeCountOffset);
    write_u32(m.count);
  }
  m.count_changed = false;
  m.lo = std::numeric_limits<std::int64_t>::max();
  m.hi = 0;
}

std::int64_t read_free_count() {
  if (mirror) return mirror->count;
  seek_or_fail(kFreeCountOffset);
  return read_u32();
}

void write_free_count(std::int64_t count) {
  if (mirror) {
    mirror->count = count;
    mirror->count_changed = true;
    return;
  }
  seek_or_fail(kFreeCountOffset);
  write_u32(count);
}

std::int64_t read_list_pointer() {
  if (mirror) return mirror->list;
  seek_or_fail(kFreeListPointerOffset);
  return read_u32();
}

std::int64_t read_list_size(std::int64_t list) {
  if (mirror) return mirror->lsize;
  seek_or_fail(list - kSizePrefixBytes);
  return read_u32();
}

// The first of entries 1 to count with at least need bytes, read in order from
// the start of the list, or count + 1. This scan is the cost of first fit, so
// its inner loop looks at sizes alone.
std::int64_t first_fit(std::int64_t list, std::int64_t count, std::int64_t need) {
  if (mirror) {
    for (std::int64_t i = 1; i <= count; ++i) {
      if (mirror->slots.at(static_cast<std::size_t>(i)).size >= need) return i;
    }
    return count + 1;
  }
  seek_or_fail(list);
  std::uint8_t bytes[kScanBatch * kFreeEntrySize];
  for (std::int64_t i = 1; i <= count;) {
    const std::size_t got =
        read_raw(bytes, static_cast<std::size_t>(std::min(kScanBatch, count - i + 1) * kFreeEntrySize));
    const std::size_t entries = got / kFreeEntrySize;
    if (entries == 0) break;
    for (std::size_t k = 0; k < entries; ++k) {
      if (decode_u32(&bytes[k * kFreeEntrySize + kFreeSizeField]) >= need) return i + static_cast<std::int64_t>(k);
    }
    i += static_cast<std::int64_t>(entries);
  }
  return count + 1;
}

FreeEntry read_entry(std::int64_t list, std::int64_t i) {
  if (mirror) return mirror->slots.at(static_cast<std::size_t>(i)).entry();
  seek_or_fail(entry_address(list, i));
  const std::int64_t a = read_u32();
  return {a, read_u32()};
}

// The first of entries 1 to count whose block lies above p, or count + 1. The
// list is in address order, so a binary search finds the slot a scan from the
// start would stop at.
std::int64_t first_above(std::int64_t list, std::int64_t count, std::int64_t p) {
  std::int64_t lo = 1, hi = count + 1;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (read_entry(list, mid).address > p) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

void write_entry(std::int64_t list, std::int64_t i, const FreeEntry& e) {
  if (mirror) {
    mirror->slots.set(static_cast<std::size_t>(i), FreeSlot(e));
    mirror->touch(i, i);
    return;
  }
  seek_or_fail(entry_address(list, i));
  write_u32(e.address);
  write_u32(e.size);
}

void write_entry_size(std::int64_t list, std::int64_t i, std::int64_t size) {
  if (mirror) {
    write_entry(list, i, {mirror->slots.at(static_cast<std::size_t>(i)).address, size});
    return;
  }
  seek_or_fail(entry_address(list, i) + kFreeSizeField);
  write_u32(size);
}

// Entries i + 1 to count move down one slot, over entry i; slot count keeps
// its bytes.
void move_down_over(std::int64_t list, std::int64_t i, std::int64_t count) {
  if (mirror) {
    const FreeSlot last = mirror->slots.at(static_cast<std::size_t>(count));
    mirror->slots.erase(static_cast<std::size_t>(i));
    mirror->slots.insert(static_cast<std::size_t>(count), last);
    mirror->touch(i, count);
    return;
  }
  move_entries_down(entry_address(list, i), kFreeEntrySize, (count - i) * kFreeEntrySize, kListPastEnd);
}

// Entries i to count move up one slot and entry i becomes e.
void insert_at(std::int64_t list, std::int64_t i, std::int64_t count, const FreeEntry& e) {
  if (mirror) {
    mirror->slots.insert(static_cast<std::size_t>(i), FreeSlot(e));
    mirror->slots.erase(static_cast<std::size_t>(count + 2));  // the slot it pushed past the room
    mirror->touch(i, count + 1);
    return;
  }
  move_entries_up(entry_address(list, i), (count - i + 1) * kFreeEntrySize, e.address, e.size,
                  kListPastEnd);
}

// The list moves to the block at fresh: its count entries, then zeros up to
// newsize bytes. The old block keeps the list as it stood.
void move_list(std::int64_t list, std::int64_t fresh, std::int64_t count, std::int64_t newsize) {
  if (mirror) write_back(*mirror);
  seek_or_fail(kFreeListPointerOffset);
  write_u32(fresh);
  copy_into_block(list, count * kFreeEntrySize, fresh, newsize);
  if (mirror) load(*mirror);
}

}  // namespace

std::uint32_t alloc_block(std::uint32_t n) {
  const std::int64_t need = static_cast<std::int64_t>(n) + kSizePrefixBytes;
  // 1. The number of listed blocks.
  const std::int64_t count = read_free_count();
  if (count != 0) {
    // 2. The list follows the count in the header.
    const std::int64_t list = read_list_pointer();
    require_inside_file(list + count * kFreeEntrySize, "free_count");
    // 3. First fit.
    const std::int64_t i = first_fit(list, count, need);
    if (i <= count) {
      const auto [a, s] = read_entry(list, i);
      if (s < need + kMinSplitRest) {
        // Whole: the later entries move down one slot over entry i.
        move_down_over(list, i, count);
        write_free_count(count - 1);
        seek_or_fail(a - kSizePrefixBytes);
        write_u32(s);
        return static_cast<std::uint32_t>(a);
      }
      // Split: the head stays listed at its address, the tail is handed out.
      seek_or_fail(a - kSizePrefixBytes);
      write_u32(s - need);
      write_entry_size(list, i, s - need);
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
  std::int64_t count = read_free_count();
  std::int64_t list = read_list_pointer();
  const std::int64_t lsize = read_list_size(list);
  // This also bounds the growth below.
  check_list(list, lsize, count);

  // 3. Growth, decided before anything else, even when the release will merge.
  std::int64_t old_list = -1;
  if ((count + 1) * kFreeEntrySize > lsize - kSizePrefixBytes) {
    const std::int64_t newsize = grown_by_half(lsize - kSizePrefixBytes);
    const std::int64_t fresh = alloc_block(static_cast<std::uint32_t>(newsize));
    // That allocation may have handed out a listed block whole.
    count = read_free_count();
    if (count * kFreeEntrySize > newsize) report_fatal("damaged file: free_count too large for the free list");
    move_list(list, fresh, count, newsize);
    old_list = list;
    list = fresh;
  }

  // 4. The last listed block below p and the first one above it.
  const std::int64_t i = first_above(list, count, p);
  const bool has_prev = i > 1;
  const bool has_next = i <= count;
  const FreeEntry prev = has_prev ? read_entry(list, i - 1) : FreeEntry{};
  const FreeEntry next = has_next ? read_entry(list, i) : FreeEntry{};
  const bool touches_next = has_next && p + psize == next.address;

  // 5. Place the released block.
  if (has_prev && prev.address + prev.size == p) {
    if (touches_next) {
      // Both sides: entry i disappears.
      write_entry_size(list, i - 1, prev.size + psize + next.size);
      move_down_over(list, i, count);
      write_free_count(count - 1);
    } else {
      write_entry_size(list, i - 1, prev.size + psize);
    }
  } else if (touches_next) {
    write_entry(list, i, {p, psize + next.size});
  } else {
    // A new entry at slot i; entries i .. count move up one slot.
    insert_at(list, i, count, {p, psize});
    write_free_count(count + 1);
  }

  // 6. The old list block goes last, into the new list.
  if (old_list >= 0) free_block(static_cast<std::uint32_t>(old_list));
}

ReleaseRun::ReleaseRun() : mirror_(std::make_unique<FreeListMirror>()) {
  load(*mirror_);
  mirror = mirror_.get();
}

ReleaseRun::~ReleaseRun() { mirror = nullptr; }

void ReleaseRun::finish() {
  write_back(*mirror_);
  mirror = nullptr;
}

}  // namespace db
