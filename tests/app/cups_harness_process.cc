// Starting, waiting for and stopping the harness's child processes.
#include "tests/app/cups_harness_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace quibo::testing {

namespace {

constexpr std::chrono::milliseconds kPollInterval{10};
// The shell's status for a command not found. WaitForProcess returns it as an ordinary exit
// status, so a failed execv shows up as 127.
constexpr int kExecFailed = 127;
constexpr const char* kSystemFolders[] = {"/usr/sbin", "/sbin", "/usr/bin", "/bin"};

bool IsExecutable(const std::filesystem::path& path) {
  // A folder passes the X_OK test when it can be searched, hence the second condition.
  return ::access(path.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(path);
}

// In the child: never outlive the test, and write into the log.
void PrepareChild(const std::filesystem::path& log) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // O_APPEND lets successive commands share one log. O_CLOEXEC closes this descriptor at exec,
  // while the copies made by dup2 stay open.
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
  }
  // A program that reads standard input gets end of file instead of waiting for the terminal.
  const int null = ::open("/dev/null", O_RDONLY);
  if (null >= 0) ::dup2(null, STDIN_FILENO);
}

}  // namespace

std::string FindProgram(const std::string& name) {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream in(path);
    for (std::string folder; std::getline(in, folder, ':');) folders.push_back(folder);
  }
  // Searched after PATH, which often lacks the sbin folders where cupsd is installed.
  folders.insert(folders.end(), std::begin(kSystemFolders), std::end(kSystemFolders));
  for (const std::string& folder : folders) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    // An empty element, as in "/a::/b", would stand for the current directory and is skipped.
    if (!folder.empty() && IsExecutable(candidate)) return candidate.string();
  }
  return "";
}

pid_t StartProcess(const std::vector<std::string>& argv, const std::filesystem::path& log) {
  // The pointers refer to the strings in argv, and execv needs the closing null. The array is
  // built before the fork, so the child does not allocate for it.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    PrepareChild(log);
    ::execv(args[0], args.data());
    ::_exit(kExecFailed);
  }
  return pid;
}

int WaitForProcess(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // waitpid gives 0 just while the child runs. After the limit the child is killed and waited for
  // once more, without WNOHANG, so that it does not remain a zombie.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StopProcess(pid_t pid, std::chrono::milliseconds limit) {
  ::kill(pid, SIGTERM);
  // Also reaps the child; its status is of no interest here.
  WaitForProcess(pid, limit);
}

}  // namespace quibo::testing
