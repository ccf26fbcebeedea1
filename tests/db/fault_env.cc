/*
 * Passes file work on to a real Env while counting it, so that a fault strikes at a chosen moment.
 * FaultEnv wraps the files it opens or creates, and the wrappers report to its shared counters. A
 * call is counted before it is carried out, so a kill leaves that call undone. The env must
 * outlive its files, which keep a bare pointer to it.
 */
#include "tests/db/fault_env.h"

#include <signal.h>
#include <unistd.h>

#include <vector>

namespace db::testing {

class FaultFile final : public RandomAccessFile {
 public:
  FaultFile(FaultEnv* env, std::unique_ptr<RandomAccessFile> base)
      : env_(env), base_(std::move(base)) {}

  long ReadAt(std::int64_t offset, std::uint8_t* buf, std::size_t n) override {
    env_->count_call();
    return base_->ReadAt(offset, buf, n);
  }
  bool WriteAt(std::int64_t offset, const ByteSpan* pieces, std::size_t count) override {
    env_->count_call();
    if (!env_->write_allowed()) {
      // As a full disk does: part of the bytes arrive before the refusal.
      std::vector<std::uint8_t> bytes;
      for (std::size_t i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), pieces[i].data, pieces[i].data + pieces[i].size);
      }
      // The half is taken of the joined pieces: 3 and 5 bytes leave the first 4 in the file.
      base_->WriteAt(offset, bytes.data(), bytes.size() / 2);
      return false;
    }
    return base_->WriteAt(offset, pieces, count);
  }
  bool Truncate(std::int64_t length) override {
    env_->count_call();
    return base_->Truncate(length);
  }
  std::int64_t Size() override {
    env_->count_call();
    return base_->Size();
  }

 private:
  FaultEnv* env_;
  std::unique_ptr<RandomAccessFile> base_;
};

// Stores into the mapping are no calls into the system; lengthening the file
// is, and is refused as a write is.
class FaultMappedFile final : public MappedFile {
 public:
  FaultMappedFile(FaultEnv* env, std::unique_ptr<MappedFile> base)
      : env_(env), base_(std::move(base)) {}

  std::uint8_t* data() override { return base_->data(); }
  std::size_t size() const override { return base_->size(); }
  int Grow(std::size_t n) override {
    env_->count_call();
    // Shares its write count with WriteAt, so n runs over both kinds.
    return env_->write_allowed() ? base_->Grow(n) : env_->write_refusal_;
  }

 private:
  FaultEnv* env_;
  std::unique_ptr<MappedFile> base_;
};

int FaultEnv::CreateMapped(const std::string& path, std::unique_ptr<MappedFile>* file) {
  count_call();
  if (mapped_refusal_ != 0) return mapped_refusal_;
  std::unique_ptr<MappedFile> made;
  if (const int error = base_->CreateMapped(path, &made)) return error;
  *file = std::make_unique<FaultMappedFile>(this, std::move(made));
  return 0;
}

std::unique_ptr<RandomAccessFile> FaultEnv::Open(const std::string& path, OpenMode mode) {
  count_call();
  auto file = base_->Open(path, mode);
  if (!file) return nullptr;
  return std::make_unique<FaultFile>(this, std::move(file));
}

bool FaultEnv::FileExists(const std::string& path) {
  count_call();
  return base_->FileExists(path);
}

bool FaultEnv::RemoveFile(const std::string& path) {
  count_call();
  return base_->RemoveFile(path);
}

void FaultEnv::count_call() {
  // After 10 calls, kill_at_call(3) sets 13, and the third call dies here. calls_ is already at
  // least 1, so 0 never matches.
  if (++calls_ == kill_at_) ::kill(::getpid(), SIGKILL);
}

bool FaultEnv::write_allowed() {
  ++writes_;
  if (fail_write_at_ == 0) return true;
  // After 5 writes, fail_write_at(2) sets 7: write 6 passes, 7 is refused, and 8 passes unless
  // keep_failing_ is set.
  if (keep_failing_ ? writes_ < fail_write_at_ : writes_ != fail_write_at_) return true;
  ++failed_;
  return false;
}

}  // namespace db::testing
