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
  EXPECT_EQ(file_bytes(path("f")), (Bytes{1, 2, 3}));

  ASSERT_TRUE(file::seek(f, 2));
  EXPECT_EQ(file::read_byte(f), 3);
  EXPECT_EQ(file::read_byte(f), 0);  // the gap reads as zeros
  ASSERT_TRUE(file::seek(f, 5000));
  EXPECT_EQ(file::read_byte(f), 9);
  EXPECT_EQ(file::read_byte(f), -1);

  ASSERT_EQ(file::commit(f), file::CommitResult::kOk);
  Bytes want(5001, 0);
  want[0] = 1, want[1] = 2, want[2] = 3, want[5000] = 9;
  EXPECT_EQ(file_bytes(path("f")), want);
  file::close(f);
}

// A commit cut short by a kill before any one of its calls into the system
// leaves a file that, once the next open has acted on its journal, holds every
// change of the commit or none: changes on pages far apart, a page changed
// twice, and bytes appended past the end.
TEST_F(FileLayerTest, ACommitKilledAtAnyCallIsUndoneWhole) {
  constexpr std::int64_t kPages = 40;
  Bytes before(static_cast<std::size_t>(kPages * file::kPageSize + 100));
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>(i * 7 + 1);
  struct Change {
    std::int64_t at;
    std::size_t length;
  };
  const Change changes[] = {{10, 3}, {file::kPageSize - 2, 5}, {17 * file::kPageSize, 1},
                            {20, 1}, {kPages * file::kPageSize + 50, 6000}};
  Bytes after = before;
  for (const Change& c : changes) {
    if (c.at + c.length > after.size()) after.resize(c.at + c.length);
    for (std::size_t i = 0; i < c.length; ++i) after[c.at + i] = static_cast<std::uint8_t>(0xA0 + i);
  }

  int calls_in_commit = 0;
  for (int n = 1;; ++n) {
    testing::write_file(path("f"), before);
    const testing::ChildResult r = testing::run_in_child([&] {
      testing::FaultEnv env;
      set_env(&env);
      const int f = file::open(path("f"), OpenMode::kUpdate);
      for (const Change& c : changes) {
        file::seek(f, c.at);
        for (std::size_t i = 0; i < c.length; ++i) file::write_byte(f, static_cast<std::uint8_t>(0xA0 + i));
      }
      env.kill_at_call(n);
      if (file::commit(f) == file::CommitResult::kOk) std::fputs("committed", stdout);
    });
    if (r.exited) {
      EXPECT_EQ(r.out, "committed");
      EXPECT_EQ(file_bytes(path("f")), after);
      calls_in_commit = n - 1;
      break;
    }
    ASSERT_TRUE(file::recover(path("f"))) << "killed at call " << n;
    const Bytes got = file_bytes(path("f"));
    EXPECT_TRUE(got == before || got == after) << "killed at call " << n;
    EXPECT_FALSE(std::filesystem::exists(file::journal_path(path("f")))) << "killed at call " << n;
  }
  // The file's pages in three runs of neighbours at least: the journal made
  // at the open holds this commit without a call into the system.
  EXPECT_GE(calls_in_commit, 3);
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
  const auto rand_pos = [&] { return static_cast<std::int64_t>(rng() % (5 * file::kPageSize)); };
  for (int step = 0; step < 20000; ++step) {
    switch (rng() % 7) {
      case 0:
        pos = rand_pos();
        ASSERT_TRUE(file::seek(f, pos));
        break;
      case 1: {
        const int got = file::read_byte(f);
        const int want = pos < static_cast<std::int64_t>(model.size()) ? model[pos] : -1;
        ASSERT_EQ(got, want) << "step " << step << " at " << pos;
        if (want >= 0) ++pos;
        break;
      }
      case 2: {
        const auto b = static_cast<std::uint8_t>(rng());
        file::write_byte(f, b);
        if (pos >= static_cast<std::int64_t>(model.size())) model.resize(pos + 1, 0);
        model[pos++] = b;
        break;
      }
      case 3: {
        const std::size_t n = rng() % 9000;
        const Bytes got = file::read_bytes(f, n);
        const std::size_t avail =
            pos < static_cast<std::int64_t>(model.size()) ? model.size() - pos : 0;
        const std::size_t k = std::min(n, avail);
        ASSERT_EQ(got, Bytes(model.begin() + pos, model.begin() + pos + k)) << "step " << step;
        pos += static_cast<std::int64_t>(k);
        break;
      }
      case 4: {
        Bytes data(rng() % 9000);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        file::write_bytes(f, data.data(), data.size());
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
        if (rng() % 8 == 0) {
          ASSERT_EQ(file::commit(f), file::CommitResult::kOk);
          ASSERT_EQ(file_bytes(path("m")), model) << "step " << step;
        }
        break;
    }
  }
  file::close(f);
  EXPECT_EQ(file_bytes(path("m")), model);
}

// A file larger than the cache: clean pages are dropped and read again.
TEST_F(FileLayerTest, FilesLargerThanTheCacheReadBackCorrectly) {
  const std::int64_t pages = static_cast<std::int64_t>(file::kMaxResidentPages) + 100;
  const int f = file::open(path("big"), OpenMode::kWriteTruncate);
  ASSERT_NE(f, file::kNoFile);
  file::close(f);
  const int g = file::open(path("big"), OpenMode::kUpdate);
  for (std::int64_t p = 0; p < pages; ++p) {
    ASSERT_TRUE(file::seek(g, p * file::kPageSize));
    file::write_byte(g, static_cast<std::uint8_t>(p * 7));
    if (p % 512 == 511) {
      ASSERT_EQ(file::commit(g), file::CommitResult::kOk);
    }
  }
  ASSERT_EQ(file::commit(g), file::CommitResult::kOk);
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
