// The benchmark's phone book: realistic names and numbers, and the random
// orders in which each workload visits them. Everything is precomputed, so the
// timed loops do nothing but the engines' own work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct PhoneBook {
  // Entries in the order they are added (random).
  std::vector<std::string> names;
  std::vector<std::string> numbers;
  // The names in key order (code point order, which is UTF-8 byte order).
  std::vector<std::string> sorted;
  // Lookup visits these indices into `names`.
  std::vector<std::size_t> lookup_order;
  // Edit visits these 1-based positions with these new numbers; half keep the
  // old length, half grow.
  std::vector<std::int64_t> edit_positions;
  std::vector<std::string> edit_numbers;
  // Delete removes the records in this order: by name for SQLite, by the
  // position the name holds at that moment for us.
  std::vector<std::string> delete_names;
  std::vector<std::int64_t> delete_positions;
};

PhoneBook make_phone_book(std::size_t n, std::uint64_t seed);

}  // namespace bench
