// The tagged byte form of a Value, as keys and data are stored in the file.
#pragma once

#include <cstdint>
#include <vector>

#include "db/value.h"

namespace db {

inline constexpr int SMALL_INT_OFFSET = 9;
inline constexpr std::int64_t MIN_INT16 = -32768;
inline constexpr std::int64_t MAX_INT16 = 32767;
inline constexpr std::int64_t MIN_INT24 = -8388608;
inline constexpr std::int64_t MAX_INT24 = 8388607;
inline constexpr std::int64_t MIN_INT32 = -2147483648LL;

inline constexpr int TAG_INT16 = 249;
inline constexpr int TAG_INT24 = 250;
inline constexpr int TAG_INT32 = 251;
inline constexpr int TAG_FLOAT32 = 252;
inline constexpr int TAG_FLOAT64 = 253;
inline constexpr int TAG_SEQ8 = 254;
inline constexpr int TAG_SEQ32 = 255;

std::vector<std::uint8_t> encode_value(const Value& x);
// Appends the encoding of x to out.
void encode_value_into(const Value& x, std::vector<std::uint8_t>& out);

// Reads one value from the current database file. tag is 0, or a first byte
// from 249 to 255 that the caller has read already.
Value decode_value(int tag);
// compare(x, decode_value(tag)), but without building the stored value: it
// reads only as far as the first difference, and the file position is left
// undefined.
int compare_with_stored(const Value& x, int tag);

}  // namespace db
