// Guards against numbers of a damaged file: a count or size that could not fit
// in the file ends the program instead of driving a huge allocation or loop.
#pragma once

#include <cstdint>
#include <string>

#include "db/primitives.h"

namespace db {

// Ends the program when `end`, the first byte past a structure as a damaged
// number describes it, lies beyond the end of the file.
inline void require_inside_file(std::int64_t end, const char* what) {
  if (end > file_length()) report_fatal(std::string("damaged file: ") + what + " too large for the file");
}

}  // namespace db
