// A private CUPS scheduler for tests: its own folder, configuration, socket and
// a queue whose backend captures each job into a file. Everything it starts is
// stopped, and its folder removed, when it goes out of scope.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quibo::testing {

class PrivateCups {
 public:
  static constexpr const char* kQueue = "quibo-test";

  // Whether a scheduler is installed on this machine at all.
  static bool Installed();

  // Makes the folder and points this process's CUPS clients at the socket in
  // it; nothing listens there until Start().
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Starts the scheduler and waits until it answers.
  ::testing::AssertionResult Start();
  // Adds the capturing queue, enabled and accepting, as the default destination.
  ::testing::AssertionResult AddDefaultQueue();
  // Runs one of the CUPS commands (lpadmin, cupsreject, ...) against it.
  ::testing::AssertionResult Run(const std::vector<std::string>& args);
  // Waits until the queue has jobs and all have ended; their states
  // (IPP_JSTATE_*) in job order, or none after the time limit.
  std::optional<std::vector<int>> WaitForJobsToEnd();

  bool HasCaptured() const;
  std::string Captured() const;
  // The scheduler's error log, for failure messages.
  std::string Log() const;

 private:
  void Configure() const;
  void InstallBackend() const;
  bool Answers() const;
  void Stop();

  std::filesystem::path dir_;
  pid_t cupsd_ = -1;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

}  // namespace quibo::testing
