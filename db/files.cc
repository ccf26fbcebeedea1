// create_database and open_database.
#include "db/files.h"

#include "db/file_layer.h"
#include "db/format.h"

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
  // 1. The default extension.
  add_default_extension(path);
  // 2. A file that can be read exists already.
  if (const int existing = file::open(path, OpenMode::kRead); existing != file::kNoFile) {
    file::close(existing);
    return RESULT_ALREADY_EXISTS;
  }
  // 3. Create it empty.
  const int created = file::open(path, OpenMode::kWriteTruncate);
  if (created == file::kNoFile) return RESULT_FAILED;
  file::close(created);
  // 4. Open it for reading and writing.
  const int f = file::open(path, OpenMode::kUpdate);
  if (f == file::kNoFile) return RESULT_FAILED;
  // 5.
  make_current(f);
  // 6. The initial layout: header, an empty directory, an empty free list.
  write_u8(FILE_SIGNATURE);
  write_u8(2);
  write_u8(4);
  write_u32(19);   // directory_pointer
  write_u32(0);    // free_count
  write_u32(107);  // free_list_pointer
  write_u32(kSizePrefixBytes + kTableEntrySize * INITIAL_TABLE_ROOM + 4);  // 88
  write_u32(0);    // table_count
  write_raw(std::vector<std::uint8_t>(kTableEntrySize * INITIAL_TABLE_ROOM, 0));
  write_u32(kSizePrefixBytes + kFreeEntrySize * INITIAL_FREE_ROOM);  // 44
  write_raw(std::vector<std::uint8_t>(kFreeEntrySize * INITIAL_FREE_ROOM, 0));
  flush_writes();
  // 7.
  return RESULT_OK;
}

ResultCode recover_database(std::string path) {
  add_default_extension(path);
  return file::recover(path) ? RESULT_OK : RESULT_FAILED;
}

ResultCode open_database(std::string path, LockMethod /*lock_method*/) {
  // 1.
  add_default_extension(path);
  // 2.
  const int f = file::open(path, OpenMode::kUpdate);
  if (f == file::kNoFile) return RESULT_FAILED;
  // 3. The signature; an empty file gives the end of the file.
  if (file::read_byte(f) != FILE_SIGNATURE) {
    file::close(f);
    return RESULT_FAILED;
  }
  // 4.
  make_current(f);
  return RESULT_OK;
}

}  // namespace db
