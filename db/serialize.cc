// encode_value and decode_value.
#include "db/serialize.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "db/coding.h"
#include "db/primitives.h"

namespace db {
namespace {

void encode_integer(std::int64_t i, std::vector<std::uint8_t>& out) {
  if (i >= -SMALL_INT_OFFSET && i <= 239) {
    out.push_back(static_cast<std::uint8_t>(i + SMALL_INT_OFFSET));
  } else if (i >= MIN_INT16 && i <= MAX_INT16) {
    out.push_back(TAG_INT16);
    append_le(out, static_cast<std::uint64_t>(i - MIN_INT16), 2);
  } else if (i >= MIN_INT24 && i <= MAX_INT24) {
    out.push_back(TAG_INT24);
    append_le(out, static_cast<std::uint64_t>(i - MIN_INT24), 3);
  } else {
    out.push_back(TAG_INT32);
    append_u32(out, static_cast<std::uint32_t>(i - MIN_INT32));
  }
}

void encode_float(double x, std::vector<std::uint8_t>& out) {
  // A finite magnitude beyond single precision cannot survive the narrowing.
  const bool fits_single = !std::isfinite(x) || std::fabs(x) <= FLT_MAX;
  if (fits_single) {
    const float f = static_cast<float>(x);
    if (std::isnan(x) || static_cast<double>(f) == x) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      out.push_back(TAG_FLOAT32);
      append_u32(out, bits);
      return;
    }
  }
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  out.push_back(TAG_FLOAT64);
  append_le(out, bits, 8);
}

// Elements a sequence makes room for before it has decoded any.
constexpr std::int64_t kMaxSequenceReserve = 4096;

// Reads k bytes little-endian; a missing byte counts as FF.
std::uint64_t read_le(int k) {
  std::uint64_t v = 0;
  for (int i = 0; i < k; ++i) {
    const int b = read_u8();
    v |= static_cast<std::uint64_t>(b < 0 ? 0xFF : b) << (8 * i);
  }
  return v;
}

// Every element takes at least one byte, so a count beyond the bytes left can
// only come from a damaged file; honouring it would exhaust memory.
void check_sequence_count(std::int64_t n) {
  const std::int64_t left = file_length() - current_position();
  if (n < 0 || n > left) {
    report_fatal("damaged value: sequence count " + std::to_string(n) +
                 " exceeds the bytes left in the file");
  }
}

}  // namespace

void encode_value_into(const Value& x, std::vector<std::uint8_t>& out) {
  if (x.is_integer()) {
    encode_integer(static_cast<std::int64_t>(x.number()), out);
  } else if (x.is_number()) {
    encode_float(x.number(), out);
  } else {
    const std::size_t n = x.elements().size();
    if (n <= 255) {
      out.push_back(TAG_SEQ8);
      out.push_back(static_cast<std::uint8_t>(n));
    } else {
      out.push_back(TAG_SEQ32);
      append_u32(out, static_cast<std::uint32_t>(n));
    }
    for (const Value& e : x.elements()) encode_value_into(e, out);
  }
}

std::vector<std::uint8_t> encode_value(const Value& x) {
  std::vector<std::uint8_t> out;
  encode_value_into(x, out);
  return out;
}

namespace {

bool is_sequence_tag(int tag) { return tag == TAG_SEQ8 || tag == TAG_SEQ32; }

// The number that a tag from 249 to 253 starts; its bytes follow.
Value decode_number(int tag) {
  switch (tag) {
    case TAG_INT16: {
      const int b0 = read_u8();
      const int b1 = read_u8();
      return Value(b0 + 256 * b1 + MIN_INT16);
    }
    case TAG_INT24: {
      const int b0 = read_u8();
      const int b1 = read_u8();
      const int b2 = read_u8();
      return Value(b0 + 256 * b1 + 65536 * b2 + MIN_INT24);
    }
    case TAG_INT32:
      return Value(static_cast<std::int64_t>(read_u32()) + MIN_INT32);
    case TAG_FLOAT32: {
      const auto bits = static_cast<std::uint32_t>(read_le(4));
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return Value(static_cast<double>(f));
    }
    default: {  // TAG_FLOAT64
      const std::uint64_t bits = read_le(8);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return Value(d);
    }
  }
}

// The element count that a sequence tag starts.
std::int64_t read_sequence_count(int tag) {
  // -1 from read_u8 at the end of the file must stay -1.
  const std::int64_t n = tag == TAG_SEQ8 ? static_cast<std::int64_t>(read_u8())
                                         : static_cast<std::int64_t>(read_u32());
  check_sequence_count(n);
  return n;
}

// A value of sequences within sequences deeper than this can only come from a
// damaged file: each level read is a call, and so is each level freed, so
// reading on would exhaust the program's stack.
constexpr int kMaxNesting = 1000;

// One value whose sequences lie inside depth others.
Value decode_nested(int tag, int depth) {
  if (tag == 0) {
    const int b = read_u8();
    if (b <= 248) return Value(b - SMALL_INT_OFFSET);
    tag = b;
  }
  if (!is_sequence_tag(tag)) return decode_number(tag);
  if (depth == kMaxNesting) {
    report_fatal("damaged value: sequences nested more than " + std::to_string(kMaxNesting) +
                 " deep");
  }
  const std::int64_t n = read_sequence_count(tag);
  // Room grows with the elements actually decoded, so that nested damaged
  // counts cannot claim memory for bytes they never read.
  Value::Sequence elements;
  elements.reserve(static_cast<std::size_t>(std::min<std::int64_t>(n, kMaxSequenceReserve)));
  for (std::int64_t i = 0; i < n; ++i) {
    const int b = read_u8();
    if (b <= 248) {
      elements.emplace_back(b - SMALL_INT_OFFSET);
    } else {
      elements.push_back(decode_nested(b, depth + 1));
    }
  }
  return Value(std::move(elements));
}

}  // namespace

Value decode_value(int tag) { return decode_nested(tag, 0); }

int compare_with_stored(const Value& x, int tag) {
  if (tag == 0) {
    const int b = read_u8();
    if (b <= 248) return compare(x, Value(b - SMALL_INT_OFFSET));
    tag = b;
  }
  if (!is_sequence_tag(tag)) return compare(x, decode_number(tag));
  const std::int64_t n = read_sequence_count(tag);
  if (x.is_number()) return -1;  // numbers come before sequences
  const Value::Sequence& elements = x.elements();
  for (std::int64_t i = 0; i < n; ++i) {
    if (static_cast<std::size_t>(i) == elements.size()) return -1;  // x is a proper prefix
    const int b = read_u8();
    int c;
    if (b > 248) {
      c = compare_with_stored(elements[i], b);
    } else if (elements[i].is_number()) {
      // The common case, a character against a character, without a Value.
      c = compare_numbers(elements[i].number(), b - SMALL_INT_OFFSET);
    } else {
      c = 1;  // a sequence comes after a number
    }
    if (c != 0) return c;
  }
  return elements.size() > static_cast<std::size_t>(n) ? 1 : 0;
}

}  // namespace db
