// Standard output and the end of the program. The engine writes its fatal
// messages through write_standard_output and ends through end_program; the
// window toolkit, when standard output is no terminal, installs a Console that
// shows that output and the pause before a failing end.
#pragma once

#include <string_view>

namespace base {

// Where standard output is shown besides its stream.
class Console {
 public:
  virtual ~Console() = default;
  // Shows text that has just been written to standard output.
  virtual void Show(std::string_view text) = 0;
  // Returns once the user has pressed Enter in the console.
  virtual void WaitForEnter() = 0;
  // The program ends right after this: the console goes for good.
  virtual void Close() = 0;
};

// Null, as at start, leaves standard output to its stream alone.
void set_console(Console* console);

// Writes text to standard output and shows it in the console, if one is set.
void write_standard_output(std::string_view text);

// Run by every failing end before its pause: the engine drops there whatever
// an operation cut short still holds, so that none of it reaches its files.
// Null, as at start, for nothing.
void set_failing_end_hook(void (*hook)());

// Ends the program on an error nothing can mend: "Fatal Error: ", the message
// and a newline on standard output, then end_program(1).
[[noreturn]] void end_on_fatal_error(std::string_view message);

// Ends the program with the given status. Before a status other than 0 it
// runs the failing-end hook, then writes "\n\nPress Enter...\n" and waits for
// Enter, so that the message above can be read: in the console when one is
// set, otherwise only when standard input and output are a terminal. A
// console set is closed last.
[[noreturn]] void end_program(int status);

}  // namespace base
