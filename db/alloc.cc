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
  explicit FreeSlot(const FreeEntry& entry)
      : address(static_cast<std::uint32_t>(entry.address)),
        size(static_cast<std::uint32_t>(entry.size)) {}
  FreeEntry entry() const { return {address, size}; }
};

// The free list of a ReleaseRun: every slot of the list block's room, the
// stale ones past free_count included, since they reach the file too.
struct FreeListMirror {
  std::int64_t list = 0;       // free_list_pointer
  std::int64_t list_size = 0;  // the list block's size_prefix
  std::int64_t free_count = 0;
  bool count_changed = false;
  // Small chunks: a release moves the rest of its chunk, and lists are long.
  ChunkedList<FreeSlot, 256> slots;
  // The slots changed since the copy was made or last written back.
  std::int64_t lo = std::numeric_limits<std::int64_t>::max();
  std::int64_t hi = 0;

  void touch(std::int64_t from, std::int64_t to) {
    lo = std::min(lo, from);
    hi = std::max(hi, to);
  }
  void forget_changes() {
    count_changed = false;
    lo = std::numeric_limits<std::int64_t>::max();
    hi = 0;
  }
};

namespace {

// Smallest leftover worth keeping as a free block: a request is handed a
// listed block whole when splitting would leave less than this.
constexpr std::int64_t kMinSplitRest = 12;
// Entries read per call while scanning the list in the file.
constexpr std::int64_t kScanBatch = 512;

constexpr const char* kFreeCountTooLarge = "damaged file: free_count too large for the free list";
// The checks on free_count keep every listed entry inside the file, so a run
// of them never meets its end.
constexpr const char* kListPastEnd = "damaged file: free list runs past the end of the file";

// The address of FreeEntry `slot`, counted from 1, in the list at `list`.
std::int64_t free_entry_address(std::int64_t list, std::int64_t slot) {
  return list + (slot - 1) * kFreeEntrySize;
}

FreeListMirror* mirror = nullptr;

// The list block must hold its entries and lie inside the file, or a damaged
// free_count would drive a scan over gigabytes.
void check_list(std::int64_t list, std::int64_t list_size, std::int64_t free_count) {
  if (list_size < kSizePrefixBytes + free_count * kFreeEntrySize) report_fatal(kFreeCountTooLarge);
  require_inside_file(list - kSizePrefixBytes + list_size, "free list size_prefix");
}

// Copies the list from the file: the header's fields and every slot of the
// list block's room.
void load(FreeListMirror& copy) {
  seek_or_fail(kFreeCountOffset);
  copy.free_count = read_u32();
  copy.list = read_u32();
  seek_or_fail(copy.list - kSizePrefixBytes);
  copy.list_size = read_u32();
  check_list(copy.list, copy.list_size, copy.free_count);
  const std::int64_t room = (copy.list_size - kSizePrefixBytes) / kFreeEntrySize;
  const std::vector<std::uint8_t> bytes = read_bytes(room * kFreeEntrySize);
  copy.slots.clear();
  for (std::size_t at = 0; at + kFreeEntrySize <= bytes.size(); at += kFreeEntrySize) {
    const std::uint8_t* entry = &bytes[at];
    copy.slots.append(FreeSlot(
        FreeEntry{decode_u32(entry + kFreeAddressField), decode_u32(entry + kFreeSizeField)}));
  }
  copy.forget_changes();
}

// Writes the slots that changed back to the file in one run, and free_count
// when it changed.
void write_back(FreeListMirror& copy) {
  if (copy.lo <= copy.hi) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>((copy.hi - copy.lo + 1) * kFreeEntrySize));
    for (std::int64_t k = copy.lo; k <= copy.hi; ++k) {
      const FreeSlot slot = copy.slots.at(static_cast<std::size_t>(k));
      append_u32(bytes, slot.address);
      append_u32(bytes, slot.size);
    }
    seek_or_fail(free_entry_address(copy.list, copy.lo));
    write_raw(bytes);
  }
  if (copy.count_changed) {
    seek_or_fail(kFreeCountOffset);
    write_u32(copy.free_count);
  }
  copy.forget_changes();
}

std::int64_t read_free_count() {
  if (mirror) return mirror->free_count;
  seek_or_fail(kFreeCountOffset);
  return read_u32();
}

void write_free_count(std::int64_t free_count) {
  if (mirror) {
    mirror->free_count = free_count;
    mirror->count_changed = true;
    return;
  }
  seek_or_fail(kFreeCountOffset);
  write_u32(free_count);
}

std::int64_t read_list_pointer() {
  if (mirror) return mirror->list;
  seek_or_fail(kFreeListPointerOffset);
  return read_u32();
}

