// A randomized run of record operations on two tables, checked after every
// step against an in-memory model of the expected contents, against the
// file's own index and against the file checker. Fixed seeds, so that a failure reproduces.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "db/engine.h"
#include "tests/db/file_checker.h"
#include "tests/db/record_layout.h"
#include "tests/db/test_support.h"

namespace db::testing {
namespace {

// Orders the model by the engine's own compare, so keys that compare as 0, such as 3 and 3.0, are
// one key here too. Otherwise insert would expect RESULT_OK where the engine reports a duplicate.
struct KeyLess {
  bool operator()(const Value& a, const Value& b) const { return compare(a, b) < 0; }
};
using Table = std::map<Value, Value, KeyLess>;

constexpr int kStepsPerSeed = 1600;
constexpr int kGrowingSteps = 1000;
constexpr unsigned kSeeds[] = {1, 2, 20260101};
const char* const kTableNames[] = {"a", "b"};
constexpr int kTables = 2;

class ModelRun {
 public:
  ModelRun(unsigned seed, std::string file) : rng_(seed), file_(std::move(file)) {}

  // Separate from the constructor because a failing ASSERT returns from its function, which a
  // constructor does not allow. add_table selects the table it adds, so "b" is current at the end.
  void start() {
    ASSERT_EQ(create_database(file_, LOCKING_NONE), RESULT_OK);
    for (const char* name : kTableNames) ASSERT_EQ(add_table(Value::FromUtf8(name)), RESULT_OK);
    current_ = kTables - 1;
  }

  // A growing phase, where insertions outweigh erasures and tables reach
  // several pointer blocks, then a shrinking one, where blocks empty and go.
  void step(bool growing) {
    const int choice = pick(0, 999);
    // Only the border between insert and erase moves with the phase. Of 1000 draws, 600 insert and
    // 150 erase while growing; 150 insert and 600 erase while shrinking.
    const int inserts = growing ? 600 : 150;
    if (choice < inserts) {
      insert();
    } else if (choice < 750) {
      erase();
    } else if (choice < 850) {
      update();
    } else if (choice < 930) {
      search();
    } else if (choice < 933) {
      purge();
    } else if (choice < 965) {
      switch_table();
    } else {
      reopen();
    }
  }

  // Compares records one by one for the selected table only; the other table gets its turn once a
  // step selects it. The map iterates in key order, so p is the position the engine should give
  // each key.
  void check() {
    const Table& t = table();
    ASSERT_EQ(record_count(), static_cast<std::int64_t>(t.size()));
    RecordPosition p = 1;
    for (const auto& [key, data] : t) {
      ASSERT_EQ(fetch_record_key(p), key) << "position " << p;
      ASSERT_EQ(fetch_record_data(p), data) << "position " << p;
      ++p;
    }
    const Bytes b = file_bytes(file_);
    ASSERT_EQ(record_total(b), t.size());
    ASSERT_EQ(pointers_in_file(b), pointers_in_memory());
    const std::vector<std::string> problems = check_database_file(file_);
    ASSERT_TRUE(problems.empty()) << problems.front();
  }

  std::string last;  // the step just done, for failure messages

 private:
  // Both ends are included and lo must not exceed hi. The standard leaves the distribution's
  // algorithm open, so a seed repeats its run only with the same standard library.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  Table& table() { return tables_[current_]; }

  Value random_text(int max_length, const char* alphabet) {
    const int n = pick(0, max_length);
    std::string s;
    const int letters = static_cast<int>(std::char_traits<char>::length(alphabet));
    for (int i = 0; i < n; ++i) s += alphabet[pick(0, letters - 1)];
    return Value::FromUtf8(s);
  }

  // Few distinct keys of each kind, so that duplicates and equal numbers of
  // both kinds come up often.
  Value random_key() {
    // Cases 0 and 1 overlap: an even draw halves to a whole number, so 6 / 2.0 meets the integer
    // 3. Draws 4 and 5 both reach the default.
    switch (pick(0, 5)) {
      case 0: return Value(pick(-30, 30));
      case 1: return Value(pick(-30, 30) / 2.0);
      case 2: return Value(static_cast<std::int64_t>(pick(-1000, 1000)) * 1000003);
      case 3: return Value{Value(pick(0, 3)), random_text(2, "xy")};
      default: return random_text(4, "AaBbZz");
    }
  }

