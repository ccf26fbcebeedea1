// The engine's module state, its byte primitives on the current database file
// and its fatal-error path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/file_layer.h"
#include "db/record_pointers.h"
#include "db/value.h"

namespace db {

using ResultCode = int;
inline constexpr ResultCode RESULT_OK = 0;
inline constexpr ResultCode RESULT_FAILED = -1;
inline constexpr ResultCode RESULT_ALREADY_EXISTS = -2;

using FatalHandler = void (*)(const std::string& message);

// Engine state, one instance for the program.
extern int current_file;                  // -1: no current database
extern std::int64_t current_table_entry;  // -1: no table selected
extern RecordPointers record_pointers;
extern FatalHandler fatal_handler;

void init_engine_state();

// Primitives on current_file, each starting at its current position.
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

[[noreturn]] void report_fatal(const std::string& message);
void default_fatal(const std::string& message);

}  // namespace db
