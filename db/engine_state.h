// The engine's state, one instance for the program: the current database
// file, the selected table, its record addresses and the fatal handler.
#pragma once

#include <cstdint>

#include "db/fatal.h"
#include "db/record_pointers.h"

namespace db {

extern int current_file;                  // -1: no current database
extern std::int64_t current_table_entry;  // -1: no table selected
extern RecordPointers record_pointers;    // empty whenever no table is selected
extern FatalHandler fatal_handler;

// No database, no table, the default fatal handler.
void init_engine_state();

}  // namespace db
