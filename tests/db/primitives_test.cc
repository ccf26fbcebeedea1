// The byte primitives on the current file and the engine's fatal path.
#include "db/engine.h"
#include "db/format.h"
#include "tests/db/test_support.h"

namespace db {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::run_in_child;

// Exercises the byte-level reads and writes that act on the engine's current file, and the errors
// that end the process. Most tests use open_with to build a small file behind a signature byte,
// which leaves position 1 as the start of the test's own bytes, and written to flush and fetch
// them back without that byte. Errors that exit are run in a child process, so that its output and
// status can be compared and the test program lives on.
class PrimitivesTest : public testing::EngineTest {
 protected:
  // Makes a database file holding the signature and then bytes, positioned at 1.
  void open_with(const Bytes& bytes) {
    Bytes file = {static_cast<std::uint8_t>(FILE_SIGNATURE)};
    file.insert(file.end(), bytes.begin(), bytes.end());
    testing::write_file(path("p.vmb"), file);
    ASSERT_EQ(open_database(path("p.vmb"), LOCKING_NONE), RESULT_OK);
    seek_or_fail(1);
  }
  Bytes written() {
    // Writes are buffered, so without the flush the file on disk could still show the old bytes.
    flush_writes();
    Bytes b = testing::file_bytes(path("p.vmb"));
    return Bytes(b.begin() + 1, b.end());
  }
};

TEST_F(PrimitivesTest, EngineStartsWithNothingCurrent) {
  EXPECT_EQ(current_file, -1);
  EXPECT_EQ(current_table_entry, -1);
  EXPECT_TRUE(record_pointers.empty());
  EXPECT_EQ(fatal_handler, &default_fatal);
}

TEST_F(PrimitivesTest, ReadU32IsLittleEndianAndCountsMissingBytesAs255) {
  open_with({0x00, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
  EXPECT_EQ(read_u32(), 1073741824u);
  EXPECT_EQ(read_u32(), 4294967295u);
  // The byte present is the lowest: 0x01 with three missing bytes taken as 0xFF gives 0xFFFFFF01.
  // The next read finds nothing and gives 4294967295, the same as the four real 0xFF bytes before,
  // so the result alone cannot tell the end of the file.
  EXPECT_EQ(read_u32(), 0xFFFFFF01u);  // one byte left, then the end
  EXPECT_EQ(read_u32(), 4294967295u);
  EXPECT_EQ(read_u8(), -1);
}

TEST_F(PrimitivesTest, WritesTruncateAndWrap) {
  open_with({});
  write_u32(4294967295LL);
  write_u32(-1);
  write_u32(19);
  write_u8(77);
  // Just the low 8 bits are kept: 261 is written as 5. In the same way write_u32(-1) leaves four
  // 0xFF bytes.
  write_u8(256 + 5);
  write_raw(Bytes{});
  // Three 4-byte numbers and two single bytes make 14; the empty raw write adds nothing.
  EXPECT_EQ(current_position(), 1 + 14);
  EXPECT_EQ(written(), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x13, 0, 0, 0, 0x4D,
                              0x05}));
}

TEST_F(PrimitivesTest, ReadZstringStopsAfterTheZero) {
  open_with({0x61, 0x62, 0x63, 0x00, 0x7A});
  EXPECT_EQ(read_zstring(), Value::FromUtf8("abc"));
  // Start 1, three letters and the 0 make 5.
  EXPECT_EQ(current_position(), 5);
  EXPECT_EQ(read_u8(), 0x7A);
}

TEST_F(PrimitivesTest, SeekBeyondTheEndSucceedsAndReadsNothing) {
  ASSERT_EQ(create_database(path("new.vmb"), LOCKING_NONE), RESULT_OK);
  seek_or_fail(1000);
  EXPECT_EQ(read_u8(), -1);
  seek_or_fail(-1);
  // -1 stands for the end of the file. That it is 147 also shows that seeking to 1000 and reading
  // there did not lengthen the file.
  EXPECT_EQ(current_position(), 147);
}

// Every fatal path: the exact line on standard output and exit status 1.
TEST_F(PrimitivesTest, FatalErrorsPrintTheirLineAndExitWithStatus1) {
  struct Case {
    const char* name;
    Bytes file;
    void (*action)();
    const char* out;
  } cases[] = {
      {"seek", {}, [] { seek_or_fail(2147483648LL); },
       "Fatal Database Error: seek to position 2147483648 failed!\n\n"},
      {"negative seek", {}, [] { seek_or_fail(-2); },
       "Fatal Database Error: seek to position -2 failed!\n\n"},
      {"unterminated name", {0x61, 0x62, 0x63}, [] { read_zstring(); },
       "Fatal Database Error: string is missing 0 terminator\n"},
      {"sequence count beyond the file", {0xFF, 0x00, 0x00, 0x00, 0x10, 0x09},
       [] { decode_value(0); },
       "Fatal Database Error: damaged value: sequence count 268435456 exceeds the bytes left in "
       "the file\n"},
      {"short sequence", {0xFE, 0x05, 0x09}, [] { decode_value(0); },
       "Fatal Database Error: damaged value: sequence count 5 exceeds the bytes left in the "
       "file\n"},
      {"sequence count at the end", {0xFE}, [] { decode_value(0); },
       "Fatal Database Error: damaged value: sequence count -1 exceeds the bytes left in the "
       "file\n"},
  };
  for (const Case& c : cases) {
    open_with(c.file);
    // The action works on the file that open_with has just made current, so the child has to start
    // from the parent's state.
    const testing::ChildResult r = run_in_child(c.action);
    EXPECT_TRUE(r.exited) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
  }
}

TEST_F(PrimitivesTest, NoCurrentFileIsThePlatformsFatalError) {
  // open_with is left out on purpose: current_file is still -1, and the message comes without the
  // word "Database".
  const testing::ChildResult r = run_in_child([] { read_u8(); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Fatal Error: file number -1 is not open\n");
}

}  // namespace
}  // namespace db
