// An Env for tests that wraps the real one and counts its calls, so that a
// test can make the n-th write fail, refuse to make mapped files, or kill the
// process at the n-th call into the system (opens, reads, writes,
// truncations, sizes, existence tests and removals, of the database file and
// of its journal alike).
#pragma once

#include <cerrno>
#include <cstdint>

#include "db/env.h"

namespace db::testing {

class FaultEnv final : public Env {
 public:
  FaultEnv() : base_(Env::Default()) {}

  std::unique_ptr<RandomAccessFile> Open(const std::string& path, OpenMode mode) override;
  bool FileExists(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  int CreateMapped(const std::string& path, std::unique_ptr<MappedFile>* file) override;

  // 0 disables. Counting starts at the call after the setter. A failed write
  // has written the first half of its bytes; lengthening a mapped file counts
  // as a write, and a refused one lengthens nothing and gives reason.
  void fail_write_at(std::int64_t n, int reason = ENOSPC) {
    fail_write_at_ = n ? writes_ + n : 0;
    write_refusal_ = reason;
    keep_failing_ = false;
  }
  // The n-th write and every one after it fail, as on a disk that has filled.
  void fail_writes_from(std::int64_t n, int reason = ENOSPC) {
    fail_write_at(n, reason);
    keep_failing_ = n != 0;
  }
  void kill_at_call(std::int64_t n) { kill_at_ = n ? calls_ + n : 0; }
  // Every mapped file is refused for reason, as a folder that cannot be
  // written refuses; 0 lets them be made again.
  void refuse_mapped_files(int reason) { mapped_refusal_ = reason; }

  std::int64_t writes() const { return writes_; }
  std::int64_t calls() const { return calls_; }
  std::int64_t failed_writes() const { return failed_; }

 private:
  friend class FaultFile;
  friend class FaultMappedFile;
  void count_call();
  bool write_allowed();

  Env* base_;
  std::int64_t writes_ = 0;
  std::int64_t calls_ = 0;
  std::int64_t failed_ = 0;
  std::int64_t fail_write_at_ = 0;
  bool keep_failing_ = false;
  std::int64_t kill_at_ = 0;
  int write_refusal_ = ENOSPC;
  int mapped_refusal_ = 0;
};

// Installs env for the life of the guard.
class ScopedEnv {
 public:
  explicit ScopedEnv(Env* env) { set_env(env); }
  ~ScopedEnv() { set_env(nullptr); }
};

}  // namespace db::testing
