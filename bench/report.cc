// The results table and the goal checks.
#include "bench/report.h"

#include <cstdio>

namespace bench {
namespace {

// Turns benchmark measurements into text and a count of missed goals. print_table writes both
// peers' times for every workload and size, then a second table of file sizes, load cost and
// memory. print_goals picks particular sizes out of the same results, forms ratios and adds up the
// 0 or 1 that print_goal returns for each. Index 0 is our engine and index 1 the peer compared
// with, in results and names alike.
constexpr std::size_t kGoalSize = 100000;
constexpr std::size_t kGrowthFrom = 10000;
constexpr std::size_t kGrowthTo = 1000000;
constexpr double kHalf = 0.5;
constexpr double kNoSlower = 1.0;
constexpr double kLoadOverRead = 3.0;
constexpr double kMaxGrowth = 3.0;
constexpr double kMiB = 1024.0 * 1024.0;

// At kGoalSize, our time per operation over SQLite's is at most the limit.
struct RatioGoal {
  Workload workload;
  double limit;
};
// A limit of 0.5 asks for at least twice SQLite's speed, 1.0 for a time no longer than SQLite's.
// print_goals checks a row added here without further change, provided both peers measured that
// workload.
constexpr RatioGoal kRatioGoals[] = {
    {Workload::kAdd, kHalf},        {Workload::kEdit, kHalf}, {Workload::kDelete, kHalf},
    {Workload::kLookup, kNoSlower}, {Workload::kLoad, kNoSlower},
};

std::string format(const char* pattern, double a) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, a);
  return buffer;
}

// A time with a unit that keeps three or four digits.
std::string duration(double s) {
  // The first threshold reached picks the unit: 0.0025 s fails this test, passes the next and
  // prints as 2.50 ms, while 4.2e-7 s falls through to 420 ns.
  if (s >= 1) return format("%.2f s", s);
  if (s >= 1e-3) return format("%.2f ms", s * 1e3);
  if (s >= 1e-6) return format("%.2f us", s * 1e6);
  return format("%.0f ns", s * 1e9);
}

// Heading and data lines share these widths, which keeps the columns aligned. print_table relies
// on the newline being the last character.
std::string row(const char* a, const std::string& b, const std::string& c, const std::string& d,
                const std::string& e) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%-8s %10s %12s %12s %8s\n", a, b.c_str(), c.c_str(),
                d.c_str(), e.c_str());
  return buffer;
}

// The pointer leads into results, so it holds as long as that vector is left alone. Null means the
// size was not run.
const SizeResult* find(const std::vector<SizeResult>& results, std::size_t n) {
  for (const SizeResult& r : results) {
    if (r.n == n) return &r;
  }
  return nullptr;
}

bool measured(const SizeResult& r, Workload w) {
  return r.peers[0].seconds_per_op.contains(w) && r.peers[1].seconds_per_op.contains(w);
}

double ratio(const SizeResult& r, Workload w) {
  return r.peers[0].seconds_per_op.at(w) / r.peers[1].seconds_per_op.at(w);
}

// Our load against reading the same file plainly.
double load_over_read(const SizeResult& r) {
  return r.peers[0].seconds_per_op.at(Workload::kLoad) / r.plain_read_per_op;
}

std::string note(const SizeResult& r, Workload w) {
  const bool partial = r.sampled && (w == Workload::kEdit || w == Workload::kDelete);
  return partial ? " (first " + std::to_string(kSampledOps) + ")" : "";
}

}  // namespace

int print_goal(std::ostream& out, const std::string& what, double value, double limit) {
  // The unrounded value is compared, so 0.504 against 0.5 prints as 0.50 and is still NOT MET. A
  // NaN fails the comparison and counts as not met too.
  const bool ok = value <= limit;
  out << (ok ? "  met     " : "  NOT MET ") << what << ": " << format("%.2f", value)
      << " (at most " << format("%.2f", limit) << ")\n";
  return ok ? 0 : 1;
}

void print_table(std::ostream& out, const std::vector<SizeResult>& results,
                 const std::vector<std::string>& peer_names) {
  const std::string ours = peer_names[0];
  const std::string theirs = peer_names[1];
  out << "Time per operation (median); purge is one whole purge.\n";
  out << row("workload", "N", ours, theirs, ours + "/" + theirs);
  for (Workload w : kWorkloads) {
    for (const SizeResult& r : results) {
      // One missing peer is enough to mark both as not run, since no ratio can be formed.
      if (!measured(r, w)) {
        out << row(workload_name(w), std::to_string(r.n), "not run", "not run", "");
        continue;
      }
      std::string line =
          row(workload_name(w), std::to_string(r.n), duration(r.peers[0].seconds_per_op.at(w)),
              duration(r.peers[1].seconds_per_op.at(w)), format("%.2f", ratio(r, w)));
      // The row ends in a newline, so the note goes in one character before the end and stays on
      // the same line.
      line.insert(line.size() - 1, note(r, w));
      out << line;
    }
  }
  out << "\nFile sizes, the floor for load, and the resident size each peer added.\n";
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "%10s %14s %14s %12s %10s %10s %10s\n", "N",
                (ours + " bytes").c_str(), (theirs + " bytes").c_str(), "read/record",
                "load/read", (ours + " MiB").c_str(), (theirs + " MiB").c_str());
  out << buffer;
  for (const SizeResult& r : results) {
    std::snprintf(buffer, sizeof buffer, "%10zu %14llu %14llu %12s %10.2f %10.1f %10.1f\n", r.n,
                  static_cast<unsigned long long>(r.peers[0].file_bytes),
                  static_cast<unsigned long long>(r.peers[1].file_bytes),
                  duration(r.plain_read_per_op).c_str(), load_over_read(r),
                  static_cast<double>(r.peers[0].peak_rss_bytes) / kMiB,
                  static_cast<double>(r.peers[1].peak_rss_bytes) / kMiB);
    out << buffer;
  }
}

int print_goals(std::ostream& out, const std::vector<SizeResult>& results) {
  int failed = 0;
  out << "\nGoals (ratios and growth of time per operation)\n";
  // A size that was not run skips its goals and adds nothing to the count, so a result of 0 can
  // also mean that nothing was checked.
  if (const SizeResult* r = find(results, kGoalSize)) {
    for (const RatioGoal& goal : kRatioGoals) {
      const std::string what = std::string(workload_name(goal.workload)) + " ours/sqlite at 100000";
      failed += print_goal(out, what, ratio(*r, goal.workload), goal.limit);
    }
    failed += print_goal(out, "load / plain read at 100000", load_over_read(*r), kLoadOverRead);
  }
  const SizeResult* from = find(results, kGrowthFrom);
  const SizeResult* to = find(results, kGrowthTo);
  // Growth compares our engine with itself and needs both ends: 1.2 us at 10000 entries and 3.0 us
  // at 1000000 give 2.5, within kMaxGrowth.
  if (from && to) {
    for (Workload w : {Workload::kAdd, Workload::kLookup, Workload::kDelete}) {
      const std::string sampled = to->sampled && w == Workload::kDelete ? " (sampled)" : "";
      const std::string what = std::string(workload_name(w)) + " growth 10000 -> 1000000" + sampled;
      failed += print_goal(out, what,
                           to->peers[0].seconds_per_op.at(w) / from->peers[0].seconds_per_op.at(w),
                           kMaxGrowth);
    }
  }
  return failed;
}

}  // namespace bench
