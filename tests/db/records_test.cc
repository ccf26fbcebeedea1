// Tests of the records of a table: key order and search, reading, and the
// file's bytes after insertion (splits, index growth), deletion and data
// replacement; the fatal ends of bad positions and of a missing table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/engine.h"
#include "db/format.h"
#include "tests/db/record_layout.h"
#include "tests/db/test_support.h"

namespace db::testing {
namespace {

// The file of a new database with one table "t": its TableEntry, its first
// RecordPointerBlock and its IndexBlock.
constexpr std::int64_t kEntry = 23;
// The address is that of the block's data, after its four-byte size word at 147. Fifty slots of
// four bytes fill 151 to 350 and the next size word takes 351 to 354, which puts the index data at
// 355.
constexpr std::uint32_t kFirstBlock = 151;
constexpr std::uint32_t kFirstIndex = 355;
// The first appended block puts its size word at this offset, so its data begin four bytes later,
// at 445.
constexpr std::int64_t kEmptyTableFileSize = 441;

// A text whose encoding takes exactly n bytes (n >= 2).
Value text_of_encoded_length(std::size_t n) { return Value::FromUtf8(std::string(n - 2, 'x')); }

// Gives each test a new file with one empty table selected. The addresses above hold for this file
// and for others built by the same two calls, as in the tests that create a database per case.
class RecordsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    file_ = path("t.vmb");
    ASSERT_EQ(create_database(file_, LOCKING_NONE), RESULT_OK);
    ASSERT_EQ(add_table(text("t")), RESULT_OK);
    // Ties the fixed addresses to the engine's real layout: if the table entry moved, the test
    // stops here instead of failing later on slots read from the wrong place.
    ASSERT_EQ(current_table_entry, kEntry);
  }

  // Reads the file anew at each call and returns a copy, so bytes taken before an operation stay
  // fit for comparison after it. Tests that create a second database must read that one with
  // file_bytes(file), since file_ still names the fixture's file.
  Bytes bytes() const { return file_bytes(file_); }

  // Records with the keys step, 2 × step, ..., n × step, in ascending order.
  void insert_ascending(int n, int step = 10) {
    // A failing ASSERT returns from this helper only, and the calling test goes on with fewer
    // records. Each key is above the ones before it, so each record goes to the end of the last
    // block, which is what makes the block counts in the tests predictable.
    for (int i = 1; i <= n; ++i) ASSERT_EQ(insert_record(Value(i * step), Value(i)), RESULT_OK);
  }

  // Checks the two copies of the record order against each other: the addresses reached through
  // the index blocks in file_, and the array the engine keeps in memory. The total is compared
  // separately because the walk over the index does not use it.
  void expect_index_matches_memory() {
    const Bytes b = bytes();
    EXPECT_EQ(pointers_in_file(b), pointers_in_memory());
    EXPECT_EQ(record_total(b), record_pointers.size());
  }

  std::string file_;
};

// ---------------------------------------------------------------- key order

TEST_F(RecordsTest, KeysAreKeptInValueOrder) {
  // The expected final order: numbers by value, then texts by character code, which puts "Zoe"
  // before "adam" because capitals have lower codes, and a prefix such as "Ann" before "Anna".
  const std::vector<Value> ordered = {
      Value(-7),        Value(2),          Value(2.5),         Value(3),          Value(1e12),
      text(""),         text("Ann"),       text("Anna"),       text("Bob"),       text("Zoe"),
      text("adam"),     Value{Value{1}},  // a nested sequence after every text of numbers
  };
  // A scattered permutation of 0 to 11, so insertions land at the front, in the middle and at the
  // end. Storing the index i as data lets the loop below show that each record's data stayed with
  // its key.
  for (const std::size_t i : {5u, 9u, 0u, 11u, 3u, 7u, 1u, 10u, 4u, 8u, 2u, 6u}) {
    ASSERT_EQ(insert_record(ordered[i], Value(static_cast<int>(i))), RESULT_OK) << describe(ordered[i]);
  }
  ASSERT_EQ(record_count(), static_cast<std::int64_t>(ordered.size()));
  for (std::size_t p = 1; p <= ordered.size(); ++p) {
    EXPECT_EQ(fetch_record_key(static_cast<RecordPosition>(p)), ordered[p - 1]) << p;
    EXPECT_EQ(fetch_record_data(static_cast<RecordPosition>(p)), Value(static_cast<int>(p - 1))) << p;
    EXPECT_EQ(search_key(ordered[p - 1]), static_cast<KeySearchResult>(p));
  }
  expect_index_matches_memory();
}

