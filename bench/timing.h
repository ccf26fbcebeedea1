// Timing work on the steady clock, and the median of repeated timings.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start);
// How long work took to run.
double seconds(const std::function<void()>& work);
// 0 when there is nothing to take the median of.
double median(std::vector<double> v);

}  // namespace bench
