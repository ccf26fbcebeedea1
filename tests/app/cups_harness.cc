// The private CUPS scheduler of the printing tests.
#include "tests/app/cups_harness.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <cups/cups.h>

#include "tests/app/cups_harness_process.h"

namespace quibo::testing {

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// /tmp rather than TMPDIR: the socket's path must stay short.
constexpr const char* kFolderTemplate = "/tmp/quibo-cups-XXXXXX";
constexpr const char* kSocket = "cups.sock";
// Both the target in the device URI that AddDefaultQueue builds and the file that HasCaptured and
// Captured look at, so writer and readers share this one name.
constexpr const char* kCaptured = "captured";
// Serves as the backend's file name and as the scheme of the device URI. The scheduler picks a
// backend by the part before the colon, and kBackendScript strips the same "capture:" prefix, so a
// new name must be changed in the script too.
constexpr const char* kBackend = "capture";
constexpr const char* kCupsDaemonFolder = "/usr/lib/cups/daemon";
// The constructor changes these variables and the destructor puts them back from saved_env_. A
// variable newly set or unset there must be listed here, or its change would outlast the object.
constexpr const char* kClientEnvironment[] = {"CUPS_SERVER", "HOME", "PRINTER", "LPDEST"};

constexpr milliseconds kStartLimit{10000};
constexpr milliseconds kCommandLimit{20000};
constexpr milliseconds kJobLimit{20000};
constexpr milliseconds kStopLimit{5000};
constexpr milliseconds kPollInterval{20};

// Copies the job (its sixth argument, or standard input) to the file the
// device URI names. Run without arguments it lists its device, as backends do.
constexpr const char* kBackendScript = R"(#!/bin/sh
if [ "$#" -eq 0 ]; then
  echo 'direct capture "Unknown" "quibo test capture"'
  exit 0
fi
target="${DEVICE_URI#capture:}"
if [ "$#" -ge 6 ]; then
  cat -- "$6" > "$target"
else
  cat > "$target"
fi
)";

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, so Log() also works before the scheduler has
// written anything.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The socket is the one address listened on; no TCP port is opened. With "abort-job" a job whose
// backend fails is ended instead of being retried or stopping the queue, which lets
// WaitForJobsToEnd see a final state.
std::string CupsdConf(const fs::path& dir) {
  return "Listen " + (dir / kSocket).string() + "\n" +
         "Browsing No\n"
         "BrowseLocalProtocols none\n"
         "DefaultShared No\n"
         "WebInterface No\n"
         "DefaultAuthType None\n"
         "ErrorPolicy abort-job\n"
         "LogLevel warn\n"
         "<Location />\n"
         "  Order allow,deny\n"
         "  Allow localhost\n"
         "</Location>\n";
}

// Keeps what the scheduler writes below dir. The empty sub for ServerRoot yields the folder itself
// with a trailing slash: for dir "/tmp/x" the line is "ServerRoot /tmp/x/". DataDir alone stays
// with the system's files.
std::string CupsFilesConf(const fs::path& dir) {
  const auto line = [&](const char* key, const char* sub) {
    return std::string(key) + " " + (dir / sub).string() + "\n";
  };
  return line("ServerRoot", "") + line("RequestRoot", "spool") + line("TempDir", "tmp") +
         line("CacheDir", "cache") + line("StateDir", "state") +
         line("AccessLog", "log/access_log") + line("ErrorLog", "log/error_log") +
         line("PageLog", "log/page_log") + line("Printcap", "printcap") +
         line("ServerBin", "serverbin") +
         "DataDir /usr/share/cups\n"
         "SystemGroup root\n"
         "CreateSelfSignedCerts no\n";
}

}  // namespace

// The program is not enough: ServerBin is moved into the private folder, and Configure links the
// system's daemon folder into it.
bool PrivateCups::Installed() {
  return !FindProgram("cupsd").empty() && fs::exists(kCupsDaemonFolder);
}

// If the folder cannot be made, dir_ and saved_env_ stay empty and the environment is left alone.
// Start and Run then fail with "no folder", and the destructor has nothing to restore or remove.
PrivateCups::PrivateCups() {
  // A writable copy, because mkdtemp replaces the X's in place.
  std::string name = kFolderTemplate;
  if (::mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a folder from " << kFolderTemplate << ": "
                  << std::strerror(errno);
    return;
  }
  dir_ = name;
  // Must run before the setenv calls below. nullopt marks a variable that was not set, which
  // differs from one set to an empty string and is unset again later.
  for (const char* var : kClientEnvironment) {
    const char* value = std::getenv(var);
    saved_env_.emplace_back(var, value ? std::optional<std::string>(value) : std::nullopt);
  }
  ::setenv("CUPS_SERVER", (dir_ / kSocket).c_str(), 1);
  ::setenv("HOME", dir_.c_str(), 1);  // keeps ~/.cups/lpoptions out
  ::unsetenv("PRINTER");
  ::unsetenv("LPDEST");
  cupsSetServer(nullptr);  // drops a server name and connection libcups cached
}

