// Ending the program on an exception nothing caught.
#include "ui/guard.h"

#include <exception>
#include <string>

#include "base/console.h"
#include "ui/toolkit.h"

namespace ui {
namespace detail {

void endOnEscapedException() {
  std::string message = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  base::end_on_fatal_error(message);
}

}  // namespace detail

void runGuarded(void (*work)()) { detail::guarded(work); }

}  // namespace ui