TEST_F(RecordsTest, EqualNumbersAreOneKeyAndDuplicatesChangeNothing) {
  ASSERT_EQ(insert_record(Value(3), text("three")), RESULT_OK);
  ASSERT_EQ(insert_record(text("Bob"), text("b")), RESULT_OK);
  const Bytes before = bytes();
  const auto pointers_before = pointers_in_memory();
  // An integer and a floating number of equal value compare equal, so 3.0 finds the record stored
  // under 3.
  EXPECT_EQ(search_key(Value(3.0)), 1);
  for (const Value& duplicate : {Value(3.0), Value(3), text("Bob")}) {
    EXPECT_EQ(insert_record(duplicate, text("other")), RESULT_ALREADY_EXISTS) << describe(duplicate);
  }
  // Comparing the whole file shows more than an unchanged count: the duplicate is refused before a
  // block is appended or a byte of the old data is replaced.
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(pointers_in_memory(), pointers_before);
}

TEST_F(RecordsTest, SearchGivesPositionOrMinusInsertionPlace) {
  for (const char* name : {"Carl", "Ann", "Bob"}) ASSERT_EQ(insert_record(text(name), Value(0)), RESULT_OK);
  // A missing key gives minus the position it would take. "Anna" belongs between "Ann" at 1 and
  // "Bob" at 2, so it would become record 2 and gives -2. As positions start at 1, the result is
  // not 0 even for a key below all others.
  const std::vector<std::pair<std::string, KeySearchResult>> cases = {
      {"Ann", 1}, {"Bob", 2}, {"Carl", 3}, {"Aaron", -1}, {"Anna", -2}, {"Bill", -2}, {"Dave", -4}, {"", -1},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(search_key(text(key)), expected) << key;
  // A number sorts before every text.
  EXPECT_EQ(search_key(Value(1e9)), -1);
}

TEST_F(RecordsTest, SearchAtTheEdgesOfSmallTables) {
  EXPECT_EQ(record_count(), 0);
  EXPECT_EQ(search_key(text("Ann")), -1);
  EXPECT_EQ(search_key(Value(0)), -1);
  ASSERT_EQ(insert_record(text("Bob"), Value(0)), RESULT_OK);
  EXPECT_EQ(search_key(text("Bob")), 1);
  EXPECT_EQ(search_key(text("Ann")), -1);
  EXPECT_EQ(search_key(text("Carl")), -2);
  // Numeric keys: a text is above them all.
  ASSERT_EQ(erase_record(1), RESULT_OK);
  insert_ascending(100);
  EXPECT_EQ(search_key(text("a")), -101);
  EXPECT_EQ(search_key(Value(10)), 1);
  EXPECT_EQ(search_key(Value(1000)), 100);
  EXPECT_EQ(search_key(Value(5)), -1);
  EXPECT_EQ(search_key(Value(1005)), -101);
  for (int i = 1; i <= 100; ++i) {
    ASSERT_EQ(search_key(Value(i * 10)), i);
    // Key i × 10 + 1 falls just after record i, so its place is i + 1; for i = 1, key 11 gives -2.
    // Both halves of the loop together probe each record and each gap above one.
    ASSERT_EQ(search_key(Value(i * 10 + 1)), -(i + 1));
  }
}

TEST_F(RecordsTest, KeysAndDataOfEveryKindReadBack) {
  // The kinds are chosen for their encodings: the two ends of the integer range, a number that
  // needs eight bytes, nested and empty sequences, and texts longer than 255 characters, whose
  // length no longer fits in one byte.
  const std::vector<std::pair<Value, Value>> records = {
      {Value(-1073741824), Value(1073741823)},
      {Value(0.1), Value{Value(1), Value{text("nested"), Value(-2.5)}, Value(Value::Sequence{})}},
      {text("Ann"), text("555-0100")},
      {text(std::string(300, 'k')), text(std::string(1000, 'd'))},
  };
  for (const auto& [key, data] : records) ASSERT_EQ(insert_record(key, data), RESULT_OK);
  for (const auto& [key, data] : records) {
    const KeySearchResult p = search_key(key);
    // Stops before a negative search result is passed on as a position, which would end the whole
    // test program on the fatal path.
    ASSERT_GE(p, 1);
    EXPECT_EQ(fetch_record_key(p), key);
    EXPECT_EQ(fetch_record_data(p), data);
  }
}

// ------------------------------------------------------- insertion: layout

TEST_F(RecordsTest, FirstRecordIsAppendedAndTakesSlotOne) {
  const Value key = text("Ann"), data = text("555");
  const Bytes K = encode_value(key), D = encode_value(data);
  ASSERT_EQ(insert_record(key, data), RESULT_OK);
  const Bytes b = bytes();
  // The data go to the end of the file first, then the record that points to them. Both texts
  // encode to 5 bytes, so d = 441 + 4 = 445, r = 445 + 5 + 4 = 454 and the file ends at 454 + 4 +
  // 5 = 463.
  const std::int64_t d = kEmptyTableFileSize + 4;
  const std::int64_t r = d + static_cast<std::int64_t>(D.size()) + 4;
  ASSERT_EQ(static_cast<std::int64_t>(b.size()), r + 4 + static_cast<std::int64_t>(K.size()));
  EXPECT_EQ(get32(b, d - 4), D.size() + 4);
  EXPECT_EQ(slice(b, d, static_cast<std::int64_t>(D.size())), D);
  // The size word counts itself, the four-byte data address and the key: 4 + 4 + 5 = 13 for "Ann".
  EXPECT_EQ(get32(b, r - 4), K.size() + 8);
  EXPECT_EQ(get32(b, r), d);
  EXPECT_EQ(slice(b, r + 4, static_cast<std::int64_t>(K.size())), K);
  EXPECT_EQ(slot(b, kFirstBlock, 1), r);
  EXPECT_EQ(index_items(b), (std::vector<IndexItem>{{1, kFirstBlock}}));
  EXPECT_EQ(record_total(b), 1u);
  EXPECT_EQ(pointers_in_memory(), std::vector<std::uint32_t>{static_cast<std::uint32_t>(r)});
}

TEST_F(RecordsTest, FiftiethRecordSplitsTheFirstBlock) {
  insert_ascending(49);
  Bytes b = bytes();
  EXPECT_EQ(index_items(b), (std::vector<IndexItem>{{49, kFirstBlock}}));
  // All 50 slots, of which 49 are in use; the copy lets the test show that the split leaves the
  // first 49 untouched.
  const Bytes old_slots = slice(b, kFirstBlock, 200);

  ASSERT_EQ(insert_record(Value(500), Value(50)), RESULT_OK);
  b = bytes();
  // M = floor(sqrt(1.5 × 50)) + 20 = 28: a new block of 224 bytes at the end.
  const std::uint32_t B2 = index_items(b).at(1).block;
  EXPECT_EQ(index_items(b), (std::vector<IndexItem>{{25, kFirstBlock}, {25, B2}}));
  EXPECT_EQ(index_pointer(b), kFirstIndex);
  EXPECT_EQ(get32(b, B2 - 4), 228u);
  EXPECT_EQ(b.size(), B2 + 224u);
  // The new block's slot k holds record 25 + k, since the 25 records before it stay in the first
  // block.
  for (int k = 1; k <= 25; ++k) EXPECT_EQ(slot(b, B2, k), record_pointers.at(25 + k)) << k;
  EXPECT_EQ(slice(b, B2 + 100, 124), Bytes(124, 0));
  // The old block keeps its slots past the new count, the new pointer in 50.
  EXPECT_EQ(slice(b, kFirstBlock, 196), slice(old_slots, 0, 196));
  EXPECT_EQ(slot(b, kFirstBlock, 50), record_pointers.at(50));
  expect_index_matches_memory();
}

TEST_F(RecordsTest, SplitSizeCountsTheNewRecord) {
  // The second block fills at the 81st record: M = floor(sqrt(1.5 × 81)) + 20
  // = 31, where the 80 records before it would give 30.
  insert_ascending(80);
  Bytes b = bytes();
  ASSERT_EQ(index_items(b).size(), 2u);
  // The second block has 224 / 4 = 56 slots, so with 25 + 55 records it is one short of full and
  // the next insertion splits it.
  ASSERT_EQ(index_items(b).at(1).count, 55u);
  ASSERT_EQ(insert_record(Value(810), Value(0)), RESULT_OK);
  b = bytes();
  const std::vector<IndexItem> items = index_items(b);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].count, 28u);
  EXPECT_EQ(items[2].count, 28u);  // min(31, 56 / 2)
  EXPECT_EQ(get32(b, items[2].block - 4), 31u * 8 + 4);
  expect_index_matches_memory();
}

