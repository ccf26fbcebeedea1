// The engine's byte primitives on the current database file, each starting at
// the file's current position and moving it on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/engine_state.h"
#include "db/fatal.h"
#include "db/file_layer.h"
#include "db/value.h"

namespace db {

// Inline: values are decoded a byte at a time.
inline int read_u8() { return file::read_byte(current_file); }
std::uint32_t read_u32();
Value read_zstring();
void write_u8(std::int64_t x);
void write_u32(std::int64_t x);
void write_raw(const std::vector<std::uint8_t>& bytes);
void write_raw(const std::uint8_t* bytes, std::size_t n);
void seek_or_fail(std::int64_t position);

// The next n bytes, fewer at the end of the file.
std::vector<std::uint8_t> read_bytes(std::size_t n);
// Reads up to n bytes into out; the count read, fewer at the end of the file.
std::size_t read_raw(std::uint8_t* out, std::size_t n);
std::int64_t current_position();
std::int64_t file_length();

// Hands every write of the operation that ends to the system, so that nothing
// done is lost when the process dies afterwards. A refused write, to the file
// or to its journal, is fatal.
void flush_writes();

}  // namespace db
