// The rollback journal: what the next open does with the journals a killed
// process can leave, a new book that a kill cuts short, the fatal path, a
// journal that cannot be made or grown, and what stays beside the book when
// the program ends.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/engine.h"
#include "db/journal.h"
#include "tests/db/fault_env.h"
#include "tests/db/file_checker.h"
#include "tests/db/record_layout.h"
#include "tests/db/test_support.h"

namespace db {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::file_bytes;
using testing::run_in_child;
using testing::write_file;

const Value kTable = Value::FromUtf8("phonebook");

class JournalTest : public testing::EngineTest {
 protected:
  std::string db_path() const { return path("book.vmb"); }
  std::string journal() const { return file::journal_path(db_path()); }

  // A call in a fresh process, as the next start of the program makes it,
  // which then ends as the program does: this one keeps journals of its own
  // beside the files it opened.
  ResultCode in_next_start(ResultCode (*call)(std::string, LockMethod)) {
    const testing::ChildResult r = run_in_child([&] {
      std::printf("%d", call(db_path(), LOCKING_NONE));
      std::exit(0);
    });
    return std::stoi(r.out);
  }
};

// Bytes that differ from page to page, after the signature that lets them
// be opened.
Bytes pattern(std::size_t n, int seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + seed + i / 4096);
  b[0] = FILE_SIGNATURE;
  return b;
}

// Journals as a killed process leaves them: written for an operation that
// changes part of page 0 and all of page 2 of a three-page file and appends
// to it, with the file half written when the kill came. Each case then spoils
// the journal or the file in one way.
TEST_F(JournalTest, TheNextOpenActsOnlyOnAWholeJournalThatFitsTheFile) {
  constexpr std::int64_t kPage = file::kPageSize;
  const Bytes before = pattern(3 * kPage, 1);
  Bytes half_written = before;
  for (std::int64_t i = 100; i < 200; ++i) half_written[i] = 0xEE;
  half_written.resize(before.size() + 5000, 0xDD);

  // One of the bytes kept from page 2, which lie past the 4 KiB from page 0.
  const auto flip_a_kept_byte = [this] {
    Bytes j = file_bytes(journal());
    j.at(6000) ^= 0x40;
    write_file(journal(), j);
  };
  struct Case {
    const char* what;
    std::function<void()> spoil;
    bool puts_back;
  };
  const Case cases[] = {
      {"whole", [] {}, true},
      {"torn at a page boundary", [this] { fs::resize_file(journal(), kPage); }, false},
      {"torn inside its header", [this] { fs::resize_file(journal(), 10); }, false},
      {"wrong checksum", flip_a_kept_byte, false},
      {"a file shorter than the length it records",
       [this] { fs::resize_file(db_path(), 100); }, false},
      {"no database file", [this] { fs::remove(db_path()); }, false},
  };
  for (const Case& c : cases) {
    write_file(db_path(), before);
    {
      file::Journal j(db_path());
      j.keep_original(0, before.data(), 4096);
      j.keep_original(2 * kPage, before.data() + 2 * kPage, kPage);
      ASSERT_TRUE(j.write(static_cast<std::int64_t>(before.size()))) << c.what;
    }
    write_file(db_path(), half_written);
    c.spoil();
    const bool had_file = fs::exists(db_path());
    const Bytes found = file_bytes(db_path());

    EXPECT_EQ(in_next_start(open_database), had_file ? RESULT_OK : RESULT_FAILED) << c.what;
    EXPECT_EQ(file_bytes(db_path()), c.puts_back ? before : found) << c.what;
    EXPECT_EQ(fs::exists(db_path()), had_file) << c.what;
    EXPECT_FALSE(fs::exists(journal())) << c.what;
  }
}

TEST_F(JournalTest, AClearedJournalIsDroppedAndAnUnreadableOneFailsTheOpen) {
  const Bytes book = pattern(5000, 2);
  write_file(db_path(), book);
  {
    file::Journal j(db_path());
    j.keep_original(0, book.data(), 10);
    ASSERT_TRUE(j.write(static_cast<std::int64_t>(book.size())));
    j.operation_done();
  }
  write_file(db_path(), pattern(6000, 3));
  EXPECT_EQ(in_next_start(open_database), RESULT_OK);
  EXPECT_EQ(file_bytes(db_path()), pattern(6000, 3));
  EXPECT_FALSE(fs::exists(journal()));

  // A directory where the journal belongs can be neither read nor removed.
  fs::create_directory(journal());
  EXPECT_EQ(recover_database(db_path()), RESULT_FAILED);
  EXPECT_EQ(in_next_start(open_database), RESULT_FAILED);
  EXPECT_EQ(in_next_start(create_database), RESULT_FAILED);
  EXPECT_EQ(file_bytes(db_path()), pattern(6000, 3));
}