TEST_F(RecordsTest, InsertionWritesOnlyTheReceivingBlock) {
  insert_ascending(50);  // keys 10 .. 500 in blocks of 25 + 25
  Bytes b = bytes();
  const std::uint32_t B2 = index_items(b).at(1).block;
  const Bytes second_block = slice(b, B2, 224);

  // Between the 25th and the 26th key: appended to the first block.
  ASSERT_EQ(insert_record(Value(255), Value(0)), RESULT_OK);
  b = bytes();
  EXPECT_EQ(index_items(b), (std::vector<IndexItem>{{26, kFirstBlock}, {25, B2}}));
  // Key 255 could stand at the end of the first block or the start of the second. The engine takes
  // the first, so no pointer has to move and the second block is not written.
  EXPECT_EQ(slot(b, kFirstBlock, 26), record_pointers.at(26));
  EXPECT_EQ(search_key(Value(255)), 26);
  EXPECT_EQ(slice(b, B2, 224), second_block);

  // Below every key: the first block's pointers move one slot on.
  const Bytes first_before = slice(b, kFirstBlock, 26 * 4);
  ASSERT_EQ(insert_record(Value(1), Value(0)), RESULT_OK);
  b = bytes();
  EXPECT_EQ(index_items(b), (std::vector<IndexItem>{{27, kFirstBlock}, {25, B2}}));
  EXPECT_EQ(slot(b, kFirstBlock, 1), record_pointers.at(1));
  // The 26 old pointers must appear unchanged, four bytes further on.
  EXPECT_EQ(slice(b, kFirstBlock + 4, 26 * 4), first_before);
  EXPECT_EQ(slice(b, B2, 224), second_block);

  // Above every key: appended to the last block.
  ASSERT_EQ(insert_record(Value(9999), Value(0)), RESULT_OK);
  b = bytes();
  EXPECT_EQ(index_items(b), (std::vector<IndexItem>{{27, kFirstBlock}, {26, B2}}));
  // Record 53 is the last one: 27 in the first block plus 26 in the second.
  EXPECT_EQ(slot(b, B2, 26), record_pointers.at(53));
  EXPECT_EQ(slice(b, B2, 100), slice(second_block, 0, 100));
  expect_index_matches_memory();
}

