// Child processes for the CUPS test harness: started with a log, waited for
// with a time limit, and killed when the test process dies.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quibo::testing {

// The full path of a program in PATH or the system's sbin folders, or "".
std::string FindProgram(const std::string& name);

// Starts argv[0] (a full path) with standard output and error appended to log.
// Returns the child's pid, or -1.
pid_t StartProcess(const std::vector<std::string>& argv, const std::filesystem::path& log);

// Waits up to limit for the child to end; kills it when it does not.
// Returns its exit status, or -1 when it was killed or ended by a signal.
int WaitForProcess(pid_t pid, std::chrono::milliseconds limit);

// Asks the child to stop with SIGTERM, then kills it after limit.
void StopProcess(pid_t pid, std::chrono::milliseconds limit);

}  // namespace quibo::testing
