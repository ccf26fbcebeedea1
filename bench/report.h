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
// One goal's line, met when value is at most limit; returns 1 when not met.
int print_goal(std::ostream& out, const std::string& what, double value, double limit);

}  // namespace bench
