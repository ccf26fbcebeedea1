// The database engine's operations, for its callers.
#pragma once

#include "db/engine_state.h"
#include "db/fatal.h"
#include "db/files.h"
#include "db/primitives.h"
#include "db/records.h"
#include "db/result_codes.h"
#include "db/serialize.h"
#include "db/tables.h"
#include "db/value.h"
