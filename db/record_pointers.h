// record_pointers: the addresses of the current table's RecordBlocks in key
// order. Positions are 1-based, as RecordPositions are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace db {

class RecordPointers {
 public:
  std::size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  std::uint32_t at(std::size_t position) const { return v_[position - 1]; }
  void set(std::size_t position, std::uint32_t address) { v_[position - 1] = address; }
  // Entry `position` becomes address; the entries from there on move up one.
  void insert(std::size_t position, std::uint32_t address) {
    v_.insert(v_.begin() + static_cast<std::ptrdiff_t>(position - 1), address);
  }
  // Removes entry `position`; the entries after it move down one.
  void erase(std::size_t position) { v_.erase(v_.begin() + static_cast<std::ptrdiff_t>(position - 1)); }
  void clear() { v_.clear(); v_.shrink_to_fit(); }
  void append(std::uint32_t address) { v_.push_back(address); }
  void reserve(std::size_t n) { v_.reserve(n); }

 private:
  std::vector<std::uint32_t> v_;
};

}  // namespace db
