// Start-up timing of the program: it is copied into a folder beside a full
// quibo.vmb, where it looks for its phone book, and run to its first shown
// main window.
#include "bench/startup.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "bench/harness.h"
#include "bench/quibo_peer.h"

namespace bench {
namespace {

constexpr std::size_t kEntries = 100000;
constexpr std::uint64_t kSeed = 77;
constexpr const char* kBookName = "quibo.vmb";

using Clock = std::chrono::steady_clock;

// Seconds from fork to exit; throws when the program failed.
double run_program(const std::string& program) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv(kQuitWhenShown, "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the program did not end cleanly: " + program);
  }
  return s;
}

}  // namespace

void measure_startup(std::ostream& out, const std::string& program, const std::string& dir,
                     int reps) {
  const std::string folder = dir + "/startup";
  std::filesystem::create_directories(folder);
  const std::string copy = folder + "/quibo";
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  const std::string book_path = folder + "/" + kBookName;

  const PhoneBook book = make_phone_book(kEntries, kSeed);
  auto ours = make_quibo_peer();
  ours->create(book_path);
  ours->add(book);
  ours->close();

  std::vector<double> program_runs;
  std::vector<double> loads;
  for (int rep = 0; rep < reps; ++rep) {
    program_runs.push_back(run_program(copy));
    const auto start = Clock::now();
    ours->load(book_path);
    loads.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    ours->close();
  }
  out << "\nStart-up with " << kEntries << " entries (median of " << reps << "): program "
      << median(program_runs) * 1e3 << " ms, engine load alone " << median(loads) * 1e3
      << " ms, ratio " << median(program_runs) / median(loads) << "\n";
}

}  // namespace bench
