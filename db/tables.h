// Tables: finding, selecting, creating and deleting them in the directory.
#pragma once

#include <cstdint>

#include "db/primitives.h"
#include "db/value.h"

namespace db {

// The address of the TableEntry named name, or -1.
std::int64_t lookup_table(const Value& name);
ResultCode use_table(const Value& name);
ResultCode add_table(const Value& name);
void remove_table(const Value& name);

}  // namespace db
