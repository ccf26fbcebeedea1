// The engine keeps the program's Values (base/value.h) as the keys and data of
// its records, and the key order is theirs; inside the engine they go by
// these names.
#pragma once

#include "base/value.h"

namespace db {

using base::compare;
using base::compare_numbers;
using base::describe;
using base::kMaxInteger;
using base::kMinInteger;
using base::kReplacementCharacter;
using base::Value;

}  // namespace db
