// Standard output, teed to the console, and the end of the program.
#include "base/console.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace base {
namespace {

// Sends text to the stream first and then to the installed console, and brings both kinds of
// ending together in end_program. The console and the hook are plain pointers that these functions
// share and do not own, so what they point to must stay alive while it is set.
constexpr std::string_view kPause = "\n\nPress Enter...\n";

Console* installed_console = nullptr;
void (*failing_end_hook)() = nullptr;

bool on_terminal() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

void wait_for_enter_on_terminal() {
  // End of input stops the wait as Enter does, so a closed standard input cannot hold the program
  // here.
  for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
  }
}

}  // namespace

void set_console(Console* console) { installed_console = console; }

void write_standard_output(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (installed_console) installed_console->Show(text);
}

void set_failing_end_hook(void (*hook)()) { failing_end_hook = hook; }

void end_on_fatal_error(std::string_view message) {
  std::string line = "Fatal Error: ";
  line += message;
  line += '\n';
  write_standard_output(line);
  end_program(1);
}

void end_program(int status) {
  if (status != 0 && failing_end_hook) failing_end_hook();
  std::fflush(stdout);
  if (status != 0 && (installed_console || on_terminal())) {
    write_standard_output(kPause);
    // Out before the wait, so that whoever reads the stream sees it all.
    std::fflush(stdout);
    if (installed_console) {
      installed_console->WaitForEnter();
    } else {
      wait_for_enter_on_terminal();
    }
  }
  // The pointer is cleared before Close runs, so text written during Close or by exit handlers
  // goes to the stream alone.
  if (Console* console = std::exchange(installed_console, nullptr)) console->Close();
  std::exit(status);
}

}  // namespace base
