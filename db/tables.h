// Tables: finding, selecting, creating and deleting them in the directory.
#pragma once

#include <cstdint>

#include "db/result_codes.h"
#include "db/value.h"

namespace db {

// record_total, index_count and index_pointer of a TableEntry.
struct TableCounts {
  std::int64_t record_total, index_count, index_pointer;
};

// The counts of the TableEntry at table_entry, as the file holds them.
TableCounts read_table_counts(std::int64_t table_entry);

// The address of the TableEntry named name, or -1.
std::int64_t lookup_table(const Value& name);
ResultCode use_table(const Value& name);
ResultCode add_table(const Value& name);
void remove_table(const Value& name);

}  // namespace db