TEST_F(RecordsTest, BlockHandedOutWholeIsUsedToItsEnd) {
  // A free block of 215 bytes: one record's DataBlock and RecordBlock, freed.
  const Value key = Value(1);
  // The 12 bytes are the two size words and the record's data address. Key 1 encodes to one byte,
  // which leaves 202 for the data: 4 + 202 for one block and 4 + 4 + 1 for the other make 215.
  const std::size_t data_length = 215 - 12 - encode_value(key).size();
  ASSERT_EQ(insert_record(key, text_of_encoded_length(data_length)), RESULT_OK);
  ASSERT_EQ(erase_record(1), RESULT_OK);
  ASSERT_EQ(free_entries(bytes()).size(), 1u);
  ASSERT_EQ(free_entries(bytes())[0].second, 215u);

  ASSERT_EQ(add_table(text("whole")), RESULT_OK);
  const std::int64_t entry = current_table_entry;
  Bytes b = bytes();
  const std::uint32_t index = get32(b, entry + kIndexPointerField);
  const std::uint32_t block = get32(b, index + 4);
  // A first pointer block needs 204 bytes. The 11 left over stay with it, giving 211 data bytes,
  // or 52 whole slots and 3 unused bytes, so capacity must come from the size word and not from a
  // fixed 50.
  ASSERT_EQ(get32(b, block - 4), 215u);

  insert_ascending(51);
  b = bytes();
  EXPECT_EQ(get32(b, entry + kIndexCountField), 1u);
  EXPECT_EQ(get32(b, index), 51u);
  // The 52nd record fills the last slot and splits the block 26 to 26. The new block is sized by
  // the record total, floor(sqrt(1.5 × 52)) + 20 = 28, hence 28 × 8 data bytes.
  ASSERT_EQ(insert_record(Value(520), Value(0)), RESULT_OK);
  b = bytes();
  EXPECT_EQ(get32(b, entry + kIndexCountField), 2u);
  EXPECT_EQ(get32(b, index), 26u);
  EXPECT_EQ(get32(b, index + 8), 26u);
  EXPECT_EQ(get32(b, get32(b, index + 12) - 4), 28u * 8 + 4);
}

