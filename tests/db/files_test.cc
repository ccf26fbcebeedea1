// Creating and opening database files.
#include <filesystem>

#include "db/engine.h"
#include "tests/db/test_support.h"

namespace db {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::file_bytes;
using testing::write_file;
namespace fs = std::filesystem;

// Checks how database files are created and opened, both by the result code and by what is left
// behind: the bytes on disk, the files that exist and the engine's global selection. That
// selection is the current file, the current table entry and the record pointers; a success
// replaces it and a failure must leave it alone. Several tests therefore start from the fresh
// state, in which current_file is -1.
class FilesTest : public testing::EngineTest {};

TEST_F(FilesTest, NewFileIsExactlyTheInitialLayout) {
  ASSERT_EQ(create_database(path("a.vmb"), LOCKING_NONE), RESULT_OK);
  // Read straight after the call, with no flush, so creation itself must put the full layout on
  // disk.
  EXPECT_EQ(file_bytes(path("a.vmb")), testing::initial_layout());
  EXPECT_NE(current_file, -1);
  EXPECT_EQ(current_table_entry, -1);
}

TEST_F(FilesTest, DefaultExtensionOnlyWhenThePathHasNoDot) {
  ASSERT_EQ(create_database(path("plain"), LOCKING_NONE), RESULT_OK);
  EXPECT_TRUE(fs::exists(path("plain.vmb")));
  EXPECT_EQ(open_database(path("plain"), LOCKING_NONE), RESULT_OK);

  // The tests' folder has no dot, so make one that has.
  fs::create_directory(dir_ / "dir.d");
  // A dot anywhere in the path counts, even in a folder's name, so "dir.d/noext" is used as it
  // stands. Opening follows the same rule, or it would look for another file.
  const std::string dotted_dir = (dir_ / "dir.d" / "noext").string();
  ASSERT_EQ(create_database(dotted_dir, LOCKING_NONE), RESULT_OK);
  EXPECT_TRUE(fs::exists(dotted_dir));
  EXPECT_FALSE(fs::exists(dotted_dir + ".vmb"));
  EXPECT_EQ(open_database(dotted_dir, LOCKING_NONE), RESULT_OK);
}

TEST_F(FilesTest, CreateOfAnExistingFileChangesNothing) {
  const Bytes foreign = {'h', 'e', 'l', 'l', 'o'};
  // An empty file, a foreign one and a valid database are all refused alike: existence decides,
  // not contents.
  for (const Bytes& contents : {Bytes{}, foreign, testing::initial_layout()}) {
    write_file(path("x.vmb"), contents);
    EXPECT_EQ(create_database(path("x.vmb"), LOCKING_NONE), RESULT_ALREADY_EXISTS);
    EXPECT_EQ(file_bytes(path("x.vmb")), contents);
    EXPECT_EQ(current_file, -1);
  }
}

TEST_F(FilesTest, CreateInAFolderThatCannotBeWrittenFails) {
  EXPECT_EQ(create_database(path("missing/dir/a.vmb"), LOCKING_NONE), RESULT_FAILED);
  EXPECT_EQ(current_file, -1);
}

TEST_F(FilesTest, OpenRefusesMissingEmptyAndForeignFilesAndCreatesNothing) {
  EXPECT_EQ(open_database(path("missing.vmb"), LOCKING_NONE), RESULT_FAILED);
  EXPECT_FALSE(fs::exists(path("missing.vmb")));
  // 'M' is 77, the signature byte, so 'M' + 1 is the nearest wrong one. The empty file has no
  // first byte to compare.
  for (const Bytes& contents : {Bytes{}, Bytes{'M' + 1, 2, 4}}) {
    write_file(path("y.vmb"), contents);
    EXPECT_EQ(open_database(path("y.vmb"), LOCKING_NONE), RESULT_FAILED);
    EXPECT_EQ(file_bytes(path("y.vmb")), contents);
  }
  fs::create_directory(dir_ / "folder.vmb");
  EXPECT_EQ(open_database(path("folder.vmb"), LOCKING_NONE), RESULT_FAILED);
  EXPECT_EQ(current_file, -1);
}

TEST_F(FilesTest, OpenAcceptsAnyFileThatStartsWithTheSignature) {
  // One byte is enough: opening does not ask for the rest of the header, and the file must come
  // out unchanged.
  write_file(path("short.vmb"), {77});
  EXPECT_EQ(open_database(path("short.vmb"), LOCKING_NONE), RESULT_OK);
  EXPECT_EQ(file_bytes(path("short.vmb")), Bytes{77});
}

TEST_F(FilesTest, AFailedOpenKeepsTheCurrentDatabaseAndTable) {
  ASSERT_EQ(create_database(path("a.vmb"), LOCKING_NONE), RESULT_OK);
  const int file = current_file;
  // Set by hand because the test needs just a selection that differs from the empty one; no table
  // is read through it.
  current_table_entry = 23;  // as if a table were selected
  record_pointers.append(151);
  EXPECT_EQ(open_database(path("missing.vmb"), LOCKING_NONE), RESULT_FAILED);
  EXPECT_EQ(create_database(path("a.vmb"), LOCKING_NONE), RESULT_ALREADY_EXISTS);
  EXPECT_EQ(current_file, file);
  EXPECT_EQ(current_table_entry, 23);
  EXPECT_EQ(record_pointers.size(), 1u);

  // A success ends the selection; the earlier file stays open.
  ASSERT_EQ(create_database(path("b.vmb"), LOCKING_NONE), RESULT_OK);
  // The earlier file still holds its number, so the new one has to get a different number.
  EXPECT_NE(current_file, file);
  EXPECT_EQ(current_table_entry, -1);
  EXPECT_TRUE(record_pointers.empty());
}

}  // namespace
}  // namespace db
