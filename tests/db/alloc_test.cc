// First-fit allocation and coalescing release, checked on the bytes of a real
// file built with a given free list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "db/alloc.h"
#include "db/files.h"
#include "db/primitives.h"
#include "tests/db/test_support.h"

namespace db::testing {
namespace {

// Blocks appended to the fixture therefore start at offset 1000, with their data at 1004.
constexpr std::int64_t kLength = 1000;  // the fixture file, padded with zeros
// Five entries of 8 bytes take 40 bytes. With its 4-byte prefix the list is itself a block of size
// 44, which is how it appears once it has been released.
constexpr std::uint32_t kList = 107;    // a new file's free list, room for 5

// A free block as the list stores it: the address is that of the data, 4 bytes past the block's
// start, while the size includes those 4 bytes. {200, 24} covers bytes 196 to 219.
struct Entry {
  std::uint32_t address;
  std::uint32_t size;
};
// A 32-bit value to be written at an absolute file offset.
struct Poke {
  std::int64_t at;
  std::uint32_t value;
};
using Pokes = std::vector<Poke>;

// Writes v at `at`, lengthening the image with zeros where it is too short.
void poke(Bytes& b, std::int64_t at, std::uint32_t v) {
  if (b.size() < static_cast<std::size_t>(at + 4)) b.resize(at + 4, 0);
  put32(b, static_cast<std::size_t>(at), v);
}

// An entry takes 8 bytes, the address and then the size, so the second entry of a list at 107 has
// its address at 115 and its size at 119.
Pokes entries_at(std::uint32_t list, const std::vector<Entry>& entries) {
  Pokes pokes;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    pokes.push_back({list + 8 * static_cast<std::int64_t>(k), entries[k].address});
    pokes.push_back({list + 8 * static_cast<std::int64_t>(k) + 4, entries[k].size});
  }
  return pokes;
}

// Pokes are applied in order, so where two hit the same offset the one from b wins.
Pokes operator+(Pokes a, const Pokes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Poke free_count(std::uint32_t n) { return {7, n}; }

// Every 32-bit word where the two images differ, for a readable failure.
std::string differences(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
  std::string out;
  if (got.size() != want.size()) {
    out += "length " + std::to_string(got.size()) + " instead of " + std::to_string(want.size()) + "\n";
  }
  // Only the common part is compared byte by byte; a difference in length has been reported above.
  const std::size_t n = std::min(got.size(), want.size());
  for (std::size_t at = 0; at < n; ++at) {
    if (got[at] != want[at]) {
      out += "byte " + std::to_string(at) + ": " + std::to_string(got[at]) + " instead of " +
             std::to_string(want[at]) + "\n";
    }
  }
  return out;
}

class FreeListTest : public EngineTest {
 protected:
  // A database file of kLength bytes whose free list holds `list`; the prefix
  // pokes give blocks in use their size_prefix.
  void build(const std::vector<Entry>& list, const Pokes& prefixes) {
    image_ = initial_layout();
    image_.resize(kLength, 0);
    poke(image_, 7, static_cast<std::uint32_t>(list.size()));
    for (const Poke& p : entries_at(kList, list) + prefixes) poke(image_, p.at, p.value);
    write_file(path("t.vmb"), image_);
    ASSERT_EQ(open_database(path("t.vmb"), LOCKING_NONE), RESULT_OK);
  }

  void expect_file(const Pokes& changes, std::int64_t length) {
    flush_writes();
    std::vector<std::uint8_t> want = image_;
    for (const Poke& p : changes) poke(want, p.at, p.value);
    want.resize(length, 0);
    EXPECT_EQ(differences(file_bytes(path("t.vmb")), want), "");
  }

  std::vector<std::uint8_t> image_;
};

// A free list, the size asked for, the address expected and every word of the file that should
// differ afterwards.
struct AllocCase {
  const char* what;
  std::vector<Entry> list;
  std::uint32_t n;
  std::uint32_t result;
  Pokes changes;
  std::int64_t length = kLength;
};

// A request for n bytes needs n + 4. With {200, 60} and n = 10, 14 bytes are cut off the end: 46
// stay in the list, the new block starts at 196 + 46 = 242 and its data at 246. A block is split
// only if at least 12 bytes remain, so size 25 is handed out whole and size 26 is split. An
// appended block gets only its prefix, which is why the file ends at 1004.
TEST_F(FreeListTest, AllocBlockTakesTheFirstFitWholeOrSplitsOffItsTail) {
  const AllocCase cases[] = {
      {"empty list appends", {}, 10, 1004, {{1000, 14}}, 1004},
      {"a block of zero bytes is all prefix", {}, 0, 1004, {{1000, 4}}, 1004},
      {"nothing fits: appends, list unchanged", {{200, 23}}, 20, 1004, {{1000, 24}}, 1004},
      {"whole: stale slot kept, prefix rewritten", {{200, 24}}, 10, 200, {free_count(0), {196, 24}}},
      {"split: head shrinks, tail handed out", {{200, 60}}, 10, 246,
       {{196, 46}, {kList + 4, 46}, {242, 14}}},
      {"exactly n + 4 is handed out whole", {{200, 14}}, 10, 200, {free_count(0), {196, 14}}},
      {"n + 15 is handed out whole with its full size", {{200, 25}}, 10, 200,
       {free_count(0), {196, 25}}},
      {"n + 16 is split, leaving 12 bytes", {{200, 26}}, 10, 212,
       {{196, 12}, {kList + 4, 12}, {208, 14}}},
      {"first fit splits the first block though the second fits whole", {{200, 100}, {400, 20}}, 12,
       284, {{196, 84}, {kList + 4, 84}, {280, 16}}},
      {"whole from the middle: later entries move down, last slot stale",
       {{200, 10}, {300, 20}, {400, 30}, {500, 40}}, 12, 300,
       Pokes{free_count(3), {296, 20}} + entries_at(kList + 8, {{400, 30}, {500, 40}})},
  };
  for (const AllocCase& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.list, {});
    const std::uint32_t got = alloc_block(c.n);
    EXPECT_EQ(got, c.result);
    // Callers write their data straight after the allocation, without seeking.
    EXPECT_EQ(current_position(), c.result) << "the file is left at the new block";
    expect_file(c.changes, c.length);
  }
}

// p is the data address given to free_block, and psize the block's full size, as its prefix holds
// it.
struct FreeCase {
  const char* what;
  std::vector<Entry> list;
  std::uint32_t p;
  std::uint32_t psize;
  Pokes changes;
  std::int64_t length = kLength;
};

// Five small entries fill a new file's list.
const std::vector<Entry> kFullList = {{200, 16}, {300, 16}, {400, 16}, {500, 16}, {600, 16}};

// Blocks touch when address plus size equals the next address: 200 + 20 = 220 and 220 + 20 = 240,
// so releasing 220 gives one entry of 20 + 20 + 16 = 56. A full list of five first moves to a
// block of 60 data bytes, 64 with the prefix. Its old block of 44 then joins the list as well,
// which makes seven entries, or six if the release merges.
TEST_F(FreeListTest, FreeBlockMergesWithListedNeighboursOrInsertsInOrder) {
  const FreeCase cases[] = {
      {"into an empty list", {}, 200, 24, {free_count(1), {kList, 200}, {kList + 4, 24}}},
      {"touching both sides: one entry fewer, last slot stale",
       {{200, 20}, {240, 16}, {400, 16}}, 220, 20,
       Pokes{free_count(2), {kList + 4, 56}} + entries_at(kList + 8, {{400, 16}})},
      {"touching the preceding block only", {{200, 20}, {400, 16}}, 220, 24, {{kList + 4, 44}}},
      {"touching the following block, the last one", {{200, 20}, {300, 16}}, 280, 20,
       entries_at(kList + 8, {{280, 36}})},
      {"below every block: inserted at slot 1", {{300, 16}, {400, 16}}, 200, 16,
       Pokes{free_count(3)} + entries_at(kList, {{200, 16}, {300, 16}, {400, 16}})},
      {"above every block: appended", {{200, 16}}, 300, 16,
       Pokes{free_count(2)} + entries_at(kList + 8, {{300, 16}})},
      {"a full list moves to a block of 60 data bytes, the old list released last", kFullList, 700,
       16,
       Pokes{{1000, 64}, {11, 1004}, free_count(7)} +
           entries_at(1004, {{107, 44}, {200, 16}, {300, 16}, {400, 16}, {500, 16}, {600, 16},
                             {700, 16}}),
       1064},
      {"a full list moves even when the release merges", kFullList, 216, 16,
       Pokes{{1000, 64}, {11, 1004}, free_count(6)} +
           entries_at(1004, {{107, 44}, {200, 32}, {300, 16}, {400, 16}, {500, 16}, {600, 16}}),
       1064},
      {"the move's allocation takes a listed block whole",
       {{200, 16}, {300, 70}, {400, 16}, {500, 16}, {600, 16}}, 700, 16,
       Pokes{{296, 70}, {11, 300}, free_count(6)} +
           entries_at(kList, {{200, 16}, {400, 16}, {500, 16}, {600, 16}, {600, 16}}) +
           entries_at(300, {{107, 44}, {200, 16}, {400, 16}, {500, 16}, {600, 16}, {700, 16}})},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // free_block is given no size; it has to find it in the 4 bytes before the data.
    const Pokes prefix = {{c.p - 4, c.psize}};
    build(c.list, prefix);
    free_block(c.p);
    expect_file(c.changes, c.length);
  }
}

// A damaged list whose fourth entry lies just past the list's own block, in
// a release run: the move hands that block out as the new list, and writing
// the run's copy of the old list back overwrites the new block's size_prefix
// with the fifth entry's size, 40, too small for the entry the release adds.
TEST_F(FreeListTest, AListMovedOntoItselfEndsOnTheFatalPath) {
  const std::vector<Entry> overlapping = {{200, 16}, {300, 16}, {400, 16}, {kList + 40, 70},
                                          {500, 40}};
  const ChildResult r = run_in_child([&] {
    build(overlapping, {{696, 16}});
    ReleaseRun run;
    free_block(700);
    run.finish();
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Fatal Database Error: damaged file: free_count too large for the free list\n");
}

TEST_F(FreeListTest, TheLastTwoBlocksOfTheFileEndInOneEntry) {
  build({}, {});
  // A record appends its data block, then its record block.
  const std::uint32_t data = alloc_block(10);
  write_raw(std::vector<std::uint8_t>(10, 0xAA));
  const std::uint32_t record = alloc_block(8);
  write_raw(std::vector<std::uint8_t>(8, 0xBB));
  ASSERT_EQ(data, 1004u);
  ASSERT_EQ(record, 1018u);
  free_block(record);
  free_block(data);
  std::vector<std::uint8_t> written(10, 0xAA);
  written.resize(14, 0);
  poke(written, 10, 12);
  written.insert(written.end(), 8, 0xBB);
  Pokes changes = Pokes{{1000, 14}, free_count(1)} + entries_at(kList, {{1004, 26}});
  flush_writes();
  std::vector<std::uint8_t> want = image_;
  for (const Poke& p : changes) poke(want, p.at, p.value);
  want.insert(want.end(), written.begin(), written.end());
  EXPECT_EQ(differences(file_bytes(path("t.vmb")), want), "");
}

// Releasing blocks inside a ReleaseRun must leave the file exactly as the same
// releases made one by one do: entries, stale slots past free_count, the list's
// moves to larger blocks and the old list blocks' contents.
TEST_F(FreeListTest, ARunOfReleasesEndsWithTheSameBytesAsReleasesOneByOne) {
  // Each seed gives another mix of sizes and another order of release, repeatable on every run.
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 rng(seed);
    build({}, {});
    std::vector<std::uint32_t> blocks;
    for (int k = 0; k < 700; ++k) {
      // Sizes run from 0 to 39, so blocks that are nothing but a prefix are included.
      const std::uint32_t n = rng() % 40;
      blocks.push_back(alloc_block(n));
      std::vector<std::uint8_t> data(n);
      for (auto& b : data) b = static_cast<std::uint8_t>(rng());
      write_raw(data);
    }
    // Some blocks are released up front, so that the run starts on a list
    // that is neither empty nor fresh.
    std::shuffle(blocks.begin(), blocks.end(), rng);
    for (int k = 0; k < 40; ++k) free_block(blocks[k]);
    flush_writes();
    const std::vector<std::uint8_t> start = file_bytes(path("t.vmb"));
    // Of the 700 blocks, 40 are already free and 60 stay in use, which leaves 600 to release and
    // keeps gaps between the free blocks.
    const std::vector<std::uint32_t> released(blocks.begin() + 40, blocks.end() - 60);

    for (const std::uint32_t p : released) free_block(p);
    flush_writes();
    const std::vector<std::uint8_t> one_by_one = file_bytes(path("t.vmb"));

    // Puts the starting bytes back and opens the file again, so that both ways of releasing begin
    // from the same state.
    write_file(path("t.vmb"), start);
    ASSERT_EQ(open_database(path("t.vmb"), LOCKING_NONE), RESULT_OK);
    {
      ReleaseRun run;
      for (const std::uint32_t p : released) free_block(p);
      // The run has to be finished before the flush, so that all it changes is in the file when it
      // is read.
      run.finish();
    }
    flush_writes();
    EXPECT_EQ(differences(file_bytes(path("t.vmb")), one_by_one), "") << "seed " << seed;
  }
}

}  // namespace
}  // namespace db::testing
