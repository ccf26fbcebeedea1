// Walks a whole database file in memory and lists every broken invariant:
// block sizes, counts within their blocks, the free list's order, blocks that
// overlap or leave bytes unaccounted for, record counts and key order.
#include "tests/db/file_checker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>

#include "db/value.h"
#include "tests/db/test_support.h"

namespace db::testing {
namespace {

// Loads a whole database file into memory and follows its addresses from the header to the table
// directory, the index, pointer and record blocks and the free list, gathering problems as text
// instead of stopping at the first. The block check does two jobs: it vets an address and size,
// and it records the bytes covered. Those spans, with the header's and the free entries', are what
// the final tiling pass sorts and sweeps, so that pass has to run after the walks. A count too
// large for its block is reported and then cut to what fits, which keeps the walk inside the
// block.
constexpr std::int64_t kHeaderSize = 15;
constexpr std::int64_t kPrefix = 4;
// Bounds the recursion in value_end, so that sequences nested without end in a damaged file cannot
// exhaust the stack. A value nested deeper is treated like one that runs past its limit.
constexpr int kMaxNesting = 1000;

// A half-open range of file offsets, size prefix included: a block at address 19 with size_prefix
// 72 covers 15 up to, but not including, 87.
struct Span {
  std::int64_t begin;
  std::int64_t end;
  std::string what;
};

class Checker {
 public:
  explicit Checker(std::vector<std::uint8_t> bytes) : b_(std::move(bytes)) {}

  std::vector<std::string> run() {
    // Returning here keeps b_[0] from being read in an empty vector. A wrong signature, by
    // contrast, does not end the walk.
    if (length() < kHeaderSize) {
      problem("file of " + std::to_string(length()) + " bytes is shorter than the header");
      return problems_;
    }
    if (b_[0] != 77) problem("signature is " + std::to_string(b_[0]));
    spans_.push_back({0, kHeaderSize, "header"});
    check_directory(u32(3));
    check_free_list(u32(11), u32(7));
    check_tiling();
    return problems_;
  }

 private:
  std::int64_t length() const { return static_cast<std::int64_t>(b_.size()); }
  void problem(std::string p) { problems_.push_back(std::move(p)); }

  // 0xFFFFFFFF past the end, as the engine reads it.
  std::uint32_t u32(std::int64_t at) const {
    if (at < 0 || at + 4 > length()) return 0xFFFFFFFF;
    std::uint32_t v;
    // Copied rather than cast, because addresses in the file need not be multiples of 4. Callers
    // widen the result to 64 bits, so products such as count * 8 do not wrap.
    std::memcpy(&v, b_.data() + at, 4);
    return v;  // the file is little-endian, as is every machine this runs on
  }

  // A block in use at address a: its size_prefix, when it holds at least
  // min_data bytes and lies inside the file; the block is recorded for the
  // overlap test.
  std::optional<std::int64_t> block(std::int64_t a, std::int64_t min_data, const std::string& what) {
    // An address points just past the 4-byte size_prefix, so 4 is the lowest possible. The file
    // length itself is let through, since a block of size 4 without data may end the file.
    if (a < kPrefix || a > length()) {
      problem(what + ": address " + std::to_string(a) + " outside the file");
      return std::nullopt;
    }
    const std::int64_t size = u32(a - kPrefix);
    // size_prefix counts its own 4 bytes. A record asks for 5 bytes of data, a 4-byte address and
    // a key of at least one byte, so its prefix must be 9 or more.
    if (size < kPrefix + min_data) {
      problem(what + " at " + std::to_string(a) + ": size_prefix " + std::to_string(size) +
              " below " + std::to_string(kPrefix + min_data));
      return std::nullopt;
    }
    if (a - kPrefix + size > length()) {
      problem(what + " at " + std::to_string(a) + ": size_prefix " + std::to_string(size) +
              " reaches past the end of the file");
      return std::nullopt;
    }
    // A refused block never gets here and leaves no span, so its bytes can turn up a second time
    // as belonging to no block.
    spans_.push_back({a - kPrefix, a - kPrefix + size, what + " at " + std::to_string(a)});
    return size;
  }