TEST_F(RecordsTest, IndexGrowsByHalfWhenItsLastEntryIsTaken) {
  Bytes b = bytes();
  int key = 0;
  // Ascending keys until the split that raises index_count to 10.
  while (index_count(b) < 10) {
    // Up to nine entries the index stays where it was created; the tenth fills its 80 bytes and
    // makes it move.
    ASSERT_EQ(index_pointer(b), kFirstIndex);
    const Bytes before = b;
    ASSERT_EQ(insert_record(Value(++key), Value(0)), RESULT_OK);
    b = bytes();
    if (index_count(b) == 10) {
      const std::uint32_t X2 = index_pointer(b);
      ASSERT_NE(X2, kFirstIndex);
      // Half as much again as 80 data bytes is 120, room for 15 entries, plus 4 for the size word.
      EXPECT_EQ(get32(b, X2 - 4), 124u);
      EXPECT_EQ(slice(b, X2, 80), slice(b, kFirstIndex, 80));  // the old block keeps its bytes
      EXPECT_EQ(slice(b, X2 + 80, 40), Bytes(40, 0));
      // Only the old index block is free: 80 data bytes and their size word. It was released after
      // the new one had been taken, so the copy did not overlap its source.
      EXPECT_EQ(free_entries(b), (FreeEntries{{kFirstIndex, 84}}));
      EXPECT_EQ(index_count(before), 9u);
    }
  }
  expect_index_matches_memory();
  // Then 15 entries take 180 data bytes, 22 entries 270.
  for (const auto& [entries, data_bytes] : {std::pair{15u, 180u}, std::pair{22u, 270u}}) {
    // Growth goes by bytes, not entries: 120 becomes 180, which holds 22 entries with 4 bytes
    // over, and 180 becomes 270. The insertion that fills the last entry also does the growing, so
    // the larger size is already there when the loop ends.
    while (index_count(b) < entries) {
      ASSERT_EQ(insert_record(Value(++key), Value(0)), RESULT_OK);
      b = bytes();
    }
    EXPECT_EQ(get32(b, index_pointer(b) - 4), data_bytes + 4) << entries;
  }
  expect_index_matches_memory();
}

// -------------------------------------------------------------- deletion

struct EraseCase {
  // Counted from 1. With two blocks of 25, n = 25 × block + k, as in 38 = 25 + 13, and the
  // record's key is n × 10.
  RecordPosition n;
  int block;  // 0: the first block, 1: the second
  int k;      // the record's slot in it
};

