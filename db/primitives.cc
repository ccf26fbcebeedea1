// The byte primitives on the current database file.
#include "db/primitives.h"

#include <cstdio>
#include <cstring>

#include "db/coding.h"
#include "db/fatal.h"
#include "db/file_layer.h"

namespace db {

std::uint32_t read_u32() {
  std::uint32_t v = 0;
  if (file::handle(current_file).read_u32_in_page(v)) return v;
  // Taken when the read window is closed or holds fewer than 4 bytes, as at a page boundary. Bytes
  // past the end count as 0xFF: 01 02 and then the end give 0xFFFF0201.
  for (int shift = 0; shift < 32; shift += 8) {
    const int b = read_u8();
    v |= static_cast<std::uint32_t>(b < 0 ? 0xFF : b) << shift;
  }
  return v;
}

Value read_zstring() {
  Value::Sequence text;
  for (;;) {
    const int b = read_u8();
    if (b < 0) report_fatal("string is missing 0 terminator");
    if (b == 0) return Value(std::move(text));
    text.emplace_back(b);
  }
}

namespace {

// The engine writes inside the file or right at its end. A position past the
// end comes from a damaged address, and writing there would stretch the file
// out to it.
file::BufferedFile& writable_file() {
  file::BufferedFile& f = file::handle(current_file);
  // A position equal to the length passes, since that is how the file grows.
  if (f.tell() > f.length()) report_fatal("damaged file: write beyond the end of the file");
  return f;
}

}  // namespace

void write_u8(std::int64_t x) { writable_file().write_byte(static_cast<std::uint8_t>(x & 0xFF)); }

void write_u32(std::int64_t x) {
  std::uint8_t bytes[kU32Bytes];
  encode_u32(bytes, static_cast<std::uint32_t>(x));  // modulo 2^32: -1 is FF FF FF FF
  write_raw(bytes, kU32Bytes);
}

void write_raw(const std::vector<std::uint8_t>& bytes) { write_raw(bytes.data(), bytes.size()); }

void write_raw(const std::uint8_t* bytes, std::size_t n) {
  file::BufferedFile& f = writable_file();
  // Short runs go through the write window and leave it open for the next byte, while write()
  // closes it first.
  if (n <= 8) {
    for (std::size_t i = 0; i < n; ++i) f.write_byte(bytes[i]);
  } else {
    f.write(bytes, n);
  }
}

void seek_or_fail(std::int64_t position) {
  // Position -1 does not fail; it moves to the end of the file.
  if (!file::seek(current_file, position)) {
    char message[64];
    std::snprintf(message, sizeof message, "seek to position %lld failed!\n",
                  static_cast<long long>(position));
    report_fatal(message);
  }
}

std::vector<std::uint8_t> read_bytes(std::size_t n) { return file::read_bytes(current_file, n); }
std::size_t read_raw(std::uint8_t* out, std::size_t n) { return file::read_bytes(current_file, out, n); }
std::int64_t current_position() { return file::tell(current_file); }
std::int64_t file_length() { return file::length(current_file); }

namespace {

// Names the journal and the system's reason, so that the user can mend what
// stopped the change: a full disk, or a folder that cannot be written.
std::string journal_refused(const file::Journal& journal) {
  return "could not write the journal file " + journal.path() + ": " +
         std::strerror(journal.error());
}

}  // namespace

void flush_writes() {
  file::BufferedFile& f = file::handle(current_file);
  switch (f.commit()) {
    case file::CommitResult::kOk:
      return;
    case file::CommitResult::kJournalNotWritten:
      report_fatal(journal_refused(f.journal()));
    case file::CommitResult::kWriteRefused:
      report_fatal("could not write to the database file");
  }
}

}  // namespace db
