// Creating, selecting and deleting tables, checked on the bytes of real files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/files.h"
#include "db/primitives.h"
#include "db/records.h"
#include "db/tables.h"
#include "tests/db/test_support.h"

namespace db::testing {
namespace {

class TablesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(create_database(file(), LOCKING_NONE), RESULT_OK);
  }
  std::string file() const { return path("t.vmb"); }
  std::vector<std::uint8_t> bytes() const { return file_bytes(file()); }
  // A fresh folder, engine and database, for each case of a table.
  void restart() {
    // GoogleTest runs SetUp once per test body, so a loop over cases must do it itself. The old
    // folder has to go first, since SetUp overwrites dir_.
    TearDown();
    SetUp();
  }
};

TEST_F(TablesTest, PhonebookInANewFile) {
  ASSERT_EQ(add_table(text("phonebook")), RESULT_OK);

  // Each block starts with a 4-byte size that counts itself, and pointers name the byte after it.
  // From 147 the file gains 204 + 84 + 14 = 302 bytes and ends at 449; the name's 14 are the size,
  // 9 letters and a closing 0.
  std::vector<std::uint8_t> want = initial_layout();
  want.resize(449, 0);
  put32(want, 19, 1);  // table_count
  put32(want, 23, 439);
  put32(want, 27, 0);
  put32(want, 31, 1);
  put32(want, 35, 355);
  put32(want, 147, 204);  // RecordPointerBlock, 200 zero bytes
  put32(want, 351, 84);   // IndexBlock: {0, 151}, 72 zero bytes
  put32(want, 355, 0);
  put32(want, 359, 151);
  put32(want, 435, 14);  // NameBlock
  const std::string name = "phonebook";
  std::copy(name.begin(), name.end(), want.begin() + 439);
  EXPECT_EQ(bytes(), want);
  EXPECT_EQ(current_table_entry, 23);
  EXPECT_TRUE(record_pointers.empty());
}

TEST_F(TablesTest, TheSixthTableGrowsTheDirectoryAndReusesTheOldOne) {
  const char* names[] = {"t1", "t2", "t3", "t4", "t5", "t6"};
  for (const char* n : names) ASSERT_EQ(add_table(text(n)), RESULT_OK);

  // Five tables of 295 appended bytes each, then the grown directory.
  const std::vector<std::uint8_t> b = bytes();
  const std::uint32_t d = get32(b, 3);
  EXPECT_EQ(d, 147u + 5 * 295 + 4);
  EXPECT_EQ(get32(b, d - 4), 136u);
  EXPECT_EQ(get32(b, d), 6u);
  EXPECT_EQ(get32(b, 7), 0u) << "the released directory was taken whole";
  const std::uint32_t sixth = d + 4 + 5 * 16;
  EXPECT_EQ(get32(b, sixth + 12), 19u) << "the sixth IndexBlock sits in the old directory";
  EXPECT_EQ(get32(b, 15), 88u);
  EXPECT_EQ(current_table_entry, sixth);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(lookup_table(text(names[k])), d + 4 + 16 * k) << names[k];
  }
}

TEST_F(TablesTest, AddingAnExistingNameChangesNothing) {
  ASSERT_EQ(add_table(text("a")), RESULT_OK);
  ASSERT_EQ(add_table(text("b")), RESULT_OK);
  const std::vector<std::uint8_t> before = bytes();
  const std::int64_t selected = current_table_entry;
  EXPECT_EQ(add_table(text("a")), RESULT_ALREADY_EXISTS);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(current_table_entry, selected);
}

TEST_F(TablesTest, UseTableSelectsAndLoadsRecordAddressesInKeyOrder) {
  ASSERT_EQ(add_table(text("people")), RESULT_OK);
  // Enough records to split the first pointer block.
  for (int k = 60; k > 0; --k) ASSERT_EQ(insert_record(Value(k), Value(-k)), RESULT_OK);
  ASSERT_EQ(add_table(text("other")), RESULT_OK);
  EXPECT_EQ(record_count(), 0);

  EXPECT_EQ(use_table(text("missing")), RESULT_FAILED);
  EXPECT_EQ(current_table_entry, 39) << "a failed selection keeps the old one";
  ASSERT_EQ(use_table(text("people")), RESULT_OK);
  EXPECT_EQ(current_table_entry, 23);
  ASSERT_EQ(record_count(), 60);
  for (int k = 1; k <= 60; ++k) EXPECT_EQ(fetch_record_key(k), Value(k));
}

struct RemoveCase {
  const char* removed;
  // -1 stands for no selection, when B itself goes. Entries behind the removed one move down by 16
  // bytes, so B goes from 39 to 23 when A leaves and stays put when C does.
  std::int64_t selected_after;  // B, selected, sits at 39 before
  std::vector<const char*> order_after;
};