// The program's first start makes the book and its table. Killed before any
// one of the calls into the system that this takes, it leaves either nothing
// that the next start finds, or a whole book, once the next start has let
// the engine act on what the kill left.
TEST_F(JournalTest, ANewBookKilledAtAnyCallIsWholeOrAbsentAtTheNextStart) {
  int calls = 0;
  for (int n = 1;; ++n) {
    fs::remove(db_path());
    fs::remove(journal());
    const testing::ChildResult killed = run_in_child([&] {
      testing::FaultEnv env;
      set_env(&env);
      env.kill_at_call(n);
      if (create_database(db_path(), LOCKING_NONE) == RESULT_OK && add_table(kTable) == RESULT_OK) {
        std::fputs("made", stdout);
      }
    });
    if (killed.exited) {
      EXPECT_EQ(killed.out, "made");
      calls = n - 1;
      break;
    }
    // The next start, as the program makes it.
    const testing::ChildResult next = run_in_child([this] {
      if (recover_database(db_path()) != RESULT_OK) return;
      const bool present = fs::exists(db_path());
      const bool whole =
          present ? open_database(db_path(), LOCKING_NONE) == RESULT_OK && use_table(kTable) == RESULT_OK
                  : create_database(db_path(), LOCKING_NONE) == RESULT_OK && add_table(kTable) == RESULT_OK;
      std::fputs(whole ? "whole" : "refused", stdout);
    });
    EXPECT_EQ(next.out, "whole") << "killed at call " << n;
    EXPECT_TRUE(testing::check_database_file(db_path()).empty()) << "killed at call " << n;
  }
  EXPECT_GE(calls, 6);
}

