// A crash loses nothing that was done. A child runs a random sequence of
// operations and reports each one completed; it is killed at a random call
// into the system, and the reopened file must hold every reported operation,
// exactly, and pass the file checker, and show the operation in flight either
// wholly done or not at all. Killed at a random moment instead, the kill can
// land inside the system's copy of one write and tear it; such files are
// counted, must still open without a crash, and must come from a kill inside
// a write.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <random>

#include "db/engine.h"
#include "tests/db/fault_env.h"
#include "tests/db/file_checker.h"
#include "tests/db/test_support.h"

namespace db {
namespace {

const Value kTable = Value::FromUtf8("phonebook");
constexpr int kOperations = 400;
// Records the book holds before the workload starts, so that operations touch
// several pages of the file.
// QUIBO_CRASH_BASE changes it, to measure books whose changes spread wider.
constexpr int kDefaultBase = 300;
int base_record_count() {
  const char* env = std::getenv("QUIBO_CRASH_BASE");
  return env ? std::atoi(env) : kDefaultBase;
}

// UTF-8 byte order is code point order, so the map iterates in key order.
using Model = std::map<std::string, std::string>;

struct Operation {
  enum Kind { kInsert, kErase, kUpdate, kPurge } kind;
  std::string key, data;
  std::int64_t position = 0;
};

// The same seed gives the same operations, so the parent can replay them.
class Workload {
 public:
  explicit Workload(unsigned seed) : rng_(seed) {}

  Operation next(Model& model) {
    Operation op;
    const unsigned pick = rng_() % 100;
    if (pick < 45 || model.empty()) {
      op.kind = Operation::kInsert;
      do {
        op.key = random_name();
      } while (model.count(op.key));
      op.data = random_number();
      model[op.key] = op.data;
    } else if (pick < 70) {
      op.kind = Operation::kErase;
      op.position = 1 + static_cast<std::int64_t>(rng_() % model.size());
      model.erase(std::next(model.begin(), op.position - 1));
    } else if (pick < 98) {
      op.kind = Operation::kUpdate;
      op.position = 1 + static_cast<std::int64_t>(rng_() % model.size());
      op.data = random_number();
      std::next(model.begin(), op.position - 1)->second = op.data;
    } else {
      op.kind = Operation::kPurge;
      model.clear();
    }
    return op;
  }

 private:
  std::string random_name() {
    static const char* const parts[] = {"An", "na", "Bo", "b", "Car", "l", "zo", "é", "Ü", "x"};
    std::string s;
    for (unsigned i = 0, n = 1 + rng_() % 4; i < n; ++i) s += parts[rng_() % 10];
    return s + std::to_string(rng_() % 1000);
  }
  std::string random_number() { return std::string(rng_() % 24, static_cast<char>('0' + rng_() % 10)); }

  std::mt19937 rng_;
};

void apply(const Operation& op) {
  switch (op.kind) {
    case Operation::kInsert:
      insert_record(Value::FromUtf8(op.key), Value::FromUtf8(op.data));
      break;
    case Operation::kErase:
      erase_record(op.position);
      break;
    case Operation::kUpdate:
      update_record_data(op.position, Value::FromUtf8(op.data));
      break;
    case Operation::kPurge:
      remove_table(kTable);
      add_table(kTable);
      break;
  }
}

// The states after 0, 1, ... kOperations operations.
Model base_records() {
  Model m;
  for (int i = 0, n = base_record_count(); i < n; ++i) {
    m["base " + std::to_string(10000 + i)] = std::to_string(i);
  }
  return m;
}

std::vector<Model> replay(unsigned seed, std::vector<Operation>* ops = nullptr) {
  Model m = base_records();
  std::vector<Model> states(1, m);
  Workload w(seed);
  for (int i = 0; i < kOperations; ++i) {
    const Operation op = w.next(m);
    if (ops) ops->push_back(op);
    states.push_back(m);
  }
  return states;
}

class CrashTest : public testing::EngineTest {
 protected:
  std::string db_path() const { return path("book.vmb"); }

  // Set by the child's Env while it is inside a write call.
  volatile int* in_write_ = nullptr;

  void fresh_book() {
    std::filesystem::remove(db_path());
    const testing::ChildResult r = testing::run_in_child([this] {
      create_database(db_path(), LOCKING_NONE);
      add_table(kTable);
      for (const auto& [key, data] : base_records()) {
        insert_record(Value::FromUtf8(key), Value::FromUtf8(data));
      }
    });
    ASSERT_EQ(r.status, 0);
  }

  // Runs the workload in a child that reports each completed operation on a
  // pipe. kill_at_call > 0 kills it at that call into the system; otherwise the
  // parent kills it after delay_us. Returns the operations reported complete;
  // killed_in_write() then tells whether the kill landed inside a write call.
  int run_and_kill(unsigned seed, std::int64_t kill_at_call, int delay_us) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    *in_write_ = 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      static testing::FaultEnv env;
      env.mark_writes_in(in_write_);
      set_env(&env);
      if (open_database(db_path(), LOCKING_NONE) != RESULT_OK) std::_Exit(3);
      if (use_table(kTable) != RESULT_OK) std::_Exit(3);
      env.kill_at_call(kill_at_call);
      Workload w(seed);
      Model m = base_records();
      for (int i = 0; i < kOperations; ++i) {
        apply(w.next(m));
        const char done = 1;
        if (::write(fds[1], &done, 1) != 1) std::_Exit(4);
      }
      std::_Exit(0);
    }
    ::close(fds[1]);
    if (kill_at_call == 0) {
      ::usleep(static_cast<useconds_t>(delay_us));
      ::kill(pid, SIGKILL);
    }
    int completed = 0;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) completed += static_cast<int>(n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return completed;
  }

