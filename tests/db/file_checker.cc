// Walks a whole database file in memory and lists every broken invariant:
// block sizes, counts within their blocks, the free list's order, blocks that
// overlap or leave bytes unaccounted for, record counts and key order.
#include "tests/db/file_checker.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>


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

// What a block is, kept cheap: the text is only made for a problem.
struct Where {
  const char* kind;
  std::int64_t table = 0;   // 1-based, 0 for blocks of no table
  std::int64_t number = 0;  // index entry or record position, 0 for none
};

std::string describe(const Where& w) {
  std::string out;
  if (w.table) out = "table " + std::to_string(w.table) + " ";
  out += w.kind;
  if (w.number) out += " " + std::to_string(w.number);
  return out;
}

struct Span {
  std::int64_t begin;
  std::int64_t end;
  Where where;
};

class Checker {
 public:
  explicit Checker(std::vector<std::uint8_t> bytes) : b_(std::move(bytes)) {}

  std::vector<std::string> run() {
    if (length() < kHeaderSize) {
      problem("file of " + std::to_string(length()) + " bytes is shorter than the header");
      return problems_;
    }
    if (b_[0] != 77) problem("signature is " + std::to_string(b_[0]));
    spans_.push_back({0, kHeaderSize, {"header"}});
    check_directory(u32(3));
    check_free_list(u32(11), u32(7));
    check_tiling();
    return problems_;
  }

 private:
  std::int64_t length() const { return static_cast<std::int64_t>(b_.size()); }
  void problem(std::string p) { problems_.push_back(std::move(p)); }

  // 0xFFFFFFFF past the end, as the engine reads it. The checker reads the
  // file's numbers its own way rather than through the engine's db/coding.h:
  // it judges what the engine wrote, so it must not share the engine's reading
  // of the format, or a fault there would pass unseen.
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
  std::optional<std::int64_t> block(std::int64_t a, std::int64_t min_data, const Where& where) {
    const auto what = [&] { return describe(where); };
    if (a < kPrefix || a > length()) {
      problem(what() + ": address " + std::to_string(a) + " outside the file");
      return std::nullopt;
    }
    const std::int64_t size = u32(a - kPrefix);
    if (size < kPrefix + min_data) {
      problem(what() + " at " + std::to_string(a) + ": size_prefix " + std::to_string(size) +
              " below " + std::to_string(kPrefix + min_data));
      return std::nullopt;
    }
    if (a - kPrefix + size > length()) {
      problem(what() + " at " + std::to_string(a) + ": size_prefix " + std::to_string(size) +
              " reaches past the end of the file");
      return std::nullopt;
    }
    spans_.push_back({a - kPrefix, a - kPrefix + size, where});
    return size;
  }

  // The start of a serialised value: a number with its value, or a sequence
  // with its element count; next is the first byte after the head.
  struct Head {
    bool number;
    double value;
    std::int64_t count;
    std::int64_t next;
  };

  // nullopt when the head runs past limit.
  std::optional<Head> head(std::int64_t pos, std::int64_t limit) const {
    if (pos >= limit) return std::nullopt;
    const int tag = b_[pos++];
    const auto le = [&](int n) -> std::optional<std::uint64_t> {
      if (pos + n > limit) return std::nullopt;
      std::uint64_t v = 0;
      for (int k = 0; k < n; ++k) v |= static_cast<std::uint64_t>(b_[pos + k]) << (8 * k);
      pos += n;
      return v;
    };
    const auto number = [&](std::optional<std::uint64_t> v, std::int64_t bias) -> std::optional<Head> {
      if (!v) return std::nullopt;
      return Head{true, static_cast<double>(static_cast<std::int64_t>(*v) + bias), 0, pos};
    };
    switch (tag) {
      case 249: return number(le(2), -32768);
      case 250: return number(le(3), -8388608);
      case 251: return number(le(4), -std::int64_t{2147483648});
      case 252: {
        const auto v = le(4);
        if (!v) return std::nullopt;
        const auto bits = static_cast<std::uint32_t>(*v);
        float f;
        std::memcpy(&f, &bits, 4);
        return Head{true, f, 0, pos};
      }
      case 253: {
        const auto v = le(8);
        if (!v) return std::nullopt;
        double d;
        std::memcpy(&d, &*v, 8);
        return Head{true, d, 0, pos};
      }
      case 254:
      case 255: {
        const auto n = le(tag == 254 ? 1 : 4);
        if (!n) return std::nullopt;
        return Head{false, 0, static_cast<std::int64_t>(*n), pos};
      }
      default:
        return Head{true, static_cast<double>(tag - 9), 0, pos};
    }
  }

  // The end of the serialised value at pos, or nullopt when it runs past limit.
  std::optional<std::int64_t> value_end(std::int64_t pos, std::int64_t limit, int depth = 0) const {
    const std::optional<Head> h = depth > kMaxNesting ? std::nullopt : head(pos, limit);
    if (!h) return std::nullopt;
    pos = h->next;
    if (h->number) return pos;
    if (pos + h->count > limit) return std::nullopt;  // every element takes a byte at least
    for (std::int64_t k = 0; k < h->count; ++k) {
      const std::optional<std::int64_t> end = value_end(pos, limit, depth + 1);
      if (!end) return std::nullopt;
      pos = *end;
    }
    return pos;
  }

