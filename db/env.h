// The operating system as the engine sees it: files opened by path, read and
// written at absolute offsets, and the end of the program. Everything the
// engine asks of the system about its files goes through Env, so that tests can
// put their own Env in front of the real one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "db/console.h"  // end_program

namespace db {

enum class OpenMode {
  kRead,           // "rb": existing file, reading only
  kWriteTruncate,  // "wb": create, or cut an existing file to length 0
  kUpdate,         // "ub": existing file, reading and writing; never created or shortened
};

class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  // Reads up to n bytes at offset. Returns the count read, 0 at the end of the
  // file, -1 when the system refused.
  virtual long ReadAt(std::int64_t offset, std::uint8_t* buf, std::size_t n) = 0;
  // Writes all n bytes at offset. False when the system refused.
  virtual bool WriteAt(std::int64_t offset, const std::uint8_t* buf, std::size_t n) = 0;
  // The file's length in bytes, -1 when the system cannot tell.
  virtual std::int64_t Size() = 0;
};

class Env {
 public:
  virtual ~Env() = default;
  // Null when the system refuses to open the file in that mode.
  virtual std::unique_ptr<RandomAccessFile> Open(const std::string& path, OpenMode mode) = 0;

  // The real operating system.
  static Env* Default();
};

// The Env that the file layer uses: Env::Default() unless a test installed
// another with set_env (null restores the default).
Env* current_env();
void set_env(Env* env);

}  // namespace db
