// Damaged numbers in a file end the program with a clear message instead of
// driving huge allocations, endless loops or writes outside memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "db/alloc.h"
#include "db/files.h"
#include "db/primitives.h"
#include "db/records.h"
#include "db/tables.h"
#include "tests/db/test_support.h"

namespace db::testing {
namespace {

// One way to damage the file. The test applies damage to a copy of the intact bytes, then runs
// operation in a child process and expects it to end with message.
struct DamageCase {
  const char* what;
  std::function<void(Bytes&)> damage;
  std::function<void()> operation;  // run on the damaged file
  // Without the "Fatal Database Error: " prefix and the newline, which the comparison adds.
  const char* message;
};

class DamageTest : public EngineTest {};

TEST_F(DamageTest, DamagedNumbersEndTheProgramThroughTheFatalPath) {
  // "phonebook" at entry 23 with two records; its IndexBlock at 355 holds {2, 151}.
  const std::string file = path("t.vmb");
  ASSERT_EQ(create_database(file, LOCKING_NONE), RESULT_OK);
  ASSERT_EQ(add_table(text("phonebook")), RESULT_OK);
  ASSERT_EQ(insert_record(text("Ann"), text("1")), RESULT_OK);
  ASSERT_EQ(insert_record(text("Bob"), text("2")), RESULT_OK);
  erase_record(1);
  ASSERT_EQ(insert_record(text("Ann"), text("1")), RESULT_OK);
  const Bytes intact = file_bytes(file);
  // The offsets below are fixed numbers, so this stops the test if the layout has shifted and the
  // damage would hit other bytes.
  ASSERT_EQ(get32(intact, 355), 2u);

  const auto use = [] { use_table(text("phonebook")); };
  const auto remove = [] { remove_table(text("phonebook")); };
  const auto add = [] { add_table(text("other")); };
  // 0xFFFFFFF0 is 16 below 2^32, so multiplying it by an entry size overflows 32 bits. The inner
  // lambda copies at because it outlives this call.
  const auto huge = [](std::size_t at) { return [at](Bytes& b) { put32(b, at, 0xFFFFFFF0u); }; };
  // The book holds two records, so a record_total of 1 is exceeded by the pointer_count of 2, and
  // 3 is not reached. A directory size_prefix of 8 leaves 4 bytes after the prefix, enough for
  // table_count but for no entry.
  const DamageCase cases[] = {
      {"record_total", huge(27), use, "damaged file: record_total too large for the file"},
      {"index_count", huge(31), use, "damaged file: index_count too large for the file"},
      {"pointer_count", huge(355), use, "damaged file: pointer_count too large for the file"},
      {"record_total when removing", huge(27), remove,
       "damaged file: record_total too large for the file"},
      {"pointer_count when removing", huge(355), remove,
       "damaged file: pointer_count too large for the file"},
      {"pointer_counts above record_total", [](Bytes& b) { put32(b, 27, 1); }, use,
       "damaged file: pointer_counts exceed record_total"},
      {"pointer_counts below record_total", [](Bytes& b) { put32(b, 27, 3); }, use,
       "damaged file: pointer_counts fall short of record_total"},
      {"table_count", huge(19), use, "damaged file: table_count too large for the file"},
      {"free_count when allocating", huge(7), add, "damaged file: free_count too large for the file"},
      {"free_count when releasing", huge(7), remove,
       "damaged file: free_count too large for the free list"},
      {"free list size_prefix", huge(103), remove,
       "damaged file: free list size_prefix too large for the file"},
      {"directory size_prefix", huge(15), add,
       "damaged file: table directory size_prefix too large for the file"},
      {"directory too small for its entries", [](Bytes& b) { put32(b, 15, 8); }, add,
       "damaged file: table_count too large for the table directory"},
      // A write there would stretch the file to hundreds of megabytes that
      // later reads take for data.
      {"data_pointer far past the end", [](Bytes& b) { put32(b, get32(b, 151), 0x10000000u); },
       [] {
         // Address 151 holds the pointer to record 1, and that record starts with its
         // data_pointer, so updating record 1 follows the damaged address.
         use_table(text("phonebook"));
         update_record_data(1, text("x"));
       },
       "damaged file: write beyond the end of the file"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from intact each time keeps one case's damage out of the next.
    Bytes b = intact;
    c.damage(b);
    write_file(file, b);
    const ChildResult r = run_in_child([&] {
      // A refused open prints nothing, so the comparison of r.out fails and the case cannot pass
      // unnoticed.
      if (open_database(file, LOCKING_NONE) != RESULT_OK) return;
      c.operation();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string("Fatal Database Error: ") + c.message + "\n");
  }
}

// An intact file whose tables are used, removed and rebuilt never meets a
// damage check.
TEST_F(DamageTest, IntactFilesPassEveryCheck) {
  const std::string file = path("t.vmb");
  // A damage check that fires ends the child before it prints "done", which the parent notices.
  const ChildResult r = run_in_child([&] {
    if (create_database(file, LOCKING_NONE) != RESULT_OK) return;
    // Each round ends with every table removed, so later rounds rebuild in a file that has already
    // released blocks.
    for (int round = 0; round < 3; ++round) {
      for (int t = 0; t < 7; ++t) {
        add_table(Value{t});
        // 7 and 80 share no factor, so the keys are 0 to 79 once each but out of order: 0, 7, up
        // to 77, then 4.
        for (int k = 0; k < 80; ++k) insert_record(Value(k * 7 % 80), Value{t, k});
      }
      for (int t = 0; t < 7; t += 2) remove_table(Value{t});
      for (int t = 1; t < 7; t += 2) use_table(Value{t});
      // Tables 0, 2, 4 and 6 are already gone here; the results are ignored, so only a fatal end
      // would matter.
      for (int t = 0; t < 7; ++t) remove_table(Value{t});
    }
    std::fputs("done", stdout);
  });
  EXPECT_EQ(r.out, "done");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace db::testing
