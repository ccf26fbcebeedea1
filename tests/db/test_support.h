// Shared helpers of the engine tests: a fresh folder per test, whole-file
// reads, and running code in a child process to watch how it ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace db::testing {

// A test with its own empty folder and a freshly initialised engine.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

std::vector<std::uint8_t> file_bytes(const std::string& path);
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

struct ChildResult {
  bool exited = false;  // ended through exit rather than a signal
  int status = -1;      // the exit status when it exited
  std::string out;      // everything it wrote to standard output
};

// Runs fn in a forked child with standard output captured; a child that
// returns from fn exits with status 0.
ChildResult run_in_child(const std::function<void()>& fn);

// The bytes of a new database file.
std::vector<std::uint8_t> initial_layout();

}  // namespace db::testing
