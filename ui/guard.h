// The last line of defence around the application's code: an exception that
// escapes a handler or the start-up ends the program as a fatal error does,
// with its message shown, instead of aborting it unseen. Qt carries no
// exception through its event loop.
#pragma once

namespace ui::detail {

// Ends the program on the exception being handled.
[[noreturn]] void endOnEscapedException();

// Runs work; whatever it throws ends the program.
template <typename Work>
void guarded(Work&& work) {
  try {
    work();
  } catch (...) {
    endOnEscapedException();
  }
}

}  // namespace ui::detail
