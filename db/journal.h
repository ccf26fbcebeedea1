// The rollback journal beside a database file. Before an operation's changes
// reach the file, the journal file (the database file's name and "-journal")
// holds the file's length and the bytes the changes overwrite; the journal is
// cleared once the file holds the whole operation. A process killed in between
// leaves a journal that the next open uses to put the file back as it was.
//
// The journal file is made when the database file is opened for writing, so
// that a folder where it cannot be made fails the open, before anything is
// changed that could not be kept. It stays while the file is open, cleared
// between operations, and is removed when the program ends: creating and
// removing a file for every operation would cost several times the operation
// itself. It is written through memory, so that keeping an operation's
// original bytes in it costs no more than copying them, and no call into the
// system.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "db/env.h"

namespace db::file {

// The journal file of a database file.
std::string journal_path(const std::string& database_path);

class Journal {
 public:
  explicit Journal(std::string database_path);
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // True when this process made the journal; a child process does not share
  // its parent's.
  bool owned_here() const { return owner_ == ::getpid(); }

  // The journal file's path.
  std::string path() const { return journal_path(database_path_); }
  // Why the journal could not be made or written last: the system's error
  // number.
  int error() const { return error_; }

  // Makes the journal file, with room for a first journal, unless it is made
  // already. False when the system refuses; what was made is then removed.
  bool make_file();
  // No open file uses the journal any more: its file goes, unless it holds
  // something that the next open needs.
  void release();

  // A database file is about to be made where nothing is. The journal says so
  // first, and keeps saying so through the operation that follows the
  // creation: a book made and given its first table is whole only with both,
  // so a kill before then takes the new file away again.
  bool begin_creation();
  // The file could not be made after all.
  void cancel_creation();

  // The bytes at offset as the file holds them, before the operation first
  // changes them.
  void keep_original(std::int64_t offset, const std::uint8_t* bytes, std::size_t n);
  // Completes the operation's journal: the file's length before the operation
  // and every kept range. Nothing of the operation may reach the file before.
  // False when the journal could not be made.
  bool write(std::int64_t original_length);
  // The file holds the whole operation: the journal is cleared.
  void operation_done();
  // Puts the file back as it was before the operation, from what is kept in
  // memory, then clears the journal. False when the file could not be put
  // back; the journal then stays for the next open.
  bool roll_back(RandomAccessFile& database);
  // Forgets the ranges kept for an operation that will not be written.
  void discard();
  // At the end of the program: removes the journal file unless the next open
  // still needs it.
  void finish(bool ended_by_fatal_error);

 private:
  enum class State {
    kClear,     // nothing on disk that the next open would act on
    kCreation,  // on disk: the database file did not exist
    kWritten,   // on disk: how to put back the operation being written
  };

  // Room for n more bytes after what is in use; false when the journal file
  // cannot be made or lengthened.
  bool reserve(std::size_t n);
  void append(const std::uint8_t* bytes, std::size_t n);
  // Makes what is in use, with a checksum after it, a whole journal.
  bool seal(std::uint32_t kind, std::uint32_t original_length);
  void clear();

  const std::string database_path_;
  const pid_t owner_;
  std::unique_ptr<MappedFile> file_;  // made when the database file is opened for writing
  State state_ = State::kClear;
  int creation_operations_left_ = 0;
  // The journal in file_ as it grows: a header, then each kept range.
  std::size_t used_;
  std::uint32_t range_count_ = 0;
  bool out_of_room_ = false;  // a range could not be kept
  int error_ = 0;
};

// Acts on a journal that a killed process left beside database_path: a whole
// one puts the file back, and is then removed; a torn or cleared one is
// removed without touching the file. False when the journal cannot be read or
// removed; the database file is then left as it is.
bool recover_journal(const std::string& database_path);

}  // namespace db::file