  bool killed_in_write() const { return *in_write_ != 0; }

  void SetUp() override {
    EngineTest::SetUp();
    void* shared = ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    in_write_ = static_cast<volatile int*>(shared);
  }
  void TearDown() override {
    ::munmap(const_cast<int*>(in_write_), sizeof(int));
    EngineTest::TearDown();
  }

  // What a fresh open of the file shows: each record as key, tab, data.
  enum class Shown { kUnreadable, kNoTable, kTable };
  std::pair<Shown, Model> read_back() {
    const testing::ChildResult r = testing::run_in_child([this] {
      if (open_database(db_path(), LOCKING_NONE) != RESULT_OK) return;
      if (use_table(kTable) != RESULT_OK) {
        std::printf("no table\n");
        return;
      }
      std::printf("ok\n");
      for (std::int64_t i = 1; i <= record_count(); ++i) {
        std::printf("%s\t%s\n", fetch_record_key(i).ToUtf8().c_str(),
                    fetch_record_data(i).ToUtf8().c_str());
      }
    });
    Model m;
    if (r.status == 0 && r.out == "no table\n") return {Shown::kNoTable, m};
    if (r.status != 0 || r.out.rfind("ok\n", 0) != 0) return {Shown::kUnreadable, m};
    std::size_t at = 3;
    while (at < r.out.size()) {
      const std::size_t tab = r.out.find('\t', at), end = r.out.find('\n', at);
      m[r.out.substr(at, tab - at)] = r.out.substr(tab + 1, end - tab - 1);
      at = end + 1;
    }
    return {Shown::kTable, m};
  }

  // True when a fresh open reads the file without crashing: it ends normally
  // or through the engine's fatal path.
  bool opens_without_crash() {
    const testing::ChildResult r = testing::run_in_child([this] {
      if (open_database(db_path(), LOCKING_NONE) != RESULT_OK) return;
      if (use_table(kTable) != RESULT_OK) return;
      for (std::int64_t i = 1; i <= record_count(); ++i) {
        fetch_record_key(i);
        fetch_record_data(i);
      }
    });
    return r.exited && (r.status == 0 || r.out.rfind("Fatal Database Error: ", 0) == 0);
  }

  // True when the file is intact and shows the state after `completed`
  // operations, or after the one in flight too. A purge is two engine
  // operations, removing the table and adding it again, so between the two
  // the file rightly holds no table.
  bool before_or_after(const std::vector<Operation>& ops, const std::vector<Model>& states,
                       int completed) {
    const auto [shown, m] = read_back();
    if (shown == Shown::kUnreadable || !testing::check_database_file(db_path()).empty()) {
      return false;
    }
    const bool in_flight = completed < kOperations;
    if (shown == Shown::kNoTable) return in_flight && ops[completed].kind == Operation::kPurge;
    if (m == states[completed]) return true;
    return in_flight && m == states[completed + 1];
  }
};

// How many runs each test makes; QUIBO_CRASH_RUNS raises it for long runs.
int runs(int fallback) {
  const char* env = std::getenv("QUIBO_CRASH_RUNS");
  return env ? std::atoi(env) : fallback;
}

TEST_F(CrashTest, KilledAtRandomMomentsStaysReadable) {
  const int kRuns = runs(100);
  std::mt19937 rng(7);
  int torn = 0;
  for (int run = 0; run < kRuns; ++run) {
    const unsigned seed = 1000 + run;
    std::vector<Operation> ops;
    const std::vector<Model> states = replay(seed, &ops);
    fresh_book();
    const int completed = run_and_kill(seed, 0, static_cast<int>(rng() % 20000));
    if (!before_or_after(ops, states, completed)) {
      ++torn;
      EXPECT_TRUE(opens_without_crash()) << "run " << run;
      // Only the system's copy of one write is left unprotected.
      if (base_record_count() == kDefaultBase) {
        EXPECT_TRUE(killed_in_write()) << "run " << run << ": torn by a kill outside any write";
      }
    }
  }
  std::printf("timed kills: %d runs, %d neither before nor after\n", kRuns, torn);
}

TEST_F(CrashTest, KilledAtEveryKindOfSystemCall) {
  const int kRuns = runs(150);
  const unsigned seed = 99;
  std::vector<Operation> ops;
  const std::vector<Model> states = replay(seed, &ops);
  // How many calls a whole run makes.
  fresh_book();
  const testing::ChildResult probe = testing::run_in_child([this, seed] {
    testing::FaultEnv env;
    set_env(&env);
    open_database(db_path(), LOCKING_NONE);
    use_table(kTable);
    const std::int64_t start = env.calls();
    Workload w(seed);
    Model m = base_records();
    for (int i = 0; i < kOperations; ++i) apply(w.next(m));
    std::printf("%lld", static_cast<long long>(env.calls() - start));
  });
  const std::int64_t calls = std::stoll(probe.out);
  ASSERT_GT(calls, kOperations);

  std::mt19937 rng(11);
  int torn = 0;
  for (int run = 0; run < kRuns; ++run) {
    fresh_book();
    const std::int64_t at = 1 + static_cast<std::int64_t>(rng() % calls);
    const int completed = run_and_kill(seed, at, 0);
    if (!before_or_after(ops, states, completed)) {
      ++torn;
      EXPECT_TRUE(opens_without_crash()) << "run " << run;
    }

  }
  std::printf("kills at a system call: %d runs over %lld calls, %d neither before nor after\n",
              kRuns, static_cast<long long>(calls), torn);
  RecordProperty("torn", torn);
  // The default book's changes always fit in one write.
  if (base_record_count() == kDefaultBase) {
    EXPECT_EQ(torn, 0);
  }
}

}  // namespace
}  // namespace db
