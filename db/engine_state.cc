// The engine's state, one instance for the program, and setting it at start.
#include "db/engine_state.h"

#include "db/file_layer.h"

namespace db {

int current_file = file::kNoFile;
std::int64_t current_table_entry = -1;
RecordPointers record_pointers;
FatalHandler fatal_handler = default_fatal;

void init_engine_state() {
  current_file = file::kNoFile;
  current_table_entry = -1;
  record_pointers.clear();
  fatal_handler = default_fatal;
}

}  // namespace db
