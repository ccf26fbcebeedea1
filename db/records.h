// Records of the current table: key search, reading, insertion, deletion and
// data replacement.
#pragma once

#include <cstdint>

#include "db/result_codes.h"
#include "db/value.h"

namespace db {

inline constexpr std::uint32_t MAX_DATA_SLACK = 8;

using RecordPosition = std::int64_t;
using KeySearchResult = std::int64_t;

// The key stored in the RecordBlock at record_block.
Value load_key_at(std::uint32_t record_block);
KeySearchResult search_key(const Value& key);
std::int64_t record_count();
Value fetch_record_key(RecordPosition n);
Value fetch_record_data(RecordPosition n);

ResultCode insert_record(const Value& key, const Value& data);
ResultCode erase_record(RecordPosition n);
ResultCode update_record_data(RecordPosition n, const Value& data);

}  // namespace db
