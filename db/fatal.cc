// The engine's fatal path: no operation goes on after a fatal error.
#include "db/fatal.h"

#include <cstdlib>

#include "base/console.h"
#include "db/engine_state.h"
#include "db/file_layer.h"

namespace db {

void report_fatal(const std::string& message) {
  // What the operation cut short has changed so far must not reach the file.
  file::abandon_writes();
  fatal_handler(message);
  std::abort();  // every handler ends the program; none may return here
}

void default_fatal(const std::string& message) {
  std::string line = "Fatal Database Error: " + message + "\n";
  base::write_standard_output(line);
  base::end_program(1);
}

}  // namespace db
