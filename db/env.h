// The operating system as the engine sees it: files opened by path, read and
// written at absolute offsets, mapped, tested for and removed. Everything the
// engine asks of the system about its files goes through Env, so that tests can
// put their own Env in front of the real one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace db {

enum class OpenMode {
  kRead,           // "rb": existing file, reading only
  kWriteTruncate,  // "wb": create, or cut an existing file to length 0
  kUpdate,         // "ub": existing file, reading and writing; never created or shortened
};

// Bytes to be written one after another.
struct ByteSpan {
  const std::uint8_t* data;
  std::size_t size;
};

class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  // Reads up to n bytes at offset. Returns the count read, 0 at the end of the
  // file, -1 when the system refused.
  virtual long ReadAt(std::int64_t offset, std::uint8_t* buf, std::size_t n) = 0;
  // Writes the pieces one after another from offset, as one call into the
  // system. False when the system refused.
  virtual bool WriteAt(std::int64_t offset, const ByteSpan* pieces, std::size_t count) = 0;
  bool WriteAt(std::int64_t offset, const std::uint8_t* buf, std::size_t n) {
    const ByteSpan piece{buf, n};
    return WriteAt(offset, &piece, 1);
  }
  // Cuts the file, or lengthens it with zeros, to length bytes.
  virtual bool Truncate(std::int64_t length) = 0;
  // The file's length in bytes, -1 when the system cannot tell.
  virtual std::int64_t Size() = 0;
};

// A file whose bytes are memory: each store is in the file at once, as any
// process that reads the file sees it, without a call into the system. The
// journal lives in one, and a journal that cannot be made or lengthened is
// told to the user with the system's reason: these calls return 0 when done,
// otherwise the system's error number, as errno gives it.
class MappedFile {
 public:
  virtual ~MappedFile() = default;
  virtual std::uint8_t* data() = 0;
  virtual std::size_t size() const = 0;
  // Lengthens the file to n bytes, taking its disk space at once so that no
  // later store can fail. data() may move. A refused call leaves the file as
  // it was.
  virtual int Grow(std::size_t n) = 0;
};

class Env {
 public:
  virtual ~Env() = default;
  // Null when the system refuses to open the file in that mode.
  virtual std::unique_ptr<RandomAccessFile> Open(const std::string& path, OpenMode mode) = 0;
  // False only when nothing is at the path; a path the system cannot look at
  // counts as present.
  virtual bool FileExists(const std::string& path) = 0;
  // True when nothing is at the path afterwards.
  virtual bool RemoveFile(const std::string& path) = 0;
  // Creates a new, empty file to be written through memory and sets *file to
  // it; 0, or the system's error number (EEXIST when something is at the path
  // already), with *file left as it is.
  virtual int CreateMapped(const std::string& path, std::unique_ptr<MappedFile>* file) = 0;

  // The real operating system.
  static Env* Default();
};

// The Env that the file layer uses: Env::Default() unless a test installed
// another with set_env (null restores the default).
Env* current_env();
void set_env(Env* env);

}  // namespace db