TEST_F(RecordsTest, ErasingMovesOnlyTheLaterSlotsOfItsBlock) {
  const std::vector<EraseCase> cases = {{1, 0, 1}, {13, 0, 13}, {25, 0, 25}, {26, 1, 1}, {38, 1, 13}, {50, 1, 25}};
  for (const EraseCase& c : cases) {
    SCOPED_TRACE(c.n);
    const std::string file = path("erase" + std::to_string(c.n) + ".vmb");
    ASSERT_EQ(create_database(file, LOCKING_NONE), RESULT_OK);
    ASSERT_EQ(add_table(text("t")), RESULT_OK);
    insert_ascending(50);
    const Bytes before = file_bytes(file);
    const std::vector<IndexItem> items = index_items(before);
    // Both addresses are noted before the erasure, since afterwards the pointer is gone from
    // memory and the record's block may be reused.
    const std::uint32_t victim = record_pointers.at(static_cast<std::size_t>(c.n));
    const std::uint32_t victim_data = get32(before, victim);

    ASSERT_EQ(erase_record(c.n), RESULT_OK);
    const Bytes after = file_bytes(file);
    EXPECT_EQ(record_total(after), 49u);
    std::vector<IndexItem> expected_items = items;
    expected_items[c.block].count = 24;
    EXPECT_EQ(index_items(after), expected_items);
    const std::uint32_t block = items[c.block].block;
    for (int s = 1; s <= 25; ++s) {
      // Slots before k stay and those from k on take their right neighbour's value. Slot 25 has no
      // neighbour in use and keeps its old pointer, now past the count. For k = 13, slots 13 to 24
      // receive the old 14 to 25.
      const std::uint32_t expected = s < c.k || s == 25 ? slot(before, block, s) : slot(before, block, s + 1);
      EXPECT_EQ(slot(after, block, s), expected) << "slot " << s;
    }
    const std::uint32_t other = items[1 - c.block].block;
    EXPECT_EQ(slice(after, other, 200), slice(before, other, 200));
    EXPECT_EQ(pointers_in_file(after), pointers_in_memory());
    EXPECT_TRUE(is_free(after, victim));
    EXPECT_TRUE(is_free(after, victim_data));
    // The erased key would go back to the very place it left, so the search gives -n.
    EXPECT_EQ(search_key(Value(c.n * 10)), -c.n);
  }
}

TEST_F(RecordsTest, ErasingTheOnlyRecordKeepsTheEmptyBlock) {
  ASSERT_EQ(insert_record(text("Ann"), text("555")), RESULT_OK);
  const std::uint32_t r = record_pointers.at(1);
  const std::uint32_t d = get32(bytes(), r);
  ASSERT_EQ(erase_record(1), RESULT_OK);
  const Bytes b = bytes();
  EXPECT_EQ(record_count(), 0);
  EXPECT_EQ(record_total(b), 0u);
  EXPECT_EQ(index_items(b), (std::vector<IndexItem>{{0, kFirstBlock}}));
  // The size word is still 204, so the table keeps a full 50-slot block to insert into and needs
  // no special case for having none.
  EXPECT_EQ(get32(b, kFirstBlock - 4), 204u);
  EXPECT_FALSE(is_free(b, kFirstBlock));
  // The RecordBlock is released first and the DataBlock below it joins it.
  EXPECT_EQ(free_entries(b), (FreeEntries{
                                 {d, static_cast<std::uint32_t>(b.size() - d + 4)}}));
  ASSERT_EQ(insert_record(text("Bob"), text("1")), RESULT_OK);
  EXPECT_EQ(fetch_record_key(1), text("Bob"));
  expect_index_matches_memory();
}

TEST_F(RecordsTest, EmptiedBlockIsDroppedWhenOthersRemain) {
  struct Case {
    RecordPosition n;       // erased 25 times
    int emptied;            // which block empties
  };
  for (const Case c : {Case{1, 0}, Case{26, 1}}) {
    SCOPED_TRACE(c.n);
    const std::string file = path("drop" + std::to_string(c.n) + ".vmb");
    ASSERT_EQ(create_database(file, LOCKING_NONE), RESULT_OK);
    ASSERT_EQ(add_table(text("t")), RESULT_OK);
    insert_ascending(50);
    const Bytes before = file_bytes(file);
    const std::vector<IndexItem> items = index_items(before);
    // Later records move down by one, so erasing the same position again empties one block from
    // its front. The 25th erasure is done apart, to capture the file just before the block is
    // dropped.
    for (int i = 0; i < 24; ++i) ASSERT_EQ(erase_record(c.n), RESULT_OK);
    const Bytes last_before = file_bytes(file);
    ASSERT_EQ(erase_record(c.n), RESULT_OK);
    const Bytes after = file_bytes(file);
    EXPECT_EQ(index_count(after), 1u);
    EXPECT_EQ(record_total(after), 25u);
    EXPECT_EQ(index_items(after), (std::vector<IndexItem>{items[1 - c.emptied]}));
    // The entry past the used one keeps what it held.
    EXPECT_EQ(index_items(after, 2).at(1), index_items(last_before).at(1));
    EXPECT_TRUE(is_free(after, items[c.emptied].block));
    EXPECT_EQ(pointers_in_file(after), pointers_in_memory());
    // The table goes on working with its one block.
    ASSERT_EQ(insert_record(Value(5), Value(0)), RESULT_OK);
    ASSERT_EQ(insert_record(Value(5000), Value(0)), RESULT_OK);
    EXPECT_EQ(pointers_in_file(file_bytes(file)), pointers_in_memory());
  }
}