std::int64_t read_list_size(std::int64_t list) {
  if (mirror) return mirror->list_size;
  seek_or_fail(list - kSizePrefixBytes);
  return read_u32();
}

// The first of entries 1 to free_count with at least need bytes, read in order
// from the start of the list, or free_count + 1. This scan is the cost of first
// fit, so its inner loop looks at sizes alone.
std::int64_t first_fit(std::int64_t list, std::int64_t free_count, std::int64_t need) {
  if (mirror) {
    for (std::int64_t i = 1; i <= free_count; ++i) {
      if (mirror->slots.at(static_cast<std::size_t>(i)).size >= need) return i;
    }
    return free_count + 1;
  }
  seek_or_fail(list);
  std::uint8_t bytes[kScanBatch * kFreeEntrySize];
  for (std::int64_t i = 1; i <= free_count;) {
    const std::size_t got = read_raw(
        bytes, static_cast<std::size_t>(std::min(kScanBatch, free_count - i + 1) * kFreeEntrySize));
    const std::size_t entries = got / kFreeEntrySize;
    if (entries == 0) break;
    for (std::size_t k = 0; k < entries; ++k) {
      if (decode_u32(&bytes[k * kFreeEntrySize + kFreeSizeField]) >= need) {
        return i + static_cast<std::int64_t>(k);
      }
    }
    i += static_cast<std::int64_t>(entries);
  }
  return free_count + 1;
}

FreeEntry read_entry(std::int64_t list, std::int64_t i) {
  if (mirror) return mirror->slots.at(static_cast<std::size_t>(i)).entry();
  seek_or_fail(free_entry_address(list, i));
  const std::int64_t address = read_u32();
  return {address, read_u32()};
}

