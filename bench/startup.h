// The program itself: time from start to the main window shown, with a phone
// book of many entries, against the engine's load of the same file.
#pragma once

#include <ostream>
#include <string>

namespace bench {

// The environment variable that asks the program to quit as soon as its main
// window is shown, so that its run time is its start-up time.
inline constexpr const char* kQuitWhenShown = "QUIBO_QUIT_WHEN_SHOWN";

// Runs program (a built quibo) reps times under the offscreen platform.
void measure_startup(std::ostream& out, const std::string& program, const std::string& dir,
                     int reps);

}  // namespace bench
