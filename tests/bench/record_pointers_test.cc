// The chunked record_pointers against a plain vector: the same positions and
// entries after long runs of random insertions, erasures and stores.
#include "db/record_pointers.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr int kInserts = 20000;  // several chunks' worth, so chunks split
constexpr int kErases = 17000;   // and then shrink and merge
constexpr int kStoreEvery = 7;

// Positions count from 1, vector indices from 0. The sizes are asserted first so that the loop
// stays inside both lists.
void expect_same(const db::RecordPointers& chunked, const std::vector<std::uint32_t>& plain) {
  ASSERT_EQ(chunked.size(), plain.size());
  for (std::size_t p = 1; p <= plain.size(); ++p) ASSERT_EQ(chunked.at(p), plain[p - 1]) << p;
}

TEST(RecordPointersTest, AgreesWithAPlainListUnderRandomEdits) {
  // A fixed seed repeats the same edits on every run.
  std::mt19937 rng(1);
  db::RecordPointers chunked;
  std::vector<std::uint32_t> plain;
  // A round adds 20000 entries and removes 17000, so the lists end it with 3000, 6000 and 9000
  // entries.
  for (int round = 0; round < kRounds; ++round) {
    for (std::uint32_t i = 0; i < kInserts; ++i) {
      // The range runs to one past the end, so appending is among the cases, and an empty list
      // gives position 1.
      const std::size_t p = rng() % (plain.size() + 1) + 1;
      chunked.insert(p, i);
      plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(p - 1), i);
    }
    for (std::uint32_t i = 0; i < kErases; ++i) {
      // At least 3000 entries remain after the last erasure, so the remainder is never taken by
      // zero.
      const std::size_t p = rng() % plain.size() + 1;
      chunked.erase(p);
      plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(p - 1));
      if (i % kStoreEvery == 0) {
        const std::size_t q = rng() % plain.size() + 1;
        chunked.set(q, i);
        plain[q - 1] = i;
      }
    }
    expect_same(chunked, plain);
  }
}

TEST(RecordPointersTest, AppendThenEditBothEndsThenEmpty) {
  db::RecordPointers chunked;
  // Five entries more than three full chunks hold, so at least four chunks are needed.
  const std::size_t n = 3 * db::RecordPointers::kMaxChunk + 5;
  for (std::uint32_t i = 0; i < n; ++i) chunked.append(i);
  chunked.insert(n + 1, 9);
  chunked.insert(1, 7);
  EXPECT_EQ(chunked.size(), n + 2);
  EXPECT_EQ(chunked.at(1), 7u);
  EXPECT_EQ(chunked.at(2), 0u);
  EXPECT_EQ(chunked.at(n + 2), 9u);
  while (!chunked.empty()) chunked.erase(chunked.size());
  // A list emptied by erasing must still take a first entry.
  chunked.insert(1, 3);
  EXPECT_EQ(chunked.at(1), 3u);
  chunked.clear();
  EXPECT_TRUE(chunked.empty());
}

}  // namespace
