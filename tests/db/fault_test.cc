// A refused write is never a success: failing the n-th write of each kind of
// operation ends the run on the fatal path, and the file stays openable.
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

  // Opens the damaged-or-not file afresh in a child and reads everything.
  ChildResult reopen_and_read() {
    return run_in_child([this] {
      if (open_database(db_path(), LOCKING_NONE) != RESULT_OK) return;
      if (use_table(kTable) != RESULT_OK) return;
      for (std::int64_t i = 1; i <= record_count(); ++i) {
        fetch_record_key(i);
        fetch_record_data(i);
      }
      insert_record(Value::FromUtf8("after"), Value::FromUtf8("1"));
    });
  }

  std::vector<std::uint8_t> fixture_;
};

TEST_F(FaultTest, EveryFailedWriteEndsTheRunAndLeavesAnOpenableFile) {
  int fault_points = 0;
  for (const Operation& op : operations()) {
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
        EXPECT_GT(n, 1) << op.name << " wrote nothing";
        break;
      }
      ++fault_points;
      EXPECT_EQ(r.status, 1) << op.name << " write " << n;
      EXPECT_EQ(r.out, "Fatal Database Error: could not write to the database file\n")
          << op.name << " write " << n;

      const ChildResult after = reopen_and_read();
      EXPECT_TRUE(after.exited) << op.name << " write " << n << ": reopening crashed";
      if (after.status != 0) {
        EXPECT_EQ(after.status, 1);
        EXPECT_EQ(after.out.rfind("Fatal Database Error: ", 0), 0u) << after.out;
      }
    }
  }
  std::printf("fault points injected: %d\n", fault_points);
}

}  // namespace
}  // namespace db
