// Shared helpers of the engine tests: texts, a fresh folder per test,
// whole-file reads, the file's 32-bit numbers in an image of it, and running
// code in a child process to watch how it ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "db/value.h"

namespace db::testing {

using Bytes = std::vector<std::uint8_t>;

// A text value from UTF-8.
inline Value text(std::string_view utf8) { return Value::FromUtf8(utf8); }

// A test with its own empty folder and a freshly initialised engine.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

Bytes file_bytes(const std::string& path);
void write_file(const std::string& path, const Bytes& bytes);

// The 32-bit number at offset `at` of a file image, and writing one there; an
// image too short for its 4 bytes throws std::out_of_range.
std::uint32_t get32(const Bytes& b, std::size_t at);
void put32(Bytes& b, std::size_t at, std::uint32_t v);

struct ChildResult {
  bool exited = false;  // ended through exit rather than a signal
  int status = -1;      // the exit status when it exited
  std::string out;      // everything it wrote to standard output
};

// Runs fn in a forked child with standard output captured; a child that
// returns from fn exits with status 0.
ChildResult run_in_child(const std::function<void()>& fn);

// The bytes of a new database file.
Bytes initial_layout();

}  // namespace db::testing
