// A refused write is never a success: failing the n-th write of each kind of
// operation, to the journal or to the file, ends the run on the fatal path and
// leaves the file exactly as it was before the operation. A write refused
// together with its putting back leaves a whole journal that the next open
// uses.
#include <algorithm>
#include <cstdlib>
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

// The last entry of the book; its number spans more pages than the journal
// has room for after the open.
const Value kLargeEntry = Value::FromUtf8("zzz large");
constexpr std::size_t kLargeNumberLength = 100000;

struct Operation {
  const char* name;
  std::function<void()> run;
  bool journal_grows;  // keeps more than the journal has room for after the open
};

const std::vector<Operation>& operations() {
  static const std::vector<Operation> ops = {
      {"insert", [] { insert_record(Value::FromUtf8("Newcomer"), Value::FromUtf8("555-0199")); },
       false},
      {"insert that splits", [] { insert_record(Value::FromUtf8("zz"), Value::FromUtf8("1")); },
       false},
      {"erase", [] { erase_record(3); }, false},
      {"update in place", [] { update_record_data(2, Value::FromUtf8("555-0002")); }, false},
      {"update that moves", [] { update_record_data(2, Value::FromUtf8(std::string(40, '7'))); },
       false},
      {"large update in place",
       [] {
         update_record_data(record_count(), Value::FromUtf8(std::string(kLargeNumberLength, '6')));
       },
       true},
      {"add_table", [] { add_table(Value::FromUtf8("second")); }, false},
      {"remove_table", [] { remove_table(kTable); }, false},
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
    insert_record(kLargeEntry, Value::FromUtf8(std::string(kLargeNumberLength, '5')));
    erase_record(10);
    erase_record(20);
    fixture_ = testing::file_bytes(db_path());
  }
  std::string db_path() const { return path("book.vmb"); }
  std::string journal() const { return file::journal_path(db_path()); }

  // Runs op in a child on a fresh copy of the fixture, with refuse applied
  // to a FaultEnv once the book is open and its table selected.
  ChildResult run_refused(const Operation& op,
                          const std::function<void(testing::FaultEnv&)>& refuse) {
    testing::write_file(db_path(), fixture_);
    return run_in_child([&] {
      testing::FaultEnv env;
      set_env(&env);
      if (open_database(db_path(), LOCKING_NONE) != RESULT_OK) std::abort();
      if (use_table(kTable) != RESULT_OK) std::abort();
      refuse(env);
      op.run();
      std::fputs("done\n", stdout);
    });
  }

  std::vector<std::uint8_t> fixture_;
};

TEST_F(FaultTest, EveryFailedWriteEndsTheRunAndLeavesTheFileAsBefore) {
  const std::string kJournalRefused = "Fatal Database Error: could not write the journal file " +
                                      journal() + ": No space left on device\n";
  const std::string kFileRefused = "Fatal Database Error: could not write to the database file\n";
  int fault_points = 0;
  for (const Operation& op : operations()) {
    std::vector<std::string> endings;
    for (int n = 1;; ++n) {
      const ChildResult r = run_refused(op, [n](testing::FaultEnv& env) { env.fail_write_at(n); });
      ASSERT_TRUE(r.exited) << op.name << " write " << n;
      if (r.status == 0) {
        EXPECT_EQ(r.out, "done\n");
        break;
      }
      ++fault_points;
      EXPECT_EQ(r.status, 1) << op.name << " write " << n;
      endings.push_back(r.out);
      EXPECT_EQ(testing::file_bytes(db_path()), fixture_) << op.name << " write " << n;
      EXPECT_FALSE(std::filesystem::exists(journal())) << op.name << " write " << n;
    }
    // The journal made at the open holds a small operation without a call
    // into the system; a larger one grows it first. Then the file's pages
    // are written.
    const auto first_file_write = std::find(endings.begin(), endings.end(), kFileRefused);
    EXPECT_EQ(first_file_write != endings.begin(), op.journal_grows)
        << op.name << ": the journal grew, or did not";
    EXPECT_NE(first_file_write, endings.end()) << op.name << ": nothing written to the file";
    for (auto ending = endings.begin(); ending != endings.end(); ++ending) {
      EXPECT_EQ(*ending, ending < first_file_write ? kJournalRefused : kFileRefused)
          << op.name << " write " << ending - endings.begin() + 1;
    }
  }
  std::printf("fault points injected: %d\n", fault_points);
}

// A disk that fills up refuses every write from then on, so a write to the
// file is refused and so is putting back what it wrote. The run ends on the
// fatal path and leaves the whole journal beside the file; the next open,
// on a disk with room again, puts the file back byte for byte.
TEST_F(FaultTest, ARefusedWriteWhosePuttingBackIsRefusedTooLeavesAWholeJournalForTheNextOpen) {
  const std::string kFileRefused = "Fatal Database Error: could not write to the database file\n";
  for (const Operation& op : operations()) {
    int journals_left = 0;
    for (int n = 1;; ++n) {
      const ChildResult r =
          run_refused(op, [n](testing::FaultEnv& env) { env.fail_writes_from(n); });
      ASSERT_TRUE(r.exited) << op.name << " writes from " << n;
      if (r.status == 0) break;
      if (r.out != kFileRefused) {
        EXPECT_FALSE(std::filesystem::exists(journal())) << op.name << " writes from " << n;
        EXPECT_EQ(testing::file_bytes(db_path()), fixture_) << op.name << " writes from " << n;
        continue;
      }
      ++journals_left;
      EXPECT_TRUE(std::filesystem::exists(journal())) << op.name << " writes from " << n;
      const ChildResult next = run_in_child([this] {
        std::fputs(open_database(db_path(), LOCKING_NONE) == RESULT_OK ? "opened" : "refused",
                   stdout);
        std::exit(0);
      });
      EXPECT_EQ(next.out, "opened") << op.name << " writes from " << n;
      EXPECT_EQ(testing::file_bytes(db_path()), fixture_) << op.name << " writes from " << n;
      EXPECT_FALSE(std::filesystem::exists(journal())) << op.name << " writes from " << n;
    }
    EXPECT_GT(journals_left, 0) << op.name << ": no write to the file was refused";
  }
}

}  // namespace
}  // namespace db
