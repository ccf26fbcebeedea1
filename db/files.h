// Creating and opening database files.
#pragma once

#include <string>

#include "db/primitives.h"

namespace db {

using LockMethod = int;
inline constexpr LockMethod LOCKING_NONE = 0;

ResultCode create_database(std::string path, LockMethod lock_method);
ResultCode open_database(std::string path, LockMethod lock_method);

}  // namespace db