// ------------------------------------------------------ data replacement

TEST_F(RecordsTest, ReplacedDataStaysInPlaceOnlyWhenItFitsClosely) {
  // Record 1's blocks are freed below record 2, whose DataBlock holds 20
  // bytes: data that move take the freed space merged with the old block.
  for (std::size_t length = 9; length <= 30; ++length) {
    SCOPED_TRACE(length);
    const std::string file = path("update" + std::to_string(length) + ".vmb");
    ASSERT_EQ(create_database(file, LOCKING_NONE), RESULT_OK);
    ASSERT_EQ(add_table(text("t")), RESULT_OK);
    ASSERT_EQ(insert_record(Value(1), text_of_encoded_length(100)), RESULT_OK);
    ASSERT_EQ(insert_record(Value(2), text_of_encoded_length(20)), RESULT_OK);
    ASSERT_EQ(erase_record(1), RESULT_OK);
    const std::uint32_t r = record_pointers.at(1);
    const Bytes before = file_bytes(file);
    const std::uint32_t d = get32(before, r);
    ASSERT_EQ(get32(before, d - 4), 24u);

    const Value data = text_of_encoded_length(length);
    const Bytes e = encode_value(data);
    ASSERT_EQ(update_record_data(1, data), RESULT_OK);
    const Bytes after = file_bytes(file);
    // Lengths 9 to 11 would fit in the old block too, yet they move: it is kept only when the new
    // data fill enough of it.
    if (length >= 12 && length <= 20) {
      EXPECT_EQ(get32(after, r), d);
      // In place, only the encoding's own bytes change. The size word and any old bytes past a
      // shorter value remain, which the comparison of the whole file confirms.
      Bytes expected = before;
      std::copy(e.begin(), e.end(), expected.begin() + d);
      EXPECT_EQ(after, expected);
    } else {
      // The old block was released before the new one was taken.
      EXPECT_EQ(get32(after, r), d + 20 - length);
      EXPECT_EQ(get32(after, get32(after, r) - 4), length + 4);
    }
    EXPECT_EQ(fetch_record_data(1), data);
    EXPECT_EQ(fetch_record_key(1), Value(2));
    EXPECT_EQ(search_key(Value(2)), 1);
  }
}

// ---------------------------------------------------------- fatal paths

void expect_fatal(const std::function<void()>& fn, const std::string& message) {
  // The fatal path ends the process, so the call runs in a child and the test can go on. Callers
  // look at the file afterwards to see what the child wrote.
  const ChildResult child = run_in_child(fn);
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.status, 1);
  EXPECT_EQ(child.out, "Fatal Database Error: " + message + "\n");
}

TEST_F(RecordsTest, BadPositionsAreFatalAndChangeNothing) {
  insert_ascending(3);
  const Bytes before = bytes();
  // With three records the valid positions are 1 to 3, so 0 and 4 are the nearest bad ones on
  // either side.
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"fetch key 0", [] { fetch_record_key(0); }},
      {"fetch key 4", [] { fetch_record_key(4); }},
      {"fetch data 0", [] { fetch_record_data(0); }},
      {"fetch data 4", [] { fetch_record_data(4); }},
      {"erase 0", [] { erase_record(0); }},
      {"erase 4", [] { erase_record(4); }},
      {"erase -1", [] { erase_record(-1); }},
      {"update 0", [] { update_record_data(0, Value(1)); }},
      {"update 4", [] { update_record_data(4, Value(1)); }},
  };
  for (const auto& [name, fn] : cases) {
    SCOPED_TRACE(name);
    expect_fatal(fn, "bad record number");
    EXPECT_EQ(bytes(), before);
  }
}

