// A walker over a whole database file that checks the format's invariants:
// the free list sorted and not overlapping itself or any block in use, every
// block's size_prefix sane, directory, index and pointer counts within their
// blocks, record counts adding up. Test code only.
#pragma once

#include <string>
#include <vector>

namespace db::testing {

// The problems found in the file at path; empty when it is intact.
std::vector<std::string> check_database_file(const std::string& path);

}  // namespace db::testing