  // The end of the serialised value at pos, or nullopt when it runs past
  // limit; the value itself into out when asked for.
  std::optional<std::int64_t> value_end(std::int64_t pos, std::int64_t limit, Value* out,
                                        int depth = 0) const {
    if (depth > kMaxNesting || pos >= limit) return std::nullopt;
    const int tag = b_[pos++];
    // Reads n bytes, lowest first, and moves pos past them. It checks no bound itself, so fits(n)
    // has to be asked first.
    const auto le = [&](int n) {
      std::uint64_t v = 0;
      for (int k = 0; k < n; ++k) v |= static_cast<std::uint64_t>(b_[pos + k]) << (8 * k);
      pos += n;
      return v;
    };
    const auto fits = [&](std::int64_t n) { return pos + n <= limit; };
    // Small integers live in the tag itself: tag 0 is -9, tag 9 is 0 and tag 248 is 239.
    if (tag <= 248) {
      if (out) *out = Value(tag - 9);
      return pos;
    }
    std::int64_t count = 0;
    switch (tag) {
      case 249:
        if (!fits(2)) return std::nullopt;
        // Wider integers are stored with an offset that makes them non-negative: a stored 32768
        // gives 0 and a stored 0 gives -32768.
        if (out) *out = Value(static_cast<std::int64_t>(le(2)) - 32768);
        return pos;
      case 250:
        if (!fits(3)) return std::nullopt;
        if (out) *out = Value(static_cast<std::int64_t>(le(3)) - 8388608);
        return pos;
      case 251:
        if (!fits(4)) return std::nullopt;
        if (out) *out = Value(static_cast<std::int64_t>(le(4)) - std::int64_t{2147483648});
        return pos;
      case 252: {
        if (!fits(4)) return std::nullopt;
        const auto bits = static_cast<std::uint32_t>(le(4));
        float f;
        std::memcpy(&f, &bits, 4);
        if (out) *out = Value(static_cast<double>(f));
        return pos;
      }
      case 253: {
        if (!fits(8)) return std::nullopt;
        const std::uint64_t bits = le(8);
        double d;
        std::memcpy(&d, &bits, 8);
        if (out) *out = Value(d);
        return pos;
      }
      case 254:
        if (!fits(1)) return std::nullopt;
        count = static_cast<std::int64_t>(le(1));
        break;
      default:
        if (!fits(4)) return std::nullopt;
        count = static_cast<std::int64_t>(le(4));
        break;
    }
    // This also bounds the reserve below: a damaged count of 4294967295 is turned away before
    // memory is asked for.
    if (!fits(count)) return std::nullopt;  // every element takes a byte at least
    Value::Sequence elements;
    if (out) elements.reserve(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) {
      Value element;
      // Elements are walked even when no value is wanted, because their lengths are known only
      // from their tags.
      const std::optional<std::int64_t> end = value_end(pos, limit, out ? &element : nullptr, depth + 1);
      if (!end) return std::nullopt;
      pos = *end;
      if (out) elements.push_back(std::move(element));
    }
    if (out) *out = Value(std::move(elements));
    return pos;
  }

  void check_directory(std::int64_t d) {
    const std::optional<std::int64_t> size = block(d, 4, "table directory");
    if (!size) return;
    std::int64_t count = u32(d);
    // Besides the prefix, 4 bytes go to table_count: a block of 72 bytes has room for (72 - 8) /
    // 16 = 4 entries.
    const std::int64_t room = (*size - kPrefix - 4) / 16;
    if (count > room) {
      problem("table_count " + std::to_string(count) + " exceeds the directory's room of " +
              std::to_string(room));
      count = room;
    }
    // Shared by the check_table calls, so each name, as raw bytes up to its 0, is compared with
    // those of the tables before it.
    std::set<std::vector<std::uint8_t>> names;
    for (std::int64_t k = 1; k <= count; ++k) check_table(d + 4 + 16 * (k - 1), k, names);
  }

  void check_table(std::int64_t e, std::int64_t k, std::set<std::vector<std::uint8_t>>& names) {
    const std::string table = "table " + std::to_string(k);
    const std::int64_t name = u32(e);
    if (const auto size = block(name, 1, table + " name")) {
      const auto first = b_.begin() + name;
      const auto zero = std::find(first, first + (*size - kPrefix), 0);
      if (zero == first + (*size - kPrefix)) {
        problem(table + ": name has no 0 byte in its block");
      } else if (!names.insert(std::vector<std::uint8_t>(first, zero)).second) {
        problem(table + ": name used by an earlier table");
      }
    }
    const std::int64_t record_total = u32(e + 4);
    std::int64_t index_count = u32(e + 8);
    const std::int64_t index = u32(e + 12);
    const auto index_size = block(index, 8, table + " index");
    if (!index_size) return;
    if (index_count < 1) problem(table + ": index_count 0");
    // Room for one more entry between operations.
    if (index_count * 8 > *index_size - 12) {
      problem(table + ": index_count " + std::to_string(index_count) + " leaves no spare entry in " +
              std::to_string(*index_size) + " bytes");
      index_count = std::max<std::int64_t>(0, (*index_size - kPrefix) / 8);
    }
    std::int64_t total = 0;
    // Kept across index entries, so the first key of a pointer block is also compared with the
    // last key of the block before.
    std::optional<Value> last_key;
    for (std::int64_t j = 0; j < index_count; ++j) {
      const std::string entry = table + " index entry " + std::to_string(j + 1);
      std::int64_t count = u32(index + 8 * j);
      const std::int64_t pointers = u32(index + 8 * j + 4);
      // A count of 0 is accepted when the entry stands alone, as in a table without records.
      if (count == 0 && index_count > 1) problem(entry + ": pointer_count 0 beside other entries");
      const auto size = block(pointers, 4, entry + " pointer block");
      if (!size) continue;
      // Room for one more pointer between operations.
      if (count * 4 > *size - 8) {
        problem(entry + ": pointer_count " + std::to_string(count) + " leaves no spare slot in " +
                std::to_string(*size) + " bytes");
        count = (*size - kPrefix) / 4;
      }
      total += count;
      for (std::int64_t q = 0; q < count; ++q) {
        // total already includes this entry's count. After an entry of 3 pointers, the first
        // record of an entry of 2 is numbered 5 - 2 + 0 + 1 = 4.
        check_record(u32(pointers + 4 * q), table + " record " + std::to_string(total - count + q + 1),
                     last_key);
      }
    }
    if (total != record_total) {
      problem(table + ": pointer_counts add up to " + std::to_string(total) + ", record_total is " +
              std::to_string(record_total));
    }
  }

