// The timing loop: for every size and repetition each peer runs the whole
// sequence of workloads on a fresh file, peers taking turns so that noise from
// other work on the machine falls on both alike. The loop is our own rather
// than a benchmark library's: each workload starts from the file the one
// before it left, is timed once per repetition, and is printed beside the
// other peer's time, so a library's separate benchmarks and its report
// would only wrap these few lines.
#include "bench/harness.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "bench/timing.h"

namespace bench {
namespace {

constexpr std::uint64_t kSeed = 20240901;
constexpr std::size_t kReadChunk = 1 << 20;
constexpr std::uint64_t kKiB = 1024;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::uint64_t status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * kKiB;
  }
  return 0;
}

// Starts a new peak: the kernel's high-water mark drops to the current size.
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

double plain_read(const std::string& path) {
  std::vector<char> buffer(kReadChunk);
  return seconds([&] {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) {
    }
    std::fclose(f);
  });
}

struct Samples {
  std::map<Workload, std::vector<double>> per_op;
  std::uint64_t file_bytes = 0;
  std::uint64_t peak_rss = 0;
  std::vector<double> plain_reads;  // per record
};

// One full sequence on a fresh file: add, load, lookup, edit, then delete on
// the file and purge on a copy of it, both full.
void run_sequence(Peer& peer, const PhoneBook& book, const std::string& dir, bool purge,
                  Samples& out) {
  const std::string path = dir + "/" + peer.name() + ".db";
  const std::string copy = dir + "/" + peer.name() + "-copy.db";
  const auto n = static_cast<double>(book.names.size());
  const std::uint64_t rss_before = status_bytes("VmRSS");
  reset_peak_rss();

  peer.create(path);
  out.per_op[Workload::kAdd].push_back(seconds([&] { peer.add(book); }) / n);
  peer.close();
  out.file_bytes = peer.file_size(path);
  plain_read(path);  // warms the system's cache, as the load that follows finds it
  out.plain_reads.push_back(plain_read(path) / n);
  std::uint64_t loaded = 0;
  out.per_op[Workload::kLoad].push_back(seconds([&] { loaded = peer.load(path); }) / n);
  if (loaded == 0) throw std::runtime_error(peer.name() + ": load read nothing");
  out.per_op[Workload::kLookup].push_back(seconds([&] { peer.lookup(book); }) / n);
  const auto edits = static_cast<double>(book.edit_positions.size());
  out.per_op[Workload::kEdit].push_back(seconds([&] { peer.edit(book); }) / edits);
  peer.close();
  std::filesystem::copy_file(peer.data_file(path), copy,
                             std::filesystem::copy_options::overwrite_existing);
  peer.reopen(path);
  const auto deletes = static_cast<double>(book.delete_positions.size());
  out.per_op[Workload::kDelete].push_back(seconds([&] { peer.erase(book); }) / deletes);
  if (purge) {
    peer.reopen(copy);
    out.per_op[Workload::kPurge].push_back(seconds([&] { peer.purge(); }));
  }
  peer.close();

  const std::uint64_t peak = status_bytes("VmHWM");
  out.peak_rss = std::max(out.peak_rss, peak > rss_before ? peak - rss_before : 0);
}

SizeResult run_size(std::size_t n, const Options& options, const std::vector<Peer*>& peers) {
  std::cerr << "N = " << n << ": generating\n";
  PhoneBook book = make_phone_book(n, kSeed + n);
  const bool sampled = n > options.full_limit;
  if (sampled) {
    book.edit_positions.resize(kSampledOps);
    book.edit_numbers.resize(kSampledOps);
    book.delete_names.resize(kSampledOps);
    book.delete_positions.resize(kSampledOps);
  }
  std::vector<Samples> samples(peers.size());
  for (int rep = 0; rep < options.reps; ++rep) {
    for (std::size_t i = 0; i < peers.size(); ++i) {
      std::cerr << "N = " << n << ": run " << rep + 1 << "/" << options.reps << " "
                << peers[i]->name() << "\n";
      run_sequence(*peers[i], book, options.dir, !sampled, samples[i]);
    }
  }

  SizeResult result;
  result.n = n;
  result.sampled = sampled;
  result.plain_read_per_op = median(samples.front().plain_reads);
  for (const Samples& s : samples) {
    PeerResult r;
    for (const auto& [w, v] : s.per_op) r.seconds_per_op[w] = median(v);
    r.file_bytes = s.file_bytes;
    r.peak_rss_bytes = s.peak_rss;
    result.peers.push_back(r);
  }
  return result;
}

}  // namespace

const char* workload_name(Workload w) {
  switch (w) {
    case Workload::kAdd: return "add";
    case Workload::kLoad: return "load";
    case Workload::kLookup: return "lookup";
    case Workload::kEdit: return "edit";
    case Workload::kDelete: return "delete";
    case Workload::kPurge: return "purge";
  }
  return "?";
}

std::vector<SizeResult> run_all(const Options& options, const std::vector<Peer*>& peers) {
  std::vector<SizeResult> results;
  for (std::size_t n : options.sizes) results.push_back(run_size(n, options, peers));
  return results;
}

}  // namespace bench
