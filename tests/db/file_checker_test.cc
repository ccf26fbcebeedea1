// The file checker: silent on files the engine writes, specific on damage.
#include "tests/db/file_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "db/files.h"
#include "db/primitives.h"
#include "db/records.h"
#include "db/tables.h"
#include "tests/db/test_support.h"

namespace db::testing {
namespace {

// Gives one line per problem and an empty string for none, so comparing with "" both tests for a
// clean file and prints what was wrong on failure.
std::string joined(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) out += p + "\n";
  return out;
}

class FileCheckerTest : public EngineTest {
 protected:
  std::string file() const { return path("t.vmb"); }
  // `when` names the step just done; a failed check is recorded and the test goes on.
  void expect_clean(const std::string& when) {
    EXPECT_EQ(joined(check_database_file(file())), "") << when;
  }
};

TEST_F(FileCheckerTest, FilesTheEngineWritesAreClean) {
  ASSERT_EQ(create_database(file(), LOCKING_NONE), RESULT_OK);
  expect_clean("new file");
  ASSERT_EQ(add_table(text("phonebook")), RESULT_OK);
  expect_clean("one table");
  // With the phonebook this makes seven tables, more than the first directory holds:
  // DamageIsReported counts even 6 as beyond it.
  for (int k = 0; k < 6; ++k) ASSERT_EQ(add_table(Value{k}), RESULT_OK);
  expect_clean("grown directory");
  for (int k = 0; k < 6; k += 2) remove_table(Value{k});
  expect_clean("removed tables");
}

// Random table and record operations, checking the whole file after each.
TEST_F(FileCheckerTest, RandomOperationsKeepTheFileClean) {
  // The seed is fixed, so a failing step number can be reached again by a rerun.
  std::mt19937 rng(20240611);
  ASSERT_EQ(create_database(file(), LOCKING_NONE), RESULT_OK);
  const std::vector<Value> tables = {text("a"), text("bb"), Value(Value::Sequence{})};
  ASSERT_EQ(add_table(tables[0]), RESULT_OK);
  for (int step = 0; step < 1500; ++step) {
    // Out of 100: 2 remove a table, 3 select or add one, 55 insert, 20 erase, 20 update. The order
    // of the branches matters: record_count() is asked only once a table is current, and an empty
    // table gets an insert, so the modulo below never divides by 0.
    const int roll = static_cast<int>(rng() % 100);
    const Value& table = tables[rng() % tables.size()];
    if (roll < 2) {
      remove_table(table);
    } else if (roll < 5 || current_table_entry == -1) {
      if (use_table(table) != RESULT_OK) {
        ASSERT_EQ(add_table(table), RESULT_OK);
      }
    } else if (roll < 60 || record_count() == 0) {
      // Only 400 keys exist, so repeats occur; the result is ignored because only the file's state
      // matters here.
      const Value key(static_cast<int>(rng() % 400));
      insert_record(key, text(std::string(rng() % 20, 'x')));
    } else if (roll < 80) {
      // Record positions count from 1: with 5 records this gives 1 to 5.
      erase_record(1 + static_cast<std::int64_t>(rng() % record_count()));
    } else {
      update_record_data(1 + static_cast<std::int64_t>(rng() % record_count()),
                         text(std::string(rng() % 24, 'y')));
    }
    const std::vector<std::string> problems = check_database_file(file());
    ASSERT_EQ(joined(problems), "") << "after step " << step;
  }
}

// Ann, Carl and Eve stay; Bob and Dave were deleted, leaving two free
// entries that do not touch.
Bytes sample_file(const std::string& path) {
  // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
  EXPECT_EQ(create_database(path, LOCKING_NONE), RESULT_OK);
  EXPECT_EQ(add_table(text("phonebook")), RESULT_OK);
  for (const char* name : {"Ann", "Bob", "Carl", "Dave", "Eve"}) {
    EXPECT_EQ(insert_record(text(name), text("555")), RESULT_OK);
  }
  // The higher position goes first: with Bob gone, position 4 would be Eve instead of Dave.
  erase_record(4);
  erase_record(2);
  return file_bytes(path);
}

struct Damage {
  const char* what;
  std::function<void(Bytes&)> apply;
  const char* expected;  // a part of the problem reported
};

TEST_F(FileCheckerTest, DamageIsReported) {
  const auto index = [](const Bytes& b) { return get32(b, 35); };
  // The place of the q-th record pointer, counted from 1, in the first pointer block: q = 3 lies 8
  // bytes in. Reading that place gives the record's own position.
  const auto slot = [&](const Bytes& b, int q) { return get32(b, index(b) + 4) + 4 * (q - 1); };
  const auto free_entry = [](const Bytes& b, int k) { return get32(b, 11) + 8 * (k - 1); };
  // The fixed offsets fit the sample's single table. Its name has nine letters, so the 0 byte is
  // at name + 9; a block's size_prefix sits 4 bytes before it.
  const Damage damages[] = {
      {"free list out of order",
       [&](Bytes& b) {
         const auto one = free_entry(b, 1), two = free_entry(b, 2);
         // Whole 8-byte entries change places, so only their order is wrong.
         std::swap_ranges(b.begin() + one, b.begin() + one + 8, b.begin() + two);
       },
       "not above the entry before"},
      {"free block over a block in use",
       [&](Bytes& b) { put32(b, free_entry(b, 1) + 4, get32(b, free_entry(b, 1) + 4) + 8); },
       "overlaps"},
      {"a free block no longer listed", [](Bytes& b) { put32(b, 7, 1); }, "belong to no block"},
      {"record_total off", [](Bytes& b) { put32(b, 27, 4); }, "add up to 3, record_total is 4"},
      {"table_count beyond the directory", [](Bytes& b) { put32(b, 19, 6); }, "table_count 6"},
      {"free_count beyond the list", [](Bytes& b) { put32(b, 7, 6); }, "free_count 6"},
      {"one record listed twice", [&](Bytes& b) { put32(b, slot(b, 2), get32(b, slot(b, 1))); },
       "overlaps"},
      {"keys out of order",
       [&](Bytes& b) {
         const std::uint32_t first = get32(b, slot(b, 1));
         put32(b, slot(b, 1), get32(b, slot(b, 2)));
         put32(b, slot(b, 2), first);
       },
       "key not above"},
      {"block past the end of the file",
       [&](Bytes& b) { put32(b, get32(b, slot(b, 3)) - 4, 100000); }, "past the end of the file"},
      {"key longer than its block",
       [&](Bytes& b) { b[get32(b, slot(b, 1)) + 5] = 200; }, "key runs past its block"},
      {"name without its 0", [](Bytes& b) { b[get32(b, 23) + 9] = 'x'; }, "no 0 byte"},
      {"pointer count without room", [&](Bytes& b) { put32(b, index(b), 50); },
       "pointer_count 50 leaves no spare slot"},
      {"file shorter than its header", [](Bytes& b) { b.resize(10); }, "shorter than the header"},
  };
  const Bytes intact = sample_file(file());
  // The sample must be clean first, or a problem found below might not come from the damage.
  ASSERT_EQ(joined(check_database_file(file())), "");
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // Each case starts from a fresh copy, so damages don't pile up.
    Bytes b = intact;
    d.apply(b);
    write_file(file(), b);
    const std::string problems = joined(check_database_file(file()));
    // A substring is enough, as one damage may cause several problems.
    EXPECT_NE(problems.find(d.expected), std::string::npos) << problems;
  }
}

}  // namespace
}  // namespace db::testing
