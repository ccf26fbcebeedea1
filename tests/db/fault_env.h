// An Env for tests that wraps the real one and counts its calls, so that a
// test can make the n-th write fail, or kill the process at the n-th call into
// the system.
#pragma once

#include <cstdint>

#include "db/env.h"

namespace db::testing {

class FaultEnv final : public Env {
 public:
  FaultEnv() : base_(Env::Default()) {}

  std::unique_ptr<RandomAccessFile> Open(const std::string& path, OpenMode mode) override;

  // 0 disables. Counting starts at the call after the setter. A failed write
  // has written the first half of its bytes.
  void fail_write_at(std::int64_t n) { fail_write_at_ = n ? writes_ + n : 0; }
  void kill_at_call(std::int64_t n) { kill_at_ = n ? calls_ + n : 0; }
  // While a write call is under way *flag is 1, otherwise 0; a flag in memory
  // shared with a parent tells it whether a kill landed inside a write.
  void mark_writes_in(volatile int* flag) { in_write_ = flag; }

  std::int64_t writes() const { return writes_; }
  std::int64_t calls() const { return calls_; }
  std::int64_t failed_writes() const { return failed_; }

 private:
  friend class FaultFile;
  void count_call();
  bool write_allowed();

  Env* base_;
  std::int64_t writes_ = 0;
  std::int64_t calls_ = 0;
  std::int64_t failed_ = 0;
  std::int64_t fail_write_at_ = 0;
  std::int64_t kill_at_ = 0;
  volatile int* in_write_ = nullptr;
};

// Installs env for the life of the guard.
class ScopedEnv {
 public:
  explicit ScopedEnv(Env* env) { set_env(env); }
  ~ScopedEnv() { set_env(nullptr); }
};

}  // namespace db::testing
