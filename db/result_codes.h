// What the engine's operations return for their expected outcomes; anything
// else is a fatal error.
#pragma once

namespace db {

using ResultCode = int;
inline constexpr ResultCode RESULT_OK = 0;
inline constexpr ResultCode RESULT_FAILED = -1;
inline constexpr ResultCode RESULT_ALREADY_EXISTS = -2;

}  // namespace db