  void check_record(std::int64_t r, const std::string& what, std::optional<Value>& last_key) {
    const auto size = block(r, 5, what);
    if (!size) return;
    Value key;
    // A record starts with the 4-byte address of its data and the key follows. Bytes left over
    // after the key are accepted.
    if (!value_end(r + 4, r - kPrefix + *size, &key)) {
      problem(what + ": key runs past its block");
    } else {
      // The >= catches a repeated key too. last_key moves on even after a problem, so keys 1, 5,
      // 3, 4 give one report, at 3.
      if (last_key && compare(*last_key, key) >= 0) problem(what + ": key not above the one before");
      last_key = std::move(key);
    }
    const std::int64_t data = u32(r);
    if (const auto data_size = block(data, 1, what + " data")) {
      if (!value_end(data, data - kPrefix + *data_size, nullptr)) {
        problem(what + ": data run past their block");
      }
    }
  }

  void check_free_list(std::int64_t list, std::int64_t count) {
    const auto size = block(list, 0, "free list");
    if (!size) return;
    const std::int64_t room = (*size - kPrefix) / 8;
    if (count > room) {
      problem("free_count " + std::to_string(count) + " exceeds the list's room of " +
              std::to_string(room));
      count = room;
    }
    // Lies below any address, so the first entry passes the order test.
    std::int64_t previous = -1;
    for (std::int64_t k = 1; k <= count; ++k) {
      const std::int64_t a = u32(list + 8 * (k - 1));
      const std::int64_t s = u32(list + 8 * (k - 1) + 4);
      const std::string what = "free entry " + std::to_string(k) + " {" + std::to_string(a) + ", " +
                               std::to_string(s) + "}";
      if (a <= previous) problem(what + ": not above the entry before");
      previous = a;
      // The size comes from the list entry; the prefix in the block itself is not looked at. An
      // entry refused here has still counted for the order test.
      if (s < kPrefix || a < kPrefix || a - kPrefix + s > length()) {
        problem(what + ": outside the file");
        continue;
      }
      spans_.push_back({a - kPrefix, a - kPrefix + s, what});
    }
  }

  // Header, blocks in use and free blocks cover the file without overlap.
  void check_tiling() {
    // Sorted by start, the spans can be swept once while end holds the furthest byte reached. With
    // 0-15, 15-40, 30-35 and 50-60, the third overlaps the second, end stays at 40, and bytes 40
    // to 49 are reported as a gap.
    std::sort(spans_.begin(), spans_.end(),
              [](const Span& x, const Span& y) { return x.begin < y.begin; });
    std::int64_t end = 0;
    const Span* last = nullptr;
    for (const Span& s : spans_) {
      if (s.begin < end) {
        // last cannot be null here: no span starts below 0, and end rises above 0 only together
        // with last.
        problem(s.what + " overlaps " + last->what);
      } else if (s.begin > end) {
        problem("bytes " + std::to_string(end) + " to " + std::to_string(s.begin - 1) +
                " belong to no block");
      }
      if (s.end > end) {
        end = s.end;
        last = &s;
      }
    }
    if (end < length()) {
      problem("bytes " + std::to_string(end) + " to " + std::to_string(length() - 1) +
              " belong to no block");
    }
  }

  std::vector<std::uint8_t> b_;
  std::vector<Span> spans_;
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> check_database_file(const std::string& path) {
  return Checker(file_bytes(path)).run();
}

}  // namespace db::testing
