// The database file's layout: header offsets, signature and initial room.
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

// Every block starts with its 4-byte size_prefix; addresses point past it.
inline constexpr std::uint32_t kSizePrefixBytes = 4;

inline constexpr std::uint32_t kTableEntrySize = 16;  // name, record_total, index_count, index
inline constexpr std::uint32_t kIndexEntrySize = 8;   // pointer_count, pointer_block
inline constexpr std::uint32_t kFreeEntrySize = 8;    // free_address, free_size
inline constexpr std::uint32_t kPointerSize = 4;

// Field offsets inside a TableEntry.
inline constexpr std::uint32_t kNamePointerField = 0;
inline constexpr std::uint32_t kRecordTotalField = 4;
inline constexpr std::uint32_t kIndexCountField = 8;
inline constexpr std::uint32_t kIndexPointerField = 12;

}  // namespace db
