// A refused write is never a success: failing the n-th write of each kind of
// operation, to the journal or to the file, ends the run on the fatal path and
// leaves the file exactly as it was before the operation.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "db/engine.h"
#include "tests/db/fault_env.h"
#include "tests/db/test_support.h"

namespace db {
namespace {

using testing::ChildResult;
using testing::run_in_child;

const Value kTable = Value::FromUtf8("phonebook");

struct Operation {
  const char* name;
  std::function<void()> run;
};

const std::vector<Operation>& operations() {
  static const std::vector<Operation> ops = {
      {"insert", [] { insert_record(Value::FromUtf8("Newcomer"), Value::FromUtf8("555-0199")); }},
      {"insert that splits", [] { insert_record(Value::FromUtf8("zz"), Value::FromUtf8("1")); }},
      {"erase", [] { erase_record(3); }},
      {"update in place", [] { update_record_data(2, Value::FromUtf8("555-0002")); }},
      {"update that moves", [] { update_record_data(2, Value::FromUtf8(std::string(40, '7'))); }},
      {"add_table", [] { add_table(Value::FromUtf8("second")); }},
      {"remove_table", [] { remove_table(kTable); }},
  };
  return ops;
}

class FaultTest : public testing::EngineTest {
 protected:
  // A phone book of many pages, so that an operation's changes lie far
  // apart and go out in several writes, with some free space listed.
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(create_database(db_path(), LOCKING_NONE), RESULT_OK);
    ASSERT_EQ(add_table(kTable), RESULT_OK);
    for (int i = 0; i < 5000; ++i) {
      insert_record(Value::FromUtf8("name " + std::to_string(100 + i)),
                    Value::FromUtf8("555-" + std::to_string(1000 + i)));
    }
    erase_record(10);
    erase_record(20);
    fixture_ = testing::file_bytes(db_path());
  }
  std::string db_path() const { return path("book.vmb"); }

  std::vector<std::uint8_t> fixture_;
};

TEST_F(FaultTest, EveryFailedWriteEndsTheRunAndLeavesTheFileAsBefore) {
  const std::string kJournalRefused = "Fatal Database Error: could not write the journal file " +
                                      file::journal_path(db_path()) + ": No space left on device\n";
  const std::string kFileRefused = "Fatal Database Error: could not write to the database file\n";
  int fault_points = 0;
  for (const Operation& op : operations()) {
    std::vector<std::string> endings;
    for (int n = 1;; ++n) {
      testing::write_file(db_path(), fixture_);
      const ChildResult r = run_in_child([&] {
        testing::FaultEnv env;
        set_env(&env);
        if (open_database(db_path(), LOCKING_NONE) != RESULT_OK) std::abort();
        if (use_table(kTable) != RESULT_OK) std::abort();
        env.fail_write_at(n);
        op.run();
        std::fputs("done\n", stdout);
      });
      ASSERT_TRUE(r.exited) << op.name << " write " << n;
      if (r.status == 0) {
        EXPECT_EQ(r.out, "done\n");
        break;
      }
      ++fault_points;
      EXPECT_EQ(r.status, 1) << op.name << " write " << n;
      endings.push_back(r.out);
      EXPECT_EQ(testing::file_bytes(db_path()), fixture_) << op.name << " write " << n;
      EXPECT_FALSE(std::filesystem::exists(file::journal_path(db_path())))
          << op.name << " write " << n;
    }
    // The journal is made first, then the file's pages are written.
    const auto first_file_write = std::find(endings.begin(), endings.end(), kFileRefused);
    EXPECT_NE(first_file_write, endings.begin()) << op.name << ": no journal before the file";
    EXPECT_NE(first_file_write, endings.end()) << op.name << ": nothing written to the file";
    for (auto ending = endings.begin(); ending != endings.end(); ++ending) {
      EXPECT_EQ(*ending, ending < first_file_write ? kJournalRefused : kFileRefused)
          << op.name << " write " << ending - endings.begin() + 1;
    }
  }
  std::printf("fault points injected: %d\n", fault_points);
}

}  // namespace
}  // namespace db
