// record_pointers: the addresses of the current table's RecordBlocks in key
// order, by RecordPosition.
#pragma once

#include <cstdint>

#include "db/chunked_list.h"

namespace db {

using RecordPointers = ChunkedList<std::uint32_t>;

}  // namespace db
