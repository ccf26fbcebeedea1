// Prints the measured table and checks the goals against it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "bench/harness.h"

namespace bench {

// peers[0] is ours, peers[1] the peer it is measured against.
void print_table(std::ostream& out, const std::vector<SizeResult>& results,
                 const std::vector<std::string>& peer_names);
// The goals that the sizes measured allow to check; returns how many failed.
int print_goals(std::ostream& out, const std::vector<SizeResult>& results);

}  // namespace bench
