// The database file's layout: the header's offsets and fixed bytes, the sizes
// and fields of blocks and entries, a new file's addresses and room, and how
// full blocks grow.
#pragma once

#include <cstdint>

namespace db {

inline constexpr int FILE_SIGNATURE = 77;
inline constexpr const char* DEFAULT_EXTENSION = ".vmb";
inline constexpr std::uint32_t INITIAL_TABLE_ROOM = 5;
inline constexpr std::uint32_t INITIAL_FREE_ROOM = 5;
inline constexpr std::uint32_t INITIAL_INDEX_ROOM = 10;
inline constexpr std::uint32_t INITIAL_POINTER_ROOM = 50;

// FileHeader, 15 bytes at offset 0.
inline constexpr std::int64_t kSignatureOffset = 0;
inline constexpr std::int64_t kDirectoryPointerOffset = 3;
inline constexpr std::int64_t kFreeCountOffset = 7;
inline constexpr std::int64_t kFreeListPointerOffset = 11;
inline constexpr std::int64_t kHeaderSize = 15;

// header_byte_1 and header_byte_2, which follow the signature: the same in
// every file the engine creates, and read by no operation.
inline constexpr int kHeaderByte1 = 2;
inline constexpr int kHeaderByte2 = 4;

// Every block starts with its 4-byte size_prefix; addresses point past it.
inline constexpr std::uint32_t kSizePrefixBytes = 4;

// The TableDirectory's data: table_count, then the TableEntry items.
inline constexpr std::uint32_t kTableCountBytes = 4;

inline constexpr std::uint32_t kTableEntrySize = 16;  // name, record_total, index_count, index
inline constexpr std::uint32_t kIndexEntrySize = 8;   // pointer_count, pointer_block
inline constexpr std::uint32_t kFreeEntrySize = 8;    // free_address, free_size
inline constexpr std::uint32_t kPointerSize = 4;

// Field offsets inside a TableEntry.
inline constexpr std::uint32_t kNamePointerField = 0;
inline constexpr std::uint32_t kRecordTotalField = 4;
inline constexpr std::uint32_t kIndexCountField = 8;
inline constexpr std::uint32_t kIndexPointerField = 12;

// Field offsets inside an IndexEntry and a FreeEntry.
inline constexpr std::uint32_t kPointerCountField = 0;
inline constexpr std::uint32_t kPointerBlockField = 4;
inline constexpr std::uint32_t kFreeAddressField = 0;
inline constexpr std::uint32_t kFreeSizeField = 4;

// A new file's blocks: the TableDirectory's right after the header, the
// FreeList's right after the directory's room for INITIAL_TABLE_ROOM entries.
inline constexpr std::uint32_t kNewDirectoryPointer = kHeaderSize + kSizePrefixBytes;
inline constexpr std::uint32_t kNewFreeListPointer = kNewDirectoryPointer + kTableCountBytes +
                                                     INITIAL_TABLE_ROOM * kTableEntrySize +
                                                     kSizePrefixBytes;
static_assert(kNewDirectoryPointer == 19 && kNewFreeListPointer == 107);

// A block that fills up moves to one half as large again.
constexpr std::int64_t grown_by_half(std::int64_t bytes) { return bytes * 3 / 2; }

}  // namespace db
