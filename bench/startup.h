// The program itself: time from start to the main window shown, with a phone
// book of many entries, against the engine's load of the same file.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace bench {

// The book of the full run; a quick run uses a small one.
inline constexpr std::size_t kStartupEntries = 100000;

// Runs probe (a built quibo_startup_probe) reps times under the offscreen
// platform beside a book of the given entries, and prints the medians.
// Returns the number of goals not met.
int measure_startup(std::ostream& out, const std::string& probe, const std::string& dir,
                    std::size_t entries, int reps);

}  // namespace bench
