// Creating and opening database files.
#pragma once

#include <string>

#include "db/result_codes.h"

namespace db {

using LockMethod = int;
inline constexpr LockMethod LOCKING_NONE = 0;

ResultCode create_database(std::string path, LockMethod lock_method);
ResultCode open_database(std::string path, LockMethod lock_method);

// Puts back the file at path as it was before an operation that a killed
// process left half written (open_database and create_database do this too).
// RESULT_FAILED when the journal beside it cannot be read or removed.
ResultCode recover_database(std::string path);

}  // namespace db