// A book of three records whose first pointer block's size_prefix is damaged
// to 12: insertion takes its two blocks, then finds the damage. None of what
// it did may reach the file, at the end of the run or at the next open.
TEST_F(JournalTest, TheFatalPathWritesNothingOfTheOperation) {
  ASSERT_EQ(create_database(db_path(), LOCKING_NONE), RESULT_OK);
  ASSERT_EQ(add_table(kTable), RESULT_OK);
  for (const char* name : {"Ann", "Bob", "Carl"}) {
    ASSERT_EQ(insert_record(Value::FromUtf8(name), Value::FromUtf8("1")), RESULT_OK);
  }
  Bytes damaged = file_bytes(db_path());
  const std::uint32_t pointer_block = testing::index_items(damaged).at(0).block;
  damaged[pointer_block - kSizePrefixBytes] = 12;
  write_file(db_path(), damaged);

  const testing::ChildResult r = run_in_child([this] {
    open_database(db_path(), LOCKING_NONE);
    use_table(kTable);
    insert_record(Value::FromUtf8("Dora"), Value::FromUtf8("2"));
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Fatal Database Error: damaged file: table index disagrees with its records\n");
  EXPECT_EQ(file_bytes(db_path()), damaged);
  EXPECT_FALSE(fs::exists(journal()));
  EXPECT_EQ(in_next_start(open_database), RESULT_OK);
  EXPECT_EQ(file_bytes(db_path()), damaged);
}

// Without its journal no change can be kept safely, so a book whose journal
// cannot be made is not opened for writing, nor made, at all; the book stays
// as it was and nothing is left beside it.
TEST_F(JournalTest, ABookWhoseJournalCannotBeMadeIsNeitherOpenedNorMade) {
  ASSERT_EQ(create_database(db_path(), LOCKING_NONE), RESULT_OK);
  ASSERT_EQ(add_table(kTable), RESULT_OK);
  const Bytes book = file_bytes(db_path());
  struct Case {
    const char* what;
    std::function<void(testing::FaultEnv&)> refuse;
  };
  const Case cases[] = {
      {"a folder that cannot be written",
       [](testing::FaultEnv& env) { env.refuse_mapped_files(EACCES); }},
      {"a full disk", [](testing::FaultEnv& env) { env.fail_write_at(1, ENOSPC); }},
  };
  for (const Case& c : cases) {
    for (const bool present : {true, false}) {
      if (present) {
        write_file(db_path(), book);
      } else {
        fs::remove(db_path());
      }
      const testing::ChildResult r = run_in_child([&] {
        testing::FaultEnv env;
        set_env(&env);
        c.refuse(env);
        const int before = current_file;
        std::printf("%d", present ? open_database(db_path(), LOCKING_NONE)
                                  : create_database(db_path(), LOCKING_NONE));
        if (current_file != before) std::fputs(" and made the file current", stdout);
        std::exit(0);
      });
      EXPECT_EQ(r.out, std::to_string(RESULT_FAILED)) << c.what << (present ? "" : ", no book");
      EXPECT_EQ(fs::exists(db_path()), present) << c.what;
      if (present) {
        EXPECT_EQ(file_bytes(db_path()), book) << c.what;
      }
      EXPECT_FALSE(fs::exists(journal())) << c.what << (present ? "" : ", no book");
    }
  }
}

// The same for real, in a folder that its user cannot write: root writes
// anywhere, so the child gives up root first where it has it.
TEST_F(JournalTest, AFolderThatCannotBeWrittenRefusesToOpenTheBookForWriting) {
  ASSERT_EQ(create_database(db_path(), LOCKING_NONE), RESULT_OK);
  ASSERT_EQ(add_table(kTable), RESULT_OK);
  const Bytes book = file_bytes(db_path());
  fs::remove(journal());
  // The book stays writable by anyone; its folder is read-only for all.
  fs::permissions(db_path(), fs::perms(0666));
  fs::permissions(dir_, fs::perms(0555));
  const testing::ChildResult r = run_in_child([this] {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      std::fputs("cannot give up root", stdout);
      return;
    }
    std::printf("%d %d", open_database(db_path(), LOCKING_NONE),
                create_database(path("new.vmb"), LOCKING_NONE));
  });
  fs::permissions(dir_, fs::perms::owner_all);
  if (r.out == "cannot give up root") GTEST_SKIP() << r.out;
  EXPECT_EQ(r.out, std::to_string(RESULT_FAILED) + " " + std::to_string(RESULT_FAILED));
  EXPECT_EQ(file_bytes(db_path()), book);
  EXPECT_FALSE(fs::exists(journal()));
  EXPECT_FALSE(fs::exists(path("new.vmb")));
}

// A journal that must grow for a big operation on a full disk: the run ends
// on the fatal path, naming the journal and the system's reason, and the
// book stays as it was.
TEST_F(JournalTest, AJournalThatCannotGrowEndsTheRunNamingItsPathAndReason) {
  ASSERT_EQ(create_database(db_path(), LOCKING_NONE), RESULT_OK);
  ASSERT_EQ(add_table(kTable), RESULT_OK);
  // Its data spans more pages than the journal has room for after the open.
  const std::string kLargeNumber(100000, '5');
  ASSERT_EQ(insert_record(Value::FromUtf8("Ann"), Value::FromUtf8(kLargeNumber)), RESULT_OK);
  const Bytes book = file_bytes(db_path());
  struct Case {
    int reason;
    const char* told;
  };
  for (const Case c :
       {Case{ENOSPC, "No space left on device"}, Case{EDQUOT, "Disk quota exceeded"}}) {
    const testing::ChildResult r = run_in_child([&] {
      testing::FaultEnv env;
      set_env(&env);
      open_database(db_path(), LOCKING_NONE);
      use_table(kTable);
      env.fail_write_at(1, c.reason);
      update_record_data(1, Value::FromUtf8(std::string(kLargeNumber.size(), '6')));
    });
    EXPECT_EQ(r.status, 1) << c.told;
    EXPECT_EQ(r.out, "Fatal Database Error: could not write the journal file " + journal() + ": " +
                         c.told + "\n");
    EXPECT_EQ(file_bytes(db_path()), book) << c.told;
    EXPECT_FALSE(fs::exists(journal())) << c.told;
  }
}

// Whatever the program did, once it has ended no journal is left beside the
// book, and the book holds all of it.
TEST_F(JournalTest, NothingStaysBesideTheBookWhenTheProgramEnds) {
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* table_shows;
  };
  const Case cases[] = {
      {"a new book", [this] { create_database(db_path(), LOCKING_NONE); }, "no table"},
      {"a new book and its table",
       [this] {
         create_database(db_path(), LOCKING_NONE);
         add_table(kTable);
       },
       "0"},
      {"a new book, its table and an entry",
       [this] {
         create_database(db_path(), LOCKING_NONE);
         add_table(kTable);
         insert_record(Value::FromUtf8("Ann"), Value::FromUtf8("1"));
       },
       "1"},
  };
  for (const Case& c : cases) {
    fs::remove(db_path());
    const testing::ChildResult r = run_in_child([&] {
      c.run();
      std::exit(0);  // the program's own end, with everything that runs at it
    });
    ASSERT_EQ(r.status, 0) << c.what;
    EXPECT_FALSE(fs::exists(journal())) << c.what;
    const testing::ChildResult shown = run_in_child([this] {
      if (open_database(db_path(), LOCKING_NONE) != RESULT_OK) return;
      if (use_table(kTable) != RESULT_OK) {
        std::fputs("no table", stdout);
      } else {
        std::printf("%lld", static_cast<long long>(record_count()));
      }
    });
    EXPECT_EQ(shown.out, c.table_shows) << c.what;
  }
}

}  // namespace
}  // namespace db
