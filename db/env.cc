// The POSIX Env.
#include "db/env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace db {
namespace {

class PosixFile final : public RandomAccessFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  long ReadAt(std::int64_t offset, std::uint8_t* buf, std::size_t n) override {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pread(fd_, buf + done, n - done, offset + static_cast<off_t>(done));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return done ? static_cast<long>(done) : -1;
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    return static_cast<long>(done);
  }

  bool WriteAt(std::int64_t offset, const std::uint8_t* buf, std::size_t n) override {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pwrite(fd_, buf + done, n - done, offset + static_cast<off_t>(done));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      done += static_cast<std::size_t>(r);
    }
    return true;
  }

  std::int64_t Size() override {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
  }

 private:
  const int fd_;
};

class PosixEnv final : public Env {
 public:
  std::unique_ptr<RandomAccessFile> Open(const std::string& path, OpenMode mode) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kWriteTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
      case OpenMode::kUpdate: flags |= O_RDWR; break;
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd);
  }
};

Env* installed_env = nullptr;

}  // namespace

Env* Env::Default() {
  static PosixEnv env;
  return &env;
}

Env* current_env() { return installed_env ? installed_env : Env::Default(); }
void set_env(Env* env) { installed_env = env; }

}  // namespace db
