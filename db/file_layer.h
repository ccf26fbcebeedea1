// Byte-level file access for the engine: files known by small numbers, one
// position per file shared by reading and writing, and a page cache that holds
// every write of an operation until commit() hands them to the system, after
// the operation's rollback journal. Reads see the buffered writes. This is the
// engine's hot path: reading or writing a byte inside the current page costs
// no call into the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/coding.h"
#include "db/env.h"
#include "db/journal.h"

namespace db::file {

inline constexpr int kNoFile = -1;
// Positions 0 .. kMaxPosition can be reached.
inline constexpr std::int64_t kMaxPosition = 2147483647;
inline constexpr std::int64_t kPageSize = 4096;
// Clean pages beyond this many are dropped, oldest first.
inline constexpr std::size_t kMaxResidentPages = 16384;  // 64 MiB: a book of a million entries

// How a commit ended. Whenever it failed the file holds what it held before
// the operation, or the journal left beside it says how to put that back.
enum class CommitResult {
  kOk,
  kJournalNotWritten,  // nothing reached the file
  kWriteRefused,       // the file was put back as it was, where the system let it
};

class BufferedFile {
 public:
  // journal outlives the file.
  BufferedFile(std::unique_ptr<RandomAccessFile> file, std::int64_t length, Journal* journal);
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;
  ~BufferedFile();

  // The next byte, or -1 at the end of the file.
  int read_byte() { return cur_ < rend_ ? *cur_++ : read_byte_slow(); }
  void write_byte(std::uint8_t b) {
    if (cur_ < wend_) {
      *cur_++ = b;
    } else {
      write_byte_slow(b);
    }
  }
  // Four bytes, least significant first, when the page under the position
  // holds them all; false, with nothing read, otherwise.
  bool read_u32_in_page(std::uint32_t& v) {
    if (!(cur_ < rend_) || rend_ - cur_ < static_cast<std::ptrdiff_t>(kU32Bytes)) return false;
    v = decode_u32(cur_);
    cur_ += kU32Bytes;
    return true;
  }
  // Reads up to n bytes; fewer at the end of the file.
  std::size_t read(std::uint8_t* out, std::size_t n);
  void write(const std::uint8_t* data, std::size_t n);
  // position -1 goes to the end; false for anything outside 0 .. kMaxPosition.
  bool seek(std::int64_t position);
  std::int64_t tell() const;
  std::int64_t length() const;
  // Hands every buffered change to the system, after the journal that can
  // undo them. When anything fails the changes are dropped.
  CommitResult commit();
  // Drops every buffered change, so that the cache again shows what the file
  // holds.
  void drop_changes();
  // The journal of the file, which tells why it could not be written.
  Journal& journal() { return *journal_; }

 private:
  struct Page;

  int read_byte_slow();
  void write_byte_slow(std::uint8_t b);
  void leave_window();
  // The page, loaded from the system if needed; null when it cannot be read.
  Page* page(std::int64_t number);
  bool load_page(std::int64_t number, Page& page);
  // Counts a page just loaded among the resident ones, dropping the oldest
  // clean page when the cache is full.
  void make_resident(std::int64_t number);
  void make_dirty(std::int64_t number, Page* p);
  // Writes the dirty pages, each run of neighbours in one call.
  bool write_dirty_pages();
  void roll_back();

  std::unique_ptr<RandomAccessFile> file_;
  Journal* const journal_;
  std::int64_t length_;       // logical length, buffered writes included
  std::int64_t disk_length_;  // what the system holds
  std::int64_t pos_ = 0;      // the position while no window is open
  bool write_failed_ = false;

  // A window over the page that holds the position: reading while rend_ is
  // set, writing while wend_ is set, closed while page_ is null.
  Page* win_page_ = nullptr;
  std::int64_t win_base_ = 0;
  std::uint8_t* cur_ = nullptr;
  std::uint8_t* rend_ = nullptr;
  std::uint8_t* wend_ = nullptr;

  std::vector<std::unique_ptr<Page>> pages_;  // by page number
  std::vector<std::int64_t> resident_;        // loaded page numbers, for eviction
  std::size_t clock_ = 0;
  std::vector<std::int64_t> dirty_;
};

// Opens path; the file number, or kNoFile when the system refuses. A journal
// that a killed process left beside the file is acted on first; when it
// cannot be, the open fails. A file opened for writing gets its own journal
// file at once; when that cannot be made, the open fails too.
int open(const std::string& path, OpenMode mode);
// Closes f; the journal file goes with the last open file that uses it.
void close(int f);
// Acts on a journal left beside path, as open does; false when it cannot.
bool recover(const std::string& path);
// An operation ends on the fatal path: none of its buffered changes may reach
// any file, and journals that the next open needs stay when the program ends.
void abandon_writes();

namespace detail {
// The file last looked up: the engine works on one file for long stretches
// and looks it up for every byte, so that lookup must cost next to nothing.
// No file number is ever this.
inline constexpr int kNothingCached = -2147483647 - 1;
extern int cached_number;
extern BufferedFile* cached_file;
BufferedFile& handle_slow(int f);
}  // namespace detail

// The open file behind a number. A number that is not open ends the program
// with the platform's own fatal error.
inline BufferedFile& handle(int f) {
  if (f == detail::cached_number) return *detail::cached_file;
  return detail::handle_slow(f);
}

inline int read_byte(int f) { return handle(f).read_byte(); }
inline void write_byte(int f, std::uint8_t b) { handle(f).write_byte(b); }
inline std::size_t read_bytes(int f, std::uint8_t* out, std::size_t n) {
  return handle(f).read(out, n);
}
std::vector<std::uint8_t> read_bytes(int f, std::size_t n);
inline void write_bytes(int f, const std::uint8_t* data, std::size_t n) {
  handle(f).write(data, n);
}
inline bool seek(int f, std::int64_t position) { return handle(f).seek(position); }
inline std::int64_t tell(int f) { return handle(f).tell(); }
inline std::int64_t length(int f) { return handle(f).length(); }
inline CommitResult commit(int f) { return handle(f).commit(); }

}  // namespace db::file
