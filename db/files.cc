// Creating, opening and recovering database files.
#include "db/files.h"

#include "db/file_layer.h"
#include "db/format.h"
#include "db/primitives.h"
#include "db/runs.h"

namespace db {
namespace {

void add_default_extension(std::string& path) {
  if (path.find('.') == std::string::npos) path += DEFAULT_EXTENSION;
}

// Making a file the current database; the one that was current stays open.
void make_current(int f) {
  current_file = f;
  current_table_entry = -1;
  record_pointers.clear();
}

}  // namespace

ResultCode create_database(std::string path, LockMethod /*lock_method*/) {
  add_default_extension(path);
  // A file that can be read exists already, and is left as it is.
  if (const int existing = file::open(path, OpenMode::kRead); existing != file::kNoFile) {
    file::close(existing);
    return RESULT_ALREADY_EXISTS;
  }
  const int created = file::open(path, OpenMode::kWriteTruncate);
  if (created == file::kNoFile) return RESULT_FAILED;
  file::close(created);
  // The empty file stays when it cannot be opened for reading and writing.
  const int f = file::open(path, OpenMode::kUpdate);
  if (f == file::kNoFile) return RESULT_FAILED;
  make_current(f);

  // The initial layout: the header, an empty directory, an empty free list.
  write_u8(FILE_SIGNATURE);
  write_u8(kHeaderByte1);
  write_u8(kHeaderByte2);
  write_u32(kNewDirectoryPointer);
  write_u32(0);  // free_count
  write_u32(kNewFreeListPointer);
  write_u32(kSizePrefixBytes + kTableCountBytes + kTableEntrySize * INITIAL_TABLE_ROOM);
  write_u32(0);  // table_count
  write_zeros(kTableEntrySize * INITIAL_TABLE_ROOM);
  write_u32(kSizePrefixBytes + kFreeEntrySize * INITIAL_FREE_ROOM);
  write_zeros(kFreeEntrySize * INITIAL_FREE_ROOM);
  flush_writes();
  return RESULT_OK;
}

ResultCode recover_database(std::string path) {
  add_default_extension(path);
  return file::recover(path) ? RESULT_OK : RESULT_FAILED;
}

ResultCode open_database(std::string path, LockMethod /*lock_method*/) {
  add_default_extension(path);
  const int f = file::open(path, OpenMode::kUpdate);
  if (f == file::kNoFile) return RESULT_FAILED;
  // The signature; an empty file gives the end of the file.
  if (file::read_byte(f) != FILE_SIGNATURE) {
    file::close(f);
    return RESULT_FAILED;
  }
  make_current(f);
  return RESULT_OK;
}

}  // namespace db