TEST_F(RecordsTest, MissingTableIsFatal) {
  insert_ascending(3);
  remove_table(text("t"));
  ASSERT_EQ(current_table_entry, -1);
  const Bytes before = bytes();
  // The message shows which check comes first. Insertion and erasure ask for a table before
  // anything else, while update and fetch only test the position, which fails because no records
  // are left in memory.
  const std::vector<std::tuple<std::string, std::function<void()>, std::string>> cases = {
      {"insert", [] { insert_record(text("Ann"), Value(1)); }, "no table selected"},
      {"erase", [] { erase_record(1); }, "no table selected"},
      {"update", [] { update_record_data(1, Value(1)); }, "bad record number"},
      {"fetch", [] { fetch_record_key(1); }, "bad record number"},
  };
  for (const auto& [name, fn, message] : cases) {
    SCOPED_TRACE(name);
    expect_fatal(fn, message);
    EXPECT_EQ(bytes(), before);
  }
  // Counting and searching are not fatal without a table: they answer as for an empty one.
  EXPECT_EQ(record_count(), 0);
  EXPECT_EQ(search_key(text("Ann")), -1);
}

// A file damaged under the selected table: the walk over its index must end
// the program rather than write through counts it cannot trust.
TEST_F(RecordsTest, DamagedIndexUnderTheSelectedTableIsFatal) {
  // The enumerators index the offsets array below, so both must keep the same order.
  enum Field { kRecordTotal, kIndexCount, kPointerCount, kBlockSize };
  struct Case {
    std::string name;
    Field field;
    std::uint32_t value;
  };
  const std::vector<Case> cases = {
      {"record_total above the records", kRecordTotal, 5},
      {"record_total below the records", kRecordTotal, 2},
      {"index_count huge", kIndexCount, 0xFFFFFFFF},
      {"index_count 0", kIndexCount, 0},
      {"pointer_count short", kPointerCount, 1},
      {"pointer_count huge", kPointerCount, 0x7FFFFFFF},
      {"pointer block too small", kBlockSize, 12},
  };
  const std::vector<std::pair<std::string, std::function<void()>>> operations = {
      {"insert at the end", [] { insert_record(Value(40), Value(0)); }},
      {"insert at the front", [] { insert_record(Value(1), Value(0)); }},
      {"erase", [] { erase_record(3); }},
  };
  insert_ascending(3);
  const Bytes sound = bytes();
  // kFirstIndex is the address of the first entry's pointer count, and kFirstBlock - 4 that of the
  // pointer block's size word. A size of 12 there leaves 8 data bytes, or two slots.
  const std::int64_t offsets[] = {kEntry + kRecordTotalField, kEntry + kIndexCountField, kFirstIndex,
                                  kFirstBlock - 4};
  for (const Case& c : cases) {
    for (const auto& [operation, fn] : operations) {
      // A pointer block too small still holds three records, so only the
      // insertions overrun it; a short count after the receiving block is
      // past where an insertion at the front stops reading.
      if (c.field == kBlockSize && operation == "erase") continue;
      if (c.field == kPointerCount && c.value == 1 && operation == "insert at the front") continue;
      SCOPED_TRACE(c.name + ", " + operation);
      seek_or_fail(offsets[c.field]);
      write_u32(c.value);
      // The damage must be in the file before the child starts. The parent's pointers in memory
      // still describe three sound records, and that is the disagreement the operation has to
      // notice.
      flush_writes();
      expect_fatal(fn, "damaged file: table index disagrees with its records");
      // Writes the sound bytes back from the start, so that cases do not add up and each round has
      // a single damaged field.
      seek_or_fail(0);
      write_raw(sound);
      flush_writes();
    }
  }
}

}  // namespace
}  // namespace db::testing
