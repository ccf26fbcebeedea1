// A crash loses nothing that was done, and never leaves half of an operation.
// A child runs a random sequence of operations on a book and reports each one
// completed; it is killed at a random moment or at a random call into the
// system (the journal's calls included). The next open must find the file
// intact, holding every reported operation exactly, and the operation in
// flight either wholly done or not at all, with no journal left behind. Books
// of three sizes: one whose operations touch a few pages, one of about 200 KB
// and one past 1 MB, whose operations' changes lie far apart in the file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

struct BookSize {
  const char* name;
  int records;     // in the book before the workload starts
  int timed_runs;  // QUIBO_CRASH_RUNS overrides both counts
  int call_runs;
};

void PrintTo(const BookSize& size, std::ostream* out) { *out << size.name; }

Model base_records(int count) {
  Model m;
  for (int i = 0; i < count; ++i) m["base " + std::to_string(100000 + i)] = std::to_string(i);
  return m;
}

// The book's state after the first `done` operations, and the operations.
struct Replay {
  std::vector<Operation> ops;
  Model after_done, after_next;
};

Replay replay(int base, unsigned seed, int done) {
  Replay r;
  Model m = base_records(base);
  Workload w(seed);
  for (int i = 0; i < kOperations; ++i) {
    if (i == done) r.after_done = m;
    r.ops.push_back(w.next(m));
    if (i == done) r.after_next = m;
  }
  if (done == kOperations) r.after_done = m;
  return r;
}

int runs(int fallback) {
  const char* env = std::getenv("QUIBO_CRASH_RUNS");
  return env ? std::atoi(env) : fallback;
}

class CrashTest : public testing::EngineTest, public ::testing::WithParamInterface<BookSize> {
 protected:
  std::string db_path() const { return path("book.vmb"); }

  // Each run starts from the same book, made once.
  void fresh_book() {
    static std::map<int, std::vector<std::uint8_t>> made;
    const int base = GetParam().records;
    std::filesystem::remove(file::journal_path(db_path()));
    if (const auto found = made.find(base); found != made.end()) {
      testing::write_file(db_path(), found->second);
      return;
    }
    std::filesystem::remove(db_path());
    const testing::ChildResult r = testing::run_in_child([&] {
      create_database(db_path(), LOCKING_NONE);
      add_table(kTable);
      for (const auto& [key, data] : base_records(base)) {
        insert_record(Value::FromUtf8(key), Value::FromUtf8(data));
      }
    });
    ASSERT_EQ(r.status, 0);
    std::filesystem::remove(file::journal_path(db_path()));
    made[base] = testing::file_bytes(db_path());
  }

