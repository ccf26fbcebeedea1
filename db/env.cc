// The POSIX Env.
#include "db/env.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace db {
namespace {

// The system may take fewer bytes than asked: drops what it took from the
// front of parts and returns the first piece that still holds bytes.
std::size_t skip_written(std::vector<iovec>& parts, std::size_t first, std::size_t written) {
  // With parts of 4096, 4096 and 100 bytes and 5000 written, the first is used up, the second
  // keeps its last 3192 bytes, and index 1 is returned.
  while (written > 0) {
    const std::size_t take = std::min(written, parts[first].iov_len);
    parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + take;
    parts[first].iov_len -= take;
    written -= take;
    if (parts[first].iov_len == 0) ++first;
  }
  return first;
}

// Owns the descriptor. pread and pwritev take the offset with each call, so no file position is
// kept between calls.
class PosixFile final : public RandomAccessFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  long ReadAt(std::int64_t offset, std::uint8_t* buf, std::size_t n) override {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pread(fd_, buf + done, n - done, offset + static_cast<off_t>(done));
      if (r < 0 && errno == EINTR) continue;
      // Bytes already read count for more than the error: -1 is returned only when nothing was
      // read.
      if (r < 0) return done ? static_cast<long>(done) : -1;
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    return static_cast<long>(done);
  }

  bool WriteAt(std::int64_t offset, const ByteSpan* pieces, std::size_t count) override {
    std::vector<iovec> parts;
    parts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      // Empty pieces are left out: with only those remaining, pwritev would return 0, which counts
      // as a refusal below. The const_cast is there because iovec has no const form; pwritev only
      // reads the bytes.
      if (pieces[i].size) parts.push_back({const_cast<std::uint8_t*>(pieces[i].data), pieces[i].size});
    }
    std::size_t first = 0;
    while (first < parts.size()) {
      // The system refuses more than IOV_MAX pieces in a call, so a longer list goes out in
      // several.
      const int batch = static_cast<int>(std::min<std::size_t>(parts.size() - first, IOV_MAX));
      const ssize_t written = ::pwritev(fd_, parts.data() + first, batch, offset);
      if (written < 0 && errno == EINTR) continue;
      // On false, earlier bytes may already be in the file; BufferedFile::commit then rolls back
      // from the journal.
      if (written <= 0) return false;
      offset += written;
      first = skip_written(parts, first, static_cast<std::size_t>(written));
    }
    return true;
  }

  bool Truncate(std::int64_t length) override {
    while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
      if (errno != EINTR) return false;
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

class PosixMappedFile final : public MappedFile {
 public:
  explicit PosixMappedFile(int fd) : fd_(fd) {}
  ~PosixMappedFile() override {
    unmap();
    ::close(fd_);
  }

  std::uint8_t* data() override { return data_; }
  std::size_t size() const override { return size_; }

  int Grow(std::size_t n) override {
    // Never shrinks. It also keeps a length of 0 from posix_fallocate, which rejects it.
    if (n <= size_) return 0;
    // Space the file does not have yet would make a later store fail with a
    // signal, not an error: it is taken now, where a full disk can be told.
    // posix_fallocate returns its error number rather than setting errno.
    if (const int error =
            ::posix_fallocate(fd_, static_cast<off_t>(size_), static_cast<off_t>(n - size_))) {
      return error;
    }
    // The new mapping is made before the old one goes, so that a failure here leaves data_ and
    // size_ usable. MAP_SHARED is what carries stores into the file.
    void* mapped = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapped == MAP_FAILED) return errno;
    // Must come before size_ changes, since munmap needs the old length. Pointers taken from
    // data() earlier are invalid from here on.
    unmap();
    data_ = static_cast<std::uint8_t*>(mapped);
    size_ = n;
    return 0;
  }

 private:
  void unmap() {
    if (data_) ::munmap(data_, size_);
    data_ = nullptr;
  }

  const int fd_;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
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

  bool FileExists(const std::string& path) override {
    struct stat st;
    // lstat does not follow a symbolic link, so one that points nowhere still counts as present.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
  }

  bool RemoveFile(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  }

  int CreateMapped(const std::string& path, std::unique_ptr<MappedFile>* file) override {
    // O_EXCL makes the test for an existing file and the creation one step. Reading is asked for
    // too, because a shared writable mapping needs it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    *file = std::make_unique<PosixMappedFile>(fd);
    return 0;
  }
};

Env* installed_env = nullptr;

}  // namespace

Env* Env::Default() {
  // Never destroyed: the file table still uses it while the program ends.
  static PosixEnv* const env = new PosixEnv;
  return env;
}

Env* current_env() { return installed_env ? installed_env : Env::Default(); }
// Only the pointer is kept: env must outlive its use, and files already opened stay with the Env
// that opened them.
void set_env(Env* env) { installed_env = env; }

}  // namespace db
