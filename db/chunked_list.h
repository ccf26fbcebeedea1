// ChunkedList: a list of small values edited by position, kept in chunks of at
// most kMaxChunk entries, with a count of entries before each chunk's start
// kept only for the chunks up to the first stale one. An insertion or erasure
// moves entries inside one chunk, so its cost does not grow with the list;
// finding a position is a binary search over the chunk starts. Memory stays the
// values' own size plus a few bytes per chunk. Positions are 1-based.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace db {

template <typename T, std::size_t MaxChunk = 2048>
class ChunkedList {
 public:
  // A full chunk splits in two halves; an emptied chunk disappears.
  static constexpr std::size_t kMaxChunk = MaxChunk;
  // A chunk this small joins a neighbour when both fit in one, so that
  // deletions cannot leave many nearly empty chunks behind.
  static constexpr std::size_t kMinChunk = kMaxChunk / 4;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T at(std::size_t position) const {
    const Place p = locate(position);
    return chunks_[p.chunk][p.offset];
  }
  void set(std::size_t position, T value) {
    const Place p = locate(position);
    chunks_[p.chunk][p.offset] = value;
  }

  // Entry `position` becomes value; the entries from there on move up one.
  void insert(std::size_t position, T value) {
    if (chunks_.empty()) {
      chunks_.emplace_back();
      starts_.push_back(0);
      valid_ = 1;
    }
    // Past the end goes to the last chunk.
    Place p = position > size_ ? Place{chunks_.size() - 1, chunks_.back().size()}
                               : locate(position);
    std::vector<T>& chunk = chunks_[p.chunk];
    chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(p.offset), value);
    ++size_;
    invalidate_after(p.chunk);
    if (chunk.size() > kMaxChunk) split(p.chunk);
  }

  // Removes entry `position`; the entries after it move down one.
  void erase(std::size_t position) {
    const Place p = locate(position);
    std::vector<T>& chunk = chunks_[p.chunk];
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(p.offset));
    --size_;
    if (chunk.empty()) {
      drop(p.chunk);
    } else {
      invalidate_after(p.chunk);
      if (chunk.size() < kMinChunk) merge_with_next(p.chunk > 0 ? p.chunk - 1 : p.chunk);
    }
  }

  void clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    starts_.clear();
    starts_.shrink_to_fit();
    size_ = 0;
    valid_ = 0;
  }

  void append(T value) {
    if (chunks_.empty() || chunks_.back().size() >= kMaxChunk) {
      if (valid_ == chunks_.size()) {
        starts_.push_back(size_);
        ++valid_;
      } else {
        starts_.push_back(0);
      }
      chunks_.emplace_back();
      chunks_.back().reserve(kMaxChunk);
    }
    chunks_.back().push_back(value);
    ++size_;
  }

  void reserve(std::size_t n) { chunks_.reserve(n / kMaxChunk + 1); }

 private:
  struct Place {
    std::size_t chunk;
    std::size_t offset;  // from 0
  };

  // The chunk and offset of a 1-based position, which must exist.
  Place locate(std::size_t position) const {
    refresh();
    const std::size_t index = position - 1;
    // The last chunk whose start is at or before index.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), index);
    const std::size_t chunk = static_cast<std::size_t>(it - starts_.begin()) - 1;
    return {chunk, index - starts_[chunk]};
  }

  // Brings every chunk start up to date; edits only mark them stale, so a run
  // of edits in one chunk pays for this once.
  void refresh() const {
    for (; valid_ < chunks_.size(); ++valid_) {
      starts_[valid_] = valid_ == 0 ? 0 : starts_[valid_ - 1] + chunks_[valid_ - 1].size();
    }
  }

  void invalidate_after(std::size_t chunk) { valid_ = std::min(valid_, chunk + 1); }

  void drop(std::size_t chunk) {
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(chunk));
    valid_ = std::min(valid_, chunk);
  }

  void merge_with_next(std::size_t chunk) {
    if (chunk + 1 >= chunks_.size()) return;
    std::vector<T>& first = chunks_[chunk];
    const std::vector<T>& second = chunks_[chunk + 1];
    if (first.size() + second.size() > kMaxChunk) return;
    first.insert(first.end(), second.begin(), second.end());
    drop(chunk + 1);
    invalidate_after(chunk);
  }

  void split(std::size_t chunk) {
    std::vector<T>& full = chunks_[chunk];
    const std::size_t half = full.size() / 2;
    std::vector<T> upper(full.begin() + static_cast<std::ptrdiff_t>(half), full.end());
    full.resize(half);
    full.shrink_to_fit();
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(upper));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, 0);
    invalidate_after(chunk);
  }

  std::vector<std::vector<T>> chunks_;
  // starts_[i]: entries before chunk i; only the first valid_ are current.
  mutable std::vector<std::size_t> starts_;
  mutable std::size_t valid_ = 0;
  std::size_t size_ = 0;
};

}  // namespace db