// The scheduler is stopped first, so that it no longer writes into the folder being removed. The
// server name libcups holds is dropped once CUPS_SERVER has its old value, so later calls read
// that value.
PrivateCups::~PrivateCups() {
  Stop();
  for (const auto& [var, value] : saved_env_) {
    if (value) {
      ::setenv(var.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(var.c_str());
    }
  }
  cupsSetServer(nullptr);
  if (!dir_.empty()) {
    // With an error code, a file that cannot be removed does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
}

// The folders come first, since the link, both configuration files and the logs go into them.
// Creating the link throws when it already exists, so Start is for one call per object.
void PrivateCups::Configure() const {
  for (const char* sub : {"spool", "tmp", "cache", "state", "log", "serverbin/backend"}) {
    fs::create_directories(dir_ / sub);
  }
  // The scheduler finds its helper programs under ServerBin. The link supplies the system's, while
  // the backend folder beside it holds just the capturing one.
  fs::create_directory_symlink(kCupsDaemonFolder, dir_ / "serverbin/daemon");
  WriteFile(dir_ / "cupsd.conf", CupsdConf(dir_));
  WriteFile(dir_ / "cups-files.conf", CupsFilesConf(dir_));
  InstallBackend();
}

// Mode 0700 and owned by root, the backend runs as root; with no group or
// world write on it or its folder, the scheduler agrees to run it at all.
void PrivateCups::InstallBackend() const {
  const fs::path folder = dir_ / "serverbin/backend";
  const fs::path backend = folder / kBackend;
  WriteFile(backend, kBackendScript);
  ::chmod(backend.c_str(), 0700);
  ::chmod(folder.c_str(), 0755);
}

// Tests whether a connection to the socket is accepted; no request is sent. Until cupsd has bound
// the socket and listens, connect fails and the answer is false.
bool PrivateCups::Answers() const {
  const std::string path = (dir_ / kSocket).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating null must fit as well, so a path exactly as long as sun_path is refused.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

::testing::AssertionResult PrivateCups::Start() {
  if (dir_.empty()) return ::testing::AssertionFailure() << "no folder";
  Configure();
  // "-f" keeps cupsd in the foreground, so the pid returned here is the scheduler's own and Stop
  // can signal it. The log file's folder exists because Configure has run.
  cupsd_ = StartProcess({FindProgram("cupsd"), "-f", "-c", (dir_ / "cupsd.conf").string(), "-s",
                         (dir_ / "cups-files.conf").string()},
                        dir_ / "log/cupsd.out");
  if (cupsd_ < 0) return ::testing::AssertionFailure() << "cannot start cupsd";
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (!Answers()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // cupsd_ keeps its pid on this path, so the destructor still stops a scheduler that was too
      // slow.
      return ::testing::AssertionFailure() << "cupsd did not answer in time\n" << Log();
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PrivateCups::Run(const std::vector<std::string>& args) {
  if (dir_.empty()) return ::testing::AssertionFailure() << "no folder";
  // args must hold at least the command's bare name. It is replaced by a full path because
  // StartProcess uses execv, which does not search PATH. The child inherits CUPS_SERVER and so
  // talks to this scheduler.
  std::vector<std::string> argv = args;
  argv[0] = FindProgram(args[0]);
  if (argv[0].empty()) return ::testing::AssertionFailure() << args[0] << " is not installed";
  // Shared by the commands of this object and appended to, so a failure message may also show
  // output of earlier ones.
  const fs::path log = dir_ / "log/commands.out";
  const int status = WaitForProcess(StartProcess(argv, log), kCommandLimit);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << args[0] << " failed (" << status << ")\n"
                                       << ReadFile(log) << Log();
}

::testing::AssertionResult PrivateCups::AddDefaultQueue() {
  // For the folder "/tmp/x" this is "capture:/tmp/x/captured".
  const std::string device = std::string(kBackend) + ":" + (dir_ / kCaptured).string();
  // "-E" has to follow "-p": there it enables the queue and lets it accept jobs, while before it
  // the option asks for encryption. "raw" applies no filters, so the backend gets the bytes as
  // they were submitted.
  if (auto added = Run({"lpadmin", "-p", kQueue, "-E", "-v", device, "-m", "raw"}); !added) {
    return added;
  }
  return Run({"lpadmin", "-d", kQueue});
}

std::optional<std::vector<int>> PrivateCups::WaitForJobsToEnd() {
  const auto deadline = std::chrono::steady_clock::now() + kJobLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of every user, and CUPS_WHICHJOBS_ALL keeps finished jobs in the
    // answer; without it a completed job would vanish instead of being seen to end.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
    std::vector<int> states;
    // No jobs, or a failed query, counts as not ended, so a call made just before a job arrives
    // goes on waiting.
    bool ended = count > 0;
    for (int i = 0; i < count; ++i) {
      states.push_back(jobs[i].state);
      // The IPP states are ordered: pending, held and processing are 3 to 5, stopped, canceled,
      // aborted and completed 6 to 9. States {9, 5} keep the loop going; {9, 8} are returned, so
      // the caller must tell success from failure.
      ended = ended && jobs[i].state >= IPP_JSTATE_STOPPED;
    }
    cupsFreeJobs(count, jobs);
    if (ended) return states;
    std::this_thread::sleep_for(kPollInterval);
  }
  return std::nullopt;
}

// The script's redirection creates the file before the data is copied, so its presence does not
// mean the job is complete; wait for the jobs to end first. Each job overwrites the one before.
bool PrivateCups::HasCaptured() const { return fs::exists(dir_ / kCaptured); }

std::string PrivateCups::Captured() const { return ReadFile(dir_ / kCaptured); }

std::string PrivateCups::Log() const {
  return "--- cupsd error log ---\n" + ReadFile(dir_ / "log/error_log") +
         ReadFile(dir_ / "log/cupsd.out");
}

void PrivateCups::Stop() {
  // The test skips a scheduler never started or a failed fork, both -1; kill with -1 would signal
  // every process it may reach. Resetting the pid makes a second call do nothing.
  if (cupsd_ > 0) StopProcess(cupsd_, kStopLimit);
  cupsd_ = -1;
}

}  // namespace quibo::testing
