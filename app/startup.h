// The application's start-up: the globals, the two windows and their
// controls, the handlers, and the main routine.
#pragma once

namespace quibo {

// Everything before the main routine: paths and names, windows and controls,
// fonts, tab stops, handler registrations and the initial drag state.
void setUpApplication();

// setUpApplication, then WinMain on Main, then the end of the program (exit
// code 0). Does not return.
[[noreturn]] void startApplication();

}  // namespace quibo
