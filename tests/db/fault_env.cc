/*
 * Calls on a file are counted before they reach the base file, and the count decides whether to
 * kill the process or refuse a write. Open wraps each file in a FaultFile that keeps a plain
 * pointer to its FaultEnv. The files thus share one set of counters, and the env must outlive
 * them.
 */
#include "tests/db/fault_env.h"

#include <signal.h>
#include <unistd.h>

namespace db::testing {

class FaultFile final : public RandomAccessFile {
 public:
  FaultFile(FaultEnv* env, std::unique_ptr<RandomAccessFile> base)
      : env_(env), base_(std::move(base)) {}

  long ReadAt(std::int64_t offset, std::uint8_t* buf, std::size_t n) override {
    env_->count_call();
    return base_->ReadAt(offset, buf, n);
  }
  bool WriteAt(std::int64_t offset, const std::uint8_t* buf, std::size_t n) override {
    env_->count_call();
    if (!env_->write_allowed()) {
      // As a full disk does: part of the bytes arrive before the refusal.
      base_->WriteAt(offset, buf, n / 2);
      return false;
    }
    if (env_->in_write_) *env_->in_write_ = 1;
    const bool ok = base_->WriteAt(offset, buf, n);
    if (env_->in_write_) *env_->in_write_ = 0;
    return ok;
  }
  std::int64_t Size() override {
    env_->count_call();
    return base_->Size();
  }

 private:
  FaultEnv* env_;
  std::unique_ptr<RandomAccessFile> base_;
};

std::unique_ptr<RandomAccessFile> FaultEnv::Open(const std::string& path, OpenMode mode) {
  count_call();
  auto file = base_->Open(path, mode);
  if (!file) return nullptr;
  return std::make_unique<FaultFile>(this, std::move(file));
}

void FaultEnv::count_call() {
  // The kill comes before the counted call is passed on, so that call changes nothing in the file.
  if (++calls_ == kill_at_) ::kill(::getpid(), SIGKILL);
}

bool FaultEnv::write_allowed() {
  // Equality refuses a single write: after 3 writes, fail_write_at(2) refuses the fifth and the
  // sixth goes through.
  if (++writes_ != fail_write_at_) return true;
  ++failed_;
  return false;
}

}  // namespace db::testing