  // The key order over two serialised values that value_end accepted: numbers
  // before sequences, numbers by value, sequences element by element. Moves a
  // and b past the values when they are equal.
  int compare_at(std::int64_t& a, std::int64_t& b) const {
    const Head ha = *head(a, length());
    const Head hb = *head(b, length());
    a = ha.next;
    b = hb.next;
    if (ha.number != hb.number) return ha.number ? -1 : 1;
    if (ha.number) return ha.value < hb.value ? -1 : ha.value > hb.value ? 1 : 0;
    for (std::int64_t k = 0; k < std::min(ha.count, hb.count); ++k) {
      if (const int c = compare_at(a, b)) return c;
    }
    return ha.count < hb.count ? -1 : ha.count > hb.count ? 1 : 0;
  }

  void check_directory(std::int64_t d) {
    const std::optional<std::int64_t> size = block(d, 4, {"table directory"});
    if (!size) return;
    std::int64_t count = u32(d);
    const std::int64_t room = (*size - kPrefix - 4) / 16;
    if (count > room) {
      problem("table_count " + std::to_string(count) + " exceeds the directory's room of " +
              std::to_string(room));
      count = room;
    }
    std::set<std::vector<std::uint8_t>> names;
    for (std::int64_t k = 1; k <= count; ++k) check_table(d + 4 + 16 * (k - 1), k, names);
  }

  void check_table(std::int64_t e, std::int64_t k, std::set<std::vector<std::uint8_t>>& names) {
    const std::string table = "table " + std::to_string(k);
    const std::int64_t name = u32(e);
    if (const auto size = block(name, 1, {"name", k})) {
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
    const auto index_size = block(index, 8, {"index", k});
    if (!index_size) return;
    if (index_count < 1) problem(table + ": index_count 0");
    // Room for one more entry between operations.
    if (index_count * 8 > *index_size - 12) {
      problem(table + ": index_count " + std::to_string(index_count) + " leaves no spare entry in " +
              std::to_string(*index_size) + " bytes");
      index_count = std::max<std::int64_t>(0, (*index_size - kPrefix) / 8);
    }
    std::int64_t total = 0;
    std::optional<std::int64_t> last_key;  // where the previous key starts
    for (std::int64_t j = 0; j < index_count; ++j) {
      const auto entry = [&] { return table + " index entry " + std::to_string(j + 1); };
      std::int64_t count = u32(index + 8 * j);
      const std::int64_t pointers = u32(index + 8 * j + 4);
      if (count == 0 && index_count > 1) problem(entry() + ": pointer_count 0 beside other entries");
      const auto size = block(pointers, 4, {"pointer block", k, j + 1});
      if (!size) continue;
      // Room for one more pointer between operations.
      if (count * 4 > *size - 8) {
        problem(entry() + ": pointer_count " + std::to_string(count) + " leaves no spare slot in " +
                std::to_string(*size) + " bytes");
        count = (*size - kPrefix) / 4;
      }
      total += count;
      for (std::int64_t q = 0; q < count; ++q) {
        check_record(u32(pointers + 4 * q), k, total - count + q + 1, last_key);
      }
    }
    if (total != record_total) {
      problem(table + ": pointer_counts add up to " + std::to_string(total) + ", record_total is " +
              std::to_string(record_total));
    }
  }

  void check_record(std::int64_t r, std::int64_t table, std::int64_t position,
                    std::optional<std::int64_t>& last_key) {
    const Where where{"record", table, position};
    const auto what = [&] { return describe(where); };
    const auto size = block(r, 5, where);
    if (!size) return;
    if (!value_end(r + 4, r - kPrefix + *size)) {
      problem(what() + ": key runs past its block");
    } else {
      std::int64_t before = last_key.value_or(0), key = r + 4;
      if (last_key && compare_at(before, key) >= 0) problem(what() + ": key not above the one before");
      last_key = r + 4;
    }
    const std::int64_t data = u32(r);
    if (const auto data_size = block(data, 1, {"data of record", table, position})) {
      if (!value_end(data, data - kPrefix + *data_size)) {
        problem(what() + ": data run past their block");
      }
    }
  }

  void check_free_list(std::int64_t list, std::int64_t count) {
    const auto size = block(list, 0, {"free list"});
    if (!size) return;
    const std::int64_t room = (*size - kPrefix) / 8;
    if (count > room) {
      problem("free_count " + std::to_string(count) + " exceeds the list's room of " +
              std::to_string(room));
      count = room;
    }
    std::int64_t previous = -1;
    for (std::int64_t k = 1; k <= count; ++k) {
      const std::int64_t a = u32(list + 8 * (k - 1));
      const std::int64_t s = u32(list + 8 * (k - 1) + 4);
      const auto what = [&] {
        return "free entry " + std::to_string(k) + " {" + std::to_string(a) + ", " +
               std::to_string(s) + "}";
      };
      if (a <= previous) problem(what() + ": not above the entry before");
      previous = a;
      if (s < kPrefix || a < kPrefix || a - kPrefix + s > length()) {
        problem(what() + ": outside the file");
        continue;
      }
      spans_.push_back({a - kPrefix, a - kPrefix + s, {"free entry", 0, k}});
    }
  }

  // Header, blocks in use and free blocks cover the file without overlap.
  void check_tiling() {
    std::sort(spans_.begin(), spans_.end(),
              [](const Span& x, const Span& y) { return x.begin < y.begin; });
    std::int64_t end = 0;
    const Span* last = nullptr;
    for (const Span& s : spans_) {
      if (s.begin < end) {
        problem(describe(s.where) + " at " + std::to_string(s.begin + kPrefix) + " overlaps " +
                describe(last->where) + " at " + std::to_string(last->begin + kPrefix));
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

// In one read: the checker runs after every step of long randomized tests.
std::vector<std::uint8_t> whole_file(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::uint8_t buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

std::vector<std::string> check_database_file(const std::string& path) {
  return Checker(whole_file(path)).run();
}

}  // namespace db::testing
