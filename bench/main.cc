// quibo_bench: our engine against SQLite on the phone book's own work.
//   quibo_bench                 the full run: N = 1,000 to 1,000,000, then the
//                               program's start-up with 100,000 entries
//   quibo_bench --quick         N = 1,000 only, few runs, a small start-up book:
//                               keeps the benchmark working
//   --sizes 1000,10000 --reps 5 --dir FOLDER    choose sizes, runs (start-up's too)
//                               and work folder
//   --no-startup                leave out the program's start-up
//   --startup-only              time the program's start-up alone
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "bench/harness.h"
#include "bench/quibo_peer.h"
#include "bench/report.h"
#include "bench/sqlite_peer.h"
#include "bench/startup.h"

namespace {

constexpr int kQuickReps = 3;
constexpr int kStartupReps = 5;
constexpr std::size_t kQuickSize = 1000;
constexpr std::size_t kQuickStartupEntries = 1000;
// Built beside this benchmark; its path is fixed when this is compiled.
constexpr const char* kStartupProbe = QUIBO_STARTUP_PROBE;
const std::vector<std::size_t> kFullSizes = {1000, 10000, 100000, 1000000};

struct Flags {
  bench::Options options;
  bool engines = true;
  bool startup = true;
  int startup_reps = kStartupReps;
  std::size_t startup_entries = bench::kStartupEntries;
};

std::vector<std::size_t> parse_sizes(const std::string& list) {
  std::vector<std::size_t> sizes;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) sizes.push_back(std::stoull(item));
  return sizes;
}

Flags parse(int argc, char** argv) {
  Flags flags;
  flags.options.sizes = kFullSizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--quick") {
      flags.options.sizes = {kQuickSize};
      flags.options.reps = kQuickReps;
      flags.startup_reps = kQuickReps;
      flags.startup_entries = kQuickStartupEntries;
    } else if (arg == "--sizes" && has_value) {
      flags.options.sizes = parse_sizes(argv[++i]);
    } else if (arg == "--reps" && has_value) {
      flags.options.reps = std::stoi(argv[++i]);
      flags.startup_reps = flags.options.reps;
    } else if (arg == "--dir" && has_value) {
      flags.options.dir = argv[++i];
    } else if (arg == "--no-startup") {
      flags.startup = false;
    } else if (arg == "--startup-only") {
      flags.engines = false;
    } else {
      throw std::invalid_argument("unknown argument: " + arg);
    }
  }
  return flags;
}

std::string default_dir() {
  return (std::filesystem::temp_directory_path() / ("quibo_bench." + std::to_string(getpid())))
      .string();
}

void run_engines(const bench::Options& options) {
  auto ours = bench::make_quibo_peer();
  auto theirs = bench::make_sqlite_peer();
  const auto results = bench::run_all(options, {ours.get(), theirs.get()});
  bench::print_table(std::cout, results, {ours->name(), theirs->name()});
  bench::print_goals(std::cout, results);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Flags flags = parse(argc, argv);
    const bool own_dir = flags.options.dir.empty();
    if (own_dir) flags.options.dir = default_dir();
    std::filesystem::create_directories(flags.options.dir);

    if (flags.engines) run_engines(flags.options);
    if (flags.startup) {
      bench::measure_startup(std::cout, kStartupProbe, flags.options.dir, flags.startup_entries,
                             flags.startup_reps);
    }
    if (own_dir) std::filesystem::remove_all(flags.options.dir);
  } catch (const std::exception& e) {
    std::cerr << "quibo_bench: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
