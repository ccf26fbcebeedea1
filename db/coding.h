// The file's numbers in memory buffers: unsigned and little-endian (least
// significant byte first), whatever the byte order of the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace db {

inline constexpr std::size_t kU32Bytes = 4;

inline std::uint32_t decode_u32(const std::uint8_t* in) {
  return in[0] | in[1] << 8 | in[2] << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

inline void encode_u32(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
  out[2] = static_cast<std::uint8_t>(v >> 16);
  out[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::uint64_t decode_u64(const std::uint8_t* in) {
  return static_cast<std::uint64_t>(decode_u32(in + 4)) << 32 | decode_u32(in);
}

inline void encode_u64(std::uint8_t* out, std::uint64_t v) {
  encode_u32(out, static_cast<std::uint32_t>(v));
  encode_u32(out + 4, static_cast<std::uint32_t>(v >> 32));
}

// Appends the low `width` bytes of v, least significant first.
inline void append_le(std::vector<std::uint8_t>& out, std::uint64_t v, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void append_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  append_le(out, v, kU32Bytes);
}

}  // namespace db