  Value random_data() {
    switch (pick(0, 4)) {
      case 0: return Value(pick(-100000, 100000));
      case 1: return Value(pick(0, 1000) / 7.0);
      case 2: return random_text(300, "0123456789-");
      case 3: return Value{random_text(5, "n"), Value(pick(0, 9)), Value{Value(1.5)}};
      default: return random_text(20, "0123456789");
    }
  }

  // Needs a table with records, as pick(1, 0) is an invalid range; erase and update return early
  // for that reason.
  RecordPosition random_position() { return pick(1, static_cast<int>(table().size())); }

  void insert() {
    // Key and data are drawn in separate statements because the evaluation order of function
    // arguments is not fixed, and another order would change what a seed produces.
    const Value key = random_key();
    const Value data = random_data();
    last = "insert " + describe(key);
    const bool present = table().count(key) != 0;
    ASSERT_EQ(insert_record(key, data), present ? RESULT_ALREADY_EXISTS : RESULT_OK);
    if (!present) table().emplace(key, data);
  }

  void erase() {
    if (table().empty()) return;
    const RecordPosition n = random_position();
    last = "erase " + std::to_string(n);
    ASSERT_EQ(erase_record(n), RESULT_OK);
    table().erase(std::next(table().begin(), n - 1));
  }

  void update() {
    if (table().empty()) return;
    const RecordPosition n = random_position();
    const Value data = random_data();
    last = "update " + std::to_string(n);
    ASSERT_EQ(update_record_data(n, data), RESULT_OK);
    std::next(table().begin(), n - 1)->second = data;
  }

  void search() {
    const Value key = random_key();
    last = "search " + describe(key);
    const auto at = table().lower_bound(key);
    // lower_bound finds the first key not below the wanted one. With Ann and Bob stored, Anna
    // stops at Bob, so rank is 2 and the expected result -2; Bob itself gives 2.
    const auto rank = static_cast<KeySearchResult>(std::distance(table().begin(), at)) + 1;
    const bool present = at != table().end() && compare(at->first, key) == 0;
    ASSERT_EQ(search_key(key), present ? rank : -rank);
  }

  // Removing a table and adding it again selects it, empty.
  void purge() {
    const int which = pick(0, kTables - 1);
    last = std::string("purge ") + kTableNames[which];
    remove_table(Value::FromUtf8(kTableNames[which]));
    ASSERT_EQ(add_table(Value::FromUtf8(kTableNames[which])), RESULT_OK);
    tables_[which].clear();
    current_ = which;
  }

  void switch_table() {
    current_ = 1 - current_;
    last = std::string("use ") + kTableNames[current_];
    ASSERT_EQ(use_table(Value::FromUtf8(kTableNames[current_])), RESULT_OK);
  }

  void reopen() {
    last = "reopen";
    // Opening leaves no table selected, hence the count of 0 before use_table. The model is left
    // alone, so the next check compares it with what the engine loads from the file.
    ASSERT_EQ(open_database(file_, LOCKING_NONE), RESULT_OK);
    ASSERT_EQ(record_count(), 0);
    ASSERT_EQ(use_table(Value::FromUtf8(kTableNames[current_])), RESULT_OK);
  }

  std::mt19937 rng_;
  std::string file_;
  Table tables_[kTables];
  int current_ = 0;
};

class RecordsModelTest : public EngineTest {};

TEST_F(RecordsModelTest, RandomOperationsAgreeWithTheModel) {
  for (const unsigned seed : kSeeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ModelRun run(seed, path("model" + std::to_string(seed) + ".vmb"));
    ASSERT_NO_FATAL_FAILURE(run.start());
    for (int i = 0; i < kStepsPerSeed; ++i) {
      // A failed ASSERT inside step or check only leaves that method; this wrapper ends the whole
      // test at the first bad step.
      ASSERT_NO_FATAL_FAILURE(run.step(i < kGrowingSteps)) << "step " << i << ": " << run.last;
      ASSERT_NO_FATAL_FAILURE(run.check()) << "step " << i << ": " << run.last;
    }
  }
}

}  // namespace
}  // namespace db::testing
