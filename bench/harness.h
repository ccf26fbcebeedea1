// Runs every workload on every peer, several times, and keeps the times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/peer.h"

namespace bench {

enum class Workload { kAdd, kLoad, kLookup, kEdit, kDelete, kPurge };
inline constexpr Workload kWorkloads[] = {Workload::kAdd,  Workload::kLoad,   Workload::kLookup,
                                          Workload::kEdit, Workload::kDelete, Workload::kPurge};
const char* workload_name(Workload w);

// What one size measured, per peer; seconds per operation are medians.
struct PeerResult {
  std::map<Workload, double> seconds_per_op;  // absent when not run
  std::uint64_t file_bytes = 0;
  std::uint64_t peak_rss_bytes = 0;  // growth of the resident size while it ran
};

struct SizeResult {
  std::size_t n = 0;
  std::vector<PeerResult> peers;   // in the order of the peers given
  double plain_read_per_op = 0;    // sequential read of our file, per record
  bool sampled = false;            // edit and delete on kSampledOps only, no purge
};

struct Options {
  std::vector<std::size_t> sizes;
  int reps = 5;
  std::string dir;
  // Above this size, edit and delete are timed on their first kSampledOps
  // operations only and purge is not run: in our engine those grow with the
  // free list, and the full runs would take hours.
  std::size_t full_limit = 100000;
};

inline constexpr std::size_t kSampledOps = 20000;

std::vector<SizeResult> run_all(const Options& options, const std::vector<Peer*>& peers);

}  // namespace bench