TEST_F(TablesTest, RemovingATableKeepsTheSelectionOnItsEntry) {
  const RemoveCase cases[] = {
      {"A", 23, {"B", "C"}},
      {"B", -1, {"A", "C"}},
      {"C", 39, {"A", "B"}},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.removed);
    restart();
    for (const char* n : {"A", "B", "C"}) ASSERT_EQ(add_table(text(n)), RESULT_OK);
    ASSERT_EQ(use_table(text("B")), RESULT_OK);
    ASSERT_EQ(insert_record(text("k"), text("v")), RESULT_OK);
    const std::vector<std::uint8_t> before = bytes();

    remove_table(text(c.removed));

    const std::vector<std::uint8_t> b = bytes();
    EXPECT_EQ(get32(b, 19), 2u);
    // The old last slot keeps the entry that moved out of it.
    EXPECT_TRUE(std::equal(b.begin() + 55, b.begin() + 71, before.begin() + 55));
    EXPECT_EQ(current_table_entry, c.selected_after);
    EXPECT_EQ(record_count(), c.selected_after == -1 ? 0 : 1);
    EXPECT_EQ(lookup_table(text(c.removed)), -1);
    for (std::size_t k = 0; k < c.order_after.size(); ++k) {
      EXPECT_EQ(lookup_table(text(c.order_after[k])), 23 + 16 * static_cast<std::int64_t>(k));
    }
    if (c.selected_after != -1) {
      EXPECT_EQ(fetch_record_data(1), text("v"));
    }
  }
}

TEST_F(TablesTest, RemoveThenAddTheSameNameReusesTheFreedSpace) {
  ASSERT_EQ(add_table(text("phonebook")), RESULT_OK);
  remove_table(text("phonebook"));
  EXPECT_EQ(current_table_entry, -1);
  std::vector<std::uint8_t> b = bytes();
  EXPECT_EQ(get32(b, 19), 0u);
  // Name, pointer block and index block merge into one free block.
  EXPECT_EQ(get32(b, 7), 1u);
  EXPECT_EQ(get32(b, 107), 151u);
  EXPECT_EQ(get32(b, 111), 302u);

  ASSERT_EQ(add_table(text("phonebook")), RESULT_OK);
  b = bytes();
  EXPECT_EQ(b.size(), 449u) << "nothing appended";
  EXPECT_EQ(get32(b, 23), 151u);  // the name takes the 14-byte head whole
  EXPECT_EQ(get32(b, 35), 165u);
  EXPECT_EQ(get32(b, 169), 249u);  // the index entry's pointer block
  EXPECT_EQ(get32(b, 7), 0u);
  EXPECT_EQ(current_table_entry, 23);
  EXPECT_EQ(record_count(), 0);
}

TEST_F(TablesTest, RemovingATableWithRecordsReleasesAllItsBlocks) {
  ASSERT_EQ(add_table(text("people")), RESULT_OK);
  for (int k = 0; k < 120; ++k) ASSERT_EQ(insert_record(Value(k), text("data")), RESULT_OK);
  const std::size_t length = bytes().size();
  remove_table(text("people"));
  // Everything but the header, the directory and the live free list is free.
  EXPECT_EQ(bytes().size(), length) << "the file never shrinks";
  seek_or_fail(7);
  const std::uint32_t count = read_u32();
  const std::uint32_t list = read_u32();
  seek_or_fail(list - 4);
  const std::uint32_t list_size = read_u32();
  std::uint32_t covered = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    read_u32();
    covered += read_u32();
  }
  EXPECT_EQ(covered, length - 15 - 88 - list_size);
  EXPECT_EQ(get32(bytes(), 19), 0u);

  const std::vector<std::uint8_t> before = bytes();
  remove_table(text("people"));
  EXPECT_EQ(bytes(), before) << "an absent name changes nothing";
}

TEST_F(TablesTest, TheEmptyTextIsAValidName) {
  ASSERT_EQ(add_table(Value(Value::Sequence{})), RESULT_OK);
  const std::vector<std::uint8_t> b = bytes();
  EXPECT_EQ(get32(b, 23), 439u);
  EXPECT_EQ(get32(b, 435), 5u) << "one data byte, the 0";
  EXPECT_EQ(b[439], 0);
  EXPECT_EQ(b.size(), 440u);
  EXPECT_EQ(lookup_table(Value(Value::Sequence{})), 23);
  EXPECT_EQ(add_table(Value(Value::Sequence{})), RESULT_ALREADY_EXISTS);
}

// A name holding a 0 or a code above 255 reads back as another text; the new
// table must still end up selected at its own entry, also when the directory
// moved.
TEST_F(TablesTest, ANameThatCannotBeReadBackIsStillSelected) {
  // A stored name ends at its first 0, so {97, 0, 98} reads back as {97}, and 300 does not fit in
  // one byte.
  const Value names[] = {Value{97, 0, 98}, Value{300}};
  // Five tables fill the first directory, so the next one makes it move; with none it stays in
  // place.
  for (int existing : {0, 5}) {
    for (const Value& name : names) {
      SCOPED_TRACE(describe(name) + " after " + std::to_string(existing) + " tables");
      restart();
      for (int k = 0; k < existing; ++k) ASSERT_EQ(add_table(Value{k + 1}), RESULT_OK);

      ASSERT_EQ(add_table(name), RESULT_OK);

      seek_or_fail(3);
      const std::int64_t d = read_u32();
      EXPECT_EQ(current_table_entry, d + 4 + 16 * existing);
      EXPECT_EQ(record_count(), 0);
      EXPECT_EQ(use_table(name), RESULT_FAILED);
      // Records land in the new table's entry, not in the released directory.
      ASSERT_EQ(insert_record(text("k"), text("v")), RESULT_OK);
      // An entry holds the name address, the record count, the number of index entries and the
      // index address, so +4 is the record count.
      seek_or_fail(current_table_entry + 4);
      EXPECT_EQ(read_u32(), 1u);
      for (int k = 0; k < existing; ++k) {
        ASSERT_EQ(use_table(Value{k + 1}), RESULT_OK);
        EXPECT_EQ(record_count(), 0);
      }
    }
  }
}

}  // namespace
}  // namespace db::testing
