// The buffered file layer against a plain in-memory model of the file.
#include <random>

#include "db/file_layer.h"
#include "tests/db/fault_env.h"
#include "tests/db/test_support.h"

namespace db {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::file_bytes;

// Drives the buffered file layer through its handles and compares what it returns, and what
// reaches the disk, with bytes the tests work out themselves. Writes are held back until commit or
// close, while reads through the same handle already see them, so the tests look at both views.
// One test counts the writes a commit issues by putting a counting environment in place, one runs
// random operations beside a vector that models the file, and another pushes the file past the
// cache size.
class FileLayerTest : public testing::EngineTest {};

TEST_F(FileLayerTest, WritesStayBufferedUntilCommitAndReadsSeeThem) {
  testing::write_file(path("f"), {1, 2, 3});
  const int f = file::open(path("f"), OpenMode::kUpdate);
  ASSERT_NE(f, file::kNoFile);
  ASSERT_TRUE(file::seek(f, 5000));  // past the end and into the next page
  file::write_byte(f, 9);
  EXPECT_EQ(file::length(f), 5001);
  // The disk still holds the old three bytes, although the handle already reports a length of
  // 5001.
  EXPECT_EQ(file_bytes(path("f")), (Bytes{1, 2, 3}));

  ASSERT_TRUE(file::seek(f, 2));
  EXPECT_EQ(file::read_byte(f), 3);
  // Reading offset 2 moved the position to 3, the first byte beyond the old contents.
  EXPECT_EQ(file::read_byte(f), 0);  // the gap reads as zeros
  ASSERT_TRUE(file::seek(f, 5000));
  EXPECT_EQ(file::read_byte(f), 9);
  EXPECT_EQ(file::read_byte(f), -1);

  ASSERT_TRUE(file::commit(f));
  Bytes want(5001, 0);
  want[0] = 1, want[1] = 2, want[2] = 3, want[5000] = 9;
  EXPECT_EQ(file_bytes(path("f")), want);
  file::close(f);
}

// Changes within a burst's reach go out in one write, the untouched pages
// between them as the file holds them, so that a kill cannot split them; in a
// small file every change does.
TEST_F(FileLayerTest, ChangesCloseTogetherGoOutInOneWrite) {
  constexpr std::int64_t kSmallPages = file::kWholeBurstBytes / file::kPageSize;
  // Large enough to be past the whole-file limit, with room for pages more than one burst apart.
  constexpr std::int64_t kLargePages = kSmallPages + 3 * file::kMaxBurstPages;
  constexpr std::int64_t kReach = file::kMaxBurstPages;
  struct Case {
    std::int64_t file_pages;
    std::vector<std::int64_t> pages_changed;
    std::int64_t writes;
  };
  // A burst is measured from its first changed page. Pages 0 and kReach - 1 span exactly kReach
  // pages and share a write; 0 and kReach span one more and need two. In the fifth case kReach + 3
  // is only 5 pages after kReach - 2 but too far from 0, so it starts a second write. The last
  // case shows that distance does not matter in a small file.
  const Case cases[] = {
      {kLargePages, {0, kReach - 1}, 1},
      {kLargePages, {1, 3, 5}, 1},
      {kLargePages, {0, kReach}, 2},
      {kLargePages, {0, kReach + 1, kLargePages - 1}, 3},
      {kLargePages, {0, kReach - 2, kReach + 3}, 2},
      {kSmallPages, {0, kSmallPages / 2, kSmallPages - 1}, 1},
  };
  testing::FaultEnv env;
  // Declared after env, so it is destroyed first and env outlives its use.
  testing::ScopedEnv scoped(&env);
  for (const Case& c : cases) {
    Bytes model(static_cast<std::size_t>(c.file_pages * file::kPageSize));
    // Contents that are not all zero, so that untouched pages filled with zeros inside a burst
    // would fail the comparison after the commit.
    for (std::size_t i = 0; i < model.size(); ++i) model[i] = static_cast<std::uint8_t>(i * 7 + 1);
    testing::write_file(path("f"), model);
    const int f = file::open(path("f"), OpenMode::kUpdate);
    ASSERT_NE(f, file::kNoFile);
    for (const std::int64_t page : c.pages_changed) {
      const std::int64_t at = page * file::kPageSize + 100;
      ASSERT_TRUE(file::seek(f, at));
      file::write_byte(f, static_cast<std::uint8_t>(page));
      model[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(page);
    }
    // env serves all the cases, so the writes of one commit are a difference of two readings,
    // taken after the file has been set up and opened.
    const std::int64_t before = env.writes();
    ASSERT_TRUE(file::commit(f));
    EXPECT_EQ(env.writes() - before, c.writes)
        << c.file_pages << " pages, changed from " << c.pages_changed.front();
    EXPECT_EQ(file_bytes(path("f")), model);
    file::close(f);
  }
}

TEST_F(FileLayerTest, SeekLimits) {
  const int f = file::open(path("g"), OpenMode::kWriteTruncate);
  ASSERT_NE(f, file::kNoFile);
  EXPECT_TRUE(file::seek(f, file::kMaxPosition));
  EXPECT_FALSE(file::seek(f, file::kMaxPosition + 1));
  // -2 rather than -1, because -1 has a meaning of its own: in primitives_test.cc,
  // seek_or_fail(-1) goes to the end of the file.
  EXPECT_FALSE(file::seek(f, -2));
  EXPECT_EQ(file::tell(f), file::kMaxPosition);  // a refused seek leaves the position
  file::close(f);
}

TEST_F(FileLayerTest, OpenModes) {
  // The order matters: the two modes that must not create the file are tried while it does not
  // exist, and the truncating one, which creates it, comes last.
  EXPECT_EQ(file::open(path("none"), OpenMode::kRead), file::kNoFile);
  EXPECT_EQ(file::open(path("none"), OpenMode::kUpdate), file::kNoFile);
  const int f = file::open(path("none"), OpenMode::kWriteTruncate);
  ASSERT_NE(f, file::kNoFile);
  file::close(f);
  EXPECT_TRUE(std::filesystem::exists(path("none")));
}

// Random reads, writes and seeks, across page boundaries, against a model.
TEST_F(FileLayerTest, RandomOperationsMatchAModel) {
  std::mt19937 rng(12345);
  Bytes model(3 * file::kPageSize + 123);
  for (auto& b : model) b = static_cast<std::uint8_t>(rng());
  testing::write_file(path("m"), model);
  const int f = file::open(path("m"), OpenMode::kUpdate);
  ASSERT_NE(f, file::kNoFile);
  std::int64_t pos = 0;
  // Positions reach up to five pages while the file starts with a little over three, so seeks
  // often land past the end.
  const auto rand_pos = [&] { return static_cast<std::int64_t>(rng() % (5 * file::kPageSize)); };
  for (int step = 0; step < 20000; ++step) {
    switch (rng() % 7) {
      case 0:
        pos = rand_pos();
        ASSERT_TRUE(file::seek(f, pos));
        break;
      case 1: {
        const int got = file::read_byte(f);
        // At or past the end a read gives -1 and leaves the position where it was, so pos advances
        // only for a real byte.
        const int want = pos < static_cast<std::int64_t>(model.size()) ? model[pos] : -1;
        ASSERT_EQ(got, want) << "step " << step << " at " << pos;
        if (want >= 0) ++pos;
        break;
      }
      case 2: {
        const auto b = static_cast<std::uint8_t>(rng());
        file::write_byte(f, b);
        // Writing past the end fills the gap with zeros: with 100 bytes and pos 150, the model
        // grows to 151 and bytes 100 to 149 are 0.
        if (pos >= static_cast<std::int64_t>(model.size())) model.resize(pos + 1, 0);
        model[pos++] = b;
        break;
      }
      case 3: {
        const std::size_t n = rng() % 9000;
        const Bytes got = file::read_bytes(f, n);
        const std::size_t avail =
            pos < static_cast<std::int64_t>(model.size()) ? model.size() - pos : 0;
        // A read near the end is cut short: asking for 9 bytes with 4 left returns 4 and moves the
        // position by 4.
        const std::size_t k = std::min(n, avail);
        ASSERT_EQ(got, Bytes(model.begin() + pos, model.begin() + pos + k)) << "step " << step;
        pos += static_cast<std::int64_t>(k);
        break;
      }
      case 4: {
        Bytes data(rng() % 9000);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        file::write_bytes(f, data.data(), data.size());
        // The model has to grow before std::copy, which does not extend its target.
        if (pos + data.size() > model.size()) model.resize(pos + data.size(), 0);
        std::copy(data.begin(), data.end(), model.begin() + pos);
        pos += static_cast<std::int64_t>(data.size());
        break;
      }
      case 5:
        ASSERT_EQ(file::tell(f), pos);
        ASSERT_EQ(file::length(f), static_cast<std::int64_t>(model.size()));
        break;
      default:
        // Commits come in about one step of 56, so most reads are checked while changes are still
        // buffered.
        if (rng() % 8 == 0) {
          ASSERT_TRUE(file::commit(f));
          ASSERT_EQ(file_bytes(path("m")), model) << "step " << step;
        }
        break;
    }
  }
  file::close(f);
  // No commit precedes the close, so this also requires close to write out whatever was still
  // buffered.
  EXPECT_EQ(file_bytes(path("m")), model);
}

// A file larger than the cache: clean pages are dropped and read again.
TEST_F(FileLayerTest, FilesLargerThanTheCacheReadBackCorrectly) {
  const std::int64_t pages = static_cast<std::int64_t>(file::kMaxResidentPages) + 100;
  const int f = file::open(path("big"), OpenMode::kWriteTruncate);
  ASSERT_NE(f, file::kNoFile);
  file::close(f);
  // Opened a second time because kUpdate does not create a file; the truncating open above did
  // that.
  const int g = file::open(path("big"), OpenMode::kUpdate);
  for (std::int64_t p = 0; p < pages; ++p) {
    ASSERT_TRUE(file::seek(g, p * file::kPageSize));
    // 7 is odd, so any 256 pages in a row get different bytes and a page mixed up with a near
    // neighbour shows.
    file::write_byte(g, static_cast<std::uint8_t>(p * 7));
    // Committing every 512 pages turns changed pages into clean ones, which the cache can drop.
    // The commit after the loop covers the last, incomplete batch.
    if (p % 512 == 511) {
      ASSERT_TRUE(file::commit(g));
    }
  }
  ASSERT_TRUE(file::commit(g));
  for (int round = 0; round < 2; ++round) {
    for (std::int64_t p = 0; p < pages; p += 3) {
      ASSERT_TRUE(file::seek(g, p * file::kPageSize));
      ASSERT_EQ(file::read_byte(g), static_cast<std::uint8_t>(p * 7)) << "page " << p;
    }
  }
  file::close(g);
}

}  // namespace
}  // namespace db