// The first of entries 1 to free_count whose block lies above p, or
// free_count + 1. The list is in address order, so a binary search finds the
// slot a scan from the start would stop at.
std::int64_t first_above(std::int64_t list, std::int64_t free_count, std::int64_t p) {
  std::int64_t lo = 1, hi = free_count + 1;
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

void write_entry(std::int64_t list, std::int64_t i, const FreeEntry& entry) {
  if (mirror) {
    mirror->slots.set(static_cast<std::size_t>(i), FreeSlot(entry));
    mirror->touch(i, i);
    return;
  }
  seek_or_fail(free_entry_address(list, i));
  write_u32(entry.address);
  write_u32(entry.size);
}

void write_entry_size(std::int64_t list, std::int64_t i, std::int64_t size) {
  if (mirror) {
    write_entry(list, i, {mirror->slots.at(static_cast<std::size_t>(i)).address, size});
    return;
  }
  seek_or_fail(free_entry_address(list, i) + kFreeSizeField);
  write_u32(size);
}

// Entries i + 1 to free_count move down one slot, over entry i; slot
// free_count keeps its bytes.
void move_down_over(std::int64_t list, std::int64_t i, std::int64_t free_count) {
  if (mirror) {
    const FreeSlot last = mirror->slots.at(static_cast<std::size_t>(free_count));
    mirror->slots.erase(static_cast<std::size_t>(i));
    mirror->slots.insert(static_cast<std::size_t>(free_count), last);
    mirror->touch(i, free_count);
    return;
  }
  move_entries_down(free_entry_address(list, i), kFreeEntrySize, (free_count - i) * kFreeEntrySize,
                    kListPastEnd);
}

// Entries i to free_count move up one slot and entry i becomes `entry`.
void insert_at(std::int64_t list, std::int64_t i, std::int64_t free_count, const FreeEntry& entry) {
  if (mirror) {
    mirror->slots.insert(static_cast<std::size_t>(i), FreeSlot(entry));
    // The slot that the insertion pushed past the room goes.
    mirror->slots.erase(static_cast<std::size_t>(free_count + 2));
    mirror->touch(i, free_count + 1);
    return;
  }
  move_entries_up(free_entry_address(list, i), (free_count - i + 1) * kFreeEntrySize, entry.address,
                  entry.size, kListPastEnd);
}

// The list moves to the block at `grown`: its free_count entries, then zeros
// up to grown_bytes. The old block keeps the list as it stood.
void move_list(std::int64_t list, std::int64_t grown, std::int64_t free_count,
               std::int64_t grown_bytes) {
  if (mirror) write_back(*mirror);
  seek_or_fail(kFreeListPointerOffset);
  write_u32(grown);
  copy_into_block(list, free_count * kFreeEntrySize, grown, grown_bytes);
  if (mirror) load(*mirror);
}

// The listed block in slot i, of at least need bytes, serves a request. It is
// handed out whole when splitting it would leave too small a rest, its
// size_prefix then becoming its full size; otherwise its head stays listed at
// its address, so the list stays in order, and its tail is handed out.
std::uint32_t take_listed_block(std::int64_t list, std::int64_t free_count, std::int64_t i,
                                std::int64_t need) {
  const auto [address, size] = read_entry(list, i);
  if (size < need + kMinSplitRest) {
    move_down_over(list, i, free_count);
    write_free_count(free_count - 1);
    seek_or_fail(address - kSizePrefixBytes);
    write_u32(size);
    return static_cast<std::uint32_t>(address);
  }
  const std::int64_t rest = size - need;
  seek_or_fail(address - kSizePrefixBytes);
  write_u32(rest);
  write_entry_size(list, i, rest);
  const std::int64_t tail = address + rest;
  seek_or_fail(tail - kSizePrefixBytes);
  write_u32(need);
  return static_cast<std::uint32_t>(tail);
}

// Where a release works: the list block's address and free_count.
struct ListHead {
  std::int64_t list, free_count;
};

// A full list moves to a block half as large again before a release places
// anything, even when the release will merge. Returns the moved list.
ListHead move_to_larger_list(const ListHead& full, std::int64_t list_size) {
  const std::int64_t grown_bytes = grown_by_half(list_size - kSizePrefixBytes);
  const std::int64_t grown = alloc_block(static_cast<std::uint32_t>(grown_bytes));
  // That allocation may have handed out a listed block whole.
  const std::int64_t free_count = read_free_count();
  if (free_count * kFreeEntrySize > grown_bytes) report_fatal(kFreeCountTooLarge);
  move_list(full.list, grown, free_count, grown_bytes);
  // A damaged list can hand out a block that overlaps the list itself, whose
  // size_prefix the move then overwrites: the new list must still have room
  // for the entry the release may add.
  if ((free_count + 1) * kFreeEntrySize > read_list_size(grown) - kSizePrefixBytes) {
    report_fatal(kFreeCountTooLarge);
  }
  return {grown, free_count};
}

// The released block at p, of `size` bytes, merges with the listed blocks it
// touches: the last one below it, the first one above it, or both, when the
// entry above goes. A block that touches neither takes a new entry between
// them.
void place_released_block(const ListHead& head, std::int64_t p, std::int64_t size) {
  const auto [list, free_count] = head;
  const std::int64_t i = first_above(list, free_count, p);
  const bool has_prev = i > 1;
  const bool has_next = i <= free_count;
  const FreeEntry prev = has_prev ? read_entry(list, i - 1) : FreeEntry{};
  const FreeEntry next = has_next ? read_entry(list, i) : FreeEntry{};
  const bool touches_next = has_next && p + size == next.address;
  if (has_prev && prev.address + prev.size == p) {
    if (touches_next) {
      write_entry_size(list, i - 1, prev.size + size + next.size);
      move_down_over(list, i, free_count);
      write_free_count(free_count - 1);
    } else {
      write_entry_size(list, i - 1, prev.size + size);
    }
  } else if (touches_next) {
    write_entry(list, i, {p, size + next.size});
  } else {
    insert_at(list, i, free_count, {p, size});
    write_free_count(free_count + 1);
  }
}

}  // namespace

std::uint32_t alloc_block(std::uint32_t n) {
  const std::int64_t need = static_cast<std::int64_t>(n) + kSizePrefixBytes;
  const std::int64_t free_count = read_free_count();
  if (free_count != 0) {
    const std::int64_t list = read_list_pointer();
    require_inside_file(list + free_count * kFreeEntrySize, "free_count");
    const std::int64_t i = first_fit(list, free_count, need);
    if (i <= free_count) return take_listed_block(list, free_count, i, need);
  }
  // No listed block fits: the new one goes at the end of the file.
  seek_or_fail(-1);
  write_u32(need);
  return static_cast<std::uint32_t>(current_position());
}

void free_block(std::uint32_t p) {
  seek_or_fail(static_cast<std::int64_t>(p) - kSizePrefixBytes);
  const std::int64_t size = read_u32();
  ListHead head;
  head.free_count = read_free_count();
  head.list = read_list_pointer();
  const std::int64_t list_size = read_list_size(head.list);
  // This also bounds the growth below.
  check_list(head.list, list_size, head.free_count);
  const std::int64_t old_list = head.list;
  const bool list_is_full = (head.free_count + 1) * kFreeEntrySize > list_size - kSizePrefixBytes;
  if (list_is_full) head = move_to_larger_list(head, list_size);
  place_released_block(head, p, size);
  // The old list block goes last, into the new list, which has room for it.
  if (list_is_full) free_block(static_cast<std::uint32_t>(old_list));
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