  // Runs the workload in a child that reports each completed operation on a
  // pipe. kill_at_call > 0 kills it at that call into the system; otherwise the
  // parent kills it after delay_us, unless that is negative. Returns the
  // operations reported complete.
  int run_and_kill(unsigned seed, std::int64_t kill_at_call, int delay_us) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      static testing::FaultEnv env;
      set_env(&env);
      if (open_database(db_path(), LOCKING_NONE) != RESULT_OK) std::_Exit(3);
      if (use_table(kTable) != RESULT_OK) std::_Exit(3);
      env.kill_at_call(kill_at_call);
      Workload w(seed);
      Model m = base_records(GetParam().records);
      for (int i = 0; i < kOperations; ++i) {
        apply(w.next(m));
        const char done = 1;
        if (::write(fds[1], &done, 1) != 1) std::_Exit(4);
      }
      std::_Exit(0);
    }
    ::close(fds[1]);
    if (kill_at_call == 0 && delay_us >= 0) {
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

  // What a fresh open of the file shows: each record as key, tab, data.
  enum class Shown { kUnreadable, kNoTable, kTable };
  static void show_book(const std::string& path) {
    if (open_database(path, LOCKING_NONE) != RESULT_OK) return;
    if (use_table(kTable) != RESULT_OK) {
      std::printf("no table\n");
      return;
    }
    std::printf("ok\n");
    for (std::int64_t i = 1; i <= record_count(); ++i) {
      std::printf("%s\t%s\n", fetch_record_key(i).ToUtf8().c_str(),
                  fetch_record_data(i).ToUtf8().c_str());
    }
  }
  std::pair<Shown, Model> read_back() {
    // The next start of the program, ended as the program ends: the journal
    // that its open made goes then.
    const testing::ChildResult r = testing::run_in_child([this] {
      show_book(db_path());
      std::exit(0);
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

  // True when the next open finds the file intact, showing the state after
  // `completed` operations, or after the one in flight too, and no journal
  // is left. A purge is two engine operations, removing the table and adding
  // it again, so between the two the file rightly holds no table.
  bool before_or_after(unsigned seed, int completed) {
    const auto [shown, m] = read_back();
    if (std::filesystem::exists(file::journal_path(db_path()))) return false;
    if (shown == Shown::kUnreadable || !testing::check_database_file(db_path()).empty()) {
      return false;
    }
    const Replay r = replay(GetParam().records, seed, completed);
    const bool in_flight = completed < kOperations;
    if (shown == Shown::kNoTable) return in_flight && r.ops[completed].kind == Operation::kPurge;
    return m == r.after_done || (in_flight && m == r.after_next);
  }
};

TEST_P(CrashTest, KilledAtRandomMomentsIsBeforeOrAfter) {
  const int kRuns = runs(GetParam().timed_runs);
  // Kills are spread over the time a whole run takes, opening the book
  // included.
  fresh_book();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(run_and_kill(1000, 0, -1), kOperations);
  const auto whole_run_us = static_cast<unsigned>(std::max<std::int64_t>(
      1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
             .count()));
  std::mt19937 rng(7);
  int neither = 0;
  for (int run = 0; run < kRuns; ++run) {
    const unsigned seed = 1000 + run;
    fresh_book();
    const int completed = run_and_kill(seed, 0, static_cast<int>(rng() % whole_run_us));
    if (!before_or_after(seed, completed)) {
      ++neither;
      ADD_FAILURE() << "run " << run << ": killed after " << completed << " operations";
    }
  }
  std::printf("%s book, timed kills: %d runs, %d neither before nor after\n", GetParam().name,
              kRuns, neither);
}

TEST_P(CrashTest, KilledAtEveryKindOfSystemCallIsBeforeOrAfter) {
  const int kRuns = runs(GetParam().call_runs);
  const unsigned seed = 99;
  // How many calls a whole run makes.
  fresh_book();
  const testing::ChildResult probe = testing::run_in_child([this, seed] {
    testing::FaultEnv env;
    set_env(&env);
    open_database(db_path(), LOCKING_NONE);
    use_table(kTable);
    const std::int64_t start = env.calls();
    Workload w(seed);
    Model m = base_records(GetParam().records);
    for (int i = 0; i < kOperations; ++i) apply(w.next(m));
    std::printf("%lld", static_cast<long long>(env.calls() - start));
  });
  const std::int64_t calls = std::stoll(probe.out);
  ASSERT_GT(calls, kOperations);

  std::mt19937 rng(11);
  int neither = 0;
  for (int run = 0; run < kRuns; ++run) {
    fresh_book();
    const std::int64_t at = 1 + static_cast<std::int64_t>(rng() % calls);
    const int completed = run_and_kill(seed, at, 0);
    if (!before_or_after(seed, completed)) {
      ++neither;
      ADD_FAILURE() << "run " << run << ": killed at call " << at;
    }
  }
  std::printf("%s book, kills at a system call: %d runs over %lld calls, %d neither before nor after\n",
              GetParam().name, kRuns, static_cast<long long>(calls), neither);
}

// About 11 KB, 200 KB and 1.2 MB before the workload.
INSTANTIATE_TEST_SUITE_P(Books, CrashTest,
                         ::testing::Values(BookSize{"small", 300, 100, 150},
                                           BookSize{"medium", 5200, 50, 50},
                                           BookSize{"large", 30000, 30, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace db
