// Start-up timing of the program: the probe, which starts up as the program
// does and ends once the main window is shown, is copied into a folder beside
// a full quibo.vmb, where it looks for its phone book, and run there.
#include "bench/startup.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "bench/quibo_peer.h"
#include "bench/report.h"
#include "bench/timing.h"

namespace bench {
namespace {

// Measures how long the program takes to show its main window and compares that with loading the
// same phone book through the engine alone. measure_startup lays a copy of the probe and a
// generated book in one folder, then alternates run_probe, which forks a child and reads two times
// from its pipe, with time_load. The medians are printed and two ratios go to print_goal.
constexpr std::uint64_t kSeed = 77;
constexpr const char* kBookName = "quibo.vmb";
constexpr const char* kProbeName = "quibo_startup_probe";
constexpr double kMaxOverLoad = 2.0;

struct ProbeRun {
  double seconds = 0;     // fork to exit
  double inside_ms = 0;   // set-up to the shown window, as the probe saw it
  double shown_ms = 0;    // fork to the shown window
};

[[noreturn]] void exec_probe(const std::string& probe, std::size_t entries, Clock::time_point start,
                             int out_fd) {
  dup2(out_fd, STDOUT_FILENO);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string count = std::to_string(entries);
  // The probe subtracts this reading from its own, which works because the steady clock has the
  // same origin in parent and child.
  const std::string started = std::to_string(
      std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count());
  execl(probe.c_str(), probe.c_str(), count.c_str(), started.c_str(), static_cast<char*>(nullptr));
  // Reached when execl fails. _exit leaves the stdio buffers copied from the parent unflushed, and
  // the status 127 makes run_probe throw.
  _exit(127);
}

std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

// Throws when the probe failed or printed no time.
ProbeRun run_probe(const std::string& probe, std::size_t entries) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("no pipe for the probe");
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    exec_probe(probe, entries, start, fds[1]);
  }
  // The parent's copy of the write end has to go, or read_all would wait forever for the end of
  // the file. Reading comes before waitpid, so a child with much to print cannot block on a full
  // pipe.
  close(fds[1]);
  const std::string printed = read_all(fds[0]);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ProbeRun run;
  run.seconds = seconds_since(start);
  if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the start-up probe did not end cleanly: " + probe);
  }
  char* end = nullptr;
  run.inside_ms = std::strtod(printed.c_str(), &end);
  const char* second = end;
  run.shown_ms = std::strtod(second, &end);
  // For "12.500 80.250" the first strtod stops at the space and the second reads 80.25. With one
  // number or none, the second call consumes nothing and leaves end where it was.
  if (end == second) throw std::runtime_error("the start-up probe printed no times");
  return run;
}

void make_book(const std::string& path, std::size_t entries) {
  const PhoneBook book = make_phone_book(entries, kSeed);
  auto ours = make_quibo_peer();
  ours->create(path);
  ours->add(book);
  ours->close();
}

double time_load(const std::string& path) {
  auto ours = make_quibo_peer();
  // The timer covers the load alone; making the peer and closing it stay outside.
  const double s = seconds([&] { ours->load(path); });
  ours->close();
  return s;
}

}  // namespace

int measure_startup(std::ostream& out, const std::string& probe, const std::string& dir,
                    std::size_t entries, int reps) {
  const std::string folder = dir + "/startup";
  std::filesystem::create_directories(folder);
  const std::string copy = folder + "/" + kProbeName;
  // Without overwrite_existing, a copy left by an earlier run would make this throw.
  std::filesystem::copy_file(probe, copy, std::filesystem::copy_options::overwrite_existing);
  const std::string book_path = folder + "/" + kBookName;
  make_book(book_path, entries);

  std::vector<double> program_s;
  std::vector<double> inside_ms;
  std::vector<double> shown_ms;
  std::vector<double> load_s;
  for (int rep = 0; rep < reps; ++rep) {
    // Probe and load take turns, so a slow spell of the machine touches both medians rather than
    // one.
    const ProbeRun run = run_probe(copy, entries);
    program_s.push_back(run.seconds);
    inside_ms.push_back(run.inside_ms);
    shown_ms.push_back(run.shown_ms);
    load_s.push_back(time_load(book_path));
  }
  // The parent's timings are in seconds and are scaled here, while the probe's two figures are
  // milliseconds already.
  const double program = median(program_s) * 1e3;
  const double inside = median(inside_ms);
  const double shown = median(shown_ms);
  const double load = median(load_s) * 1e3;
  char line[512];
  std::snprintf(line, sizeof line,
                "\nStart-up with %zu entries (median of %d)\n"
                "  program, start to main window shown: %10.1f ms\n"
                "  program, start to exit:              %10.1f ms\n"
                "  set-up to main window shown:         %10.1f ms\n"
                "  engine load alone:                   %10.1f ms\n",
                entries, reps, shown, program, inside, load);
  out << line;
  // The sum is 0 to 2 goals missed. A window shown after 150 ms against a load of 100 ms gives
  // 1.50, within the limit of 2.0.
  return print_goal(out, "start to window / engine load", shown / load, kMaxOverLoad) +
         print_goal(out, "set-up to window / engine load", inside / load, kMaxOverLoad);
}

}  // namespace bench
