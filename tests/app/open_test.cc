// Opening the phone book when the main window opens: the first run's new
// file, the list filled from a stored one, each way opening can fail, and the
// time a large phone book takes to come up.
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>

#include <QEvent>
#include <QTimer>
#include "ui/list_box.h"
#include "ui/progress_bar.h"

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/startup.h"
#include "db/engine.h"
#include "db/journal.h"
#include "tests/app/app_driver.h"
#include "tests/app/book_file.h"
#include "tests/app/user_actions.h"
#include "tests/db/fault_env.h"
#include "tests/ui/driver.h"
#include "ui/testing.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace {

namespace fs = std::filesystem;
using apptest::Entry;
using apptest::ProgramFolder;
using apptest::runApplication;
using namespace quibo;

// Exact sizes of a database without tables and, below, of one holding an empty phonebook table. A
// change to the file layout has to change both numbers knowingly.
constexpr std::size_t kInitialLayoutBytes = 147;
constexpr std::size_t kNewPhoneBookBytes = 449;

TEST(Open, FirstRunCreatesTheFileWithOneEmptyTable) {
  ProgramFolder folder;
  // If the window did not open, the checks in the lambda would not run and could not fail; this
  // flag reveals that.
  bool ran = false;
  runApplication(folder, [&] {
    ran = true;
    EXPECT_EQ(ui::getCount(PhoneList), 0);
    auto* bar = uitest::widget<ui::ProgressBar>(ProgressBar);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->minimum(), 1);
  });
  EXPECT_TRUE(ran) << "the window came up";

  // The same file is made with direct engine calls in a second folder. The program's own file must
  // match it byte for byte, so even a differently named table would fail.
  ProgramFolder reference;
  const fs::path made = reference.path() / "made.vmb";
  ASSERT_EQ(db::create_database(made.string(), db::LOCKING_NONE), db::RESULT_OK);
  // Measured between the two engine calls, while the file has no table yet.
  EXPECT_EQ(apptest::fileBytes(made).size(), kInitialLayoutBytes);
  ASSERT_EQ(db::add_table(ui::text("phonebook")), db::RESULT_OK);

  const std::vector<std::uint8_t> bytes = apptest::fileBytes(bookIn(folder));
  EXPECT_EQ(bytes.size(), kNewPhoneBookBytes);
  EXPECT_EQ(bytes, apptest::fileBytes(made));
  EXPECT_TRUE(apptest::readPhoneBook(bookIn(folder)).empty());
}

TEST(Open, SecondRunShowsWhatTheFirstStoredInKeyOrder) {
  ProgramFolder folder;
  runApplication(folder, [] {
    apptest::addEntry("Bob", "111");
    apptest::addEntry("alice", "222");
    apptest::addEntry("Carl", "");
  });
  // A row is a tab, the name, a tab and the number. Carl keeps the second tab although his number
  // is empty, and alice comes last because small letters sort after capitals.
  const std::vector<std::string> expected = {"\tBob\t111", "\tCarl\t", "\talice\t222"};
  runApplication(folder, [&] {
    EXPECT_EQ(apptest::listRows(), expected);
    EXPECT_EQ(ui::getIndex(PhoneList), 0) << "loading selects nothing";
    auto* bar = uitest::widget<ui::ProgressBar>(ProgressBar);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->minimum(), 1);
    // The loading leaves its range behind: 1 up to the three entries read.
    EXPECT_EQ(bar->maximum(), 3);
  });
}

// A first run killed after the book was made but before its table was: the
// book and the journal that says it is new. The next run makes it afresh.
TEST(Open, AFirstRunCutShortIsMadeAfreshByTheNextRun) {
  ProgramFolder folder;
  {
    db::file::Journal creation(bookIn(folder).string());
    ASSERT_TRUE(creation.begin_creation());
    ProgramFolder elsewhere;
    ASSERT_EQ(db::create_database((elsewhere.path() / "new.vmb").string(), db::LOCKING_NONE),
              db::RESULT_OK);
    fs::copy_file(elsewhere.path() / "new.vmb", bookIn(folder));
  }
  ASSERT_EQ(apptest::fileBytes(bookIn(folder)).size(), kInitialLayoutBytes);

  bool shown = false;
  runApplication(folder, [&] {
    shown = true;
    EXPECT_EQ(ui::getCount(PhoneList), 0);
  });
  EXPECT_TRUE(shown) << "the window came up";
  EXPECT_EQ(apptest::fileBytes(bookIn(folder)).size(), kNewPhoneBookBytes);
  EXPECT_TRUE(apptest::readPhoneBook(bookIn(folder)).empty());
}

// How a failing case prepares the program's folder, and the engine's Env where
// that must refuse; returns the program path.
using Prepare = std::string (*)(const fs::path& folder);

// One way for opening to fail. The expected box text is message followed by the table name or the
// database path, as namesTheTable says.
struct FailingOpen {
  const char* what;
  Prepare prepare;
  const char* message;     // the text before the path or the table name
  bool namesTheTable;      // the message ends in the table name, not the path
  const char* checkedPath; // what must stay as it was, relative to the folder
};

// A program path inside the folder. The program itself need not exist there; the phone book is
// expected beside it as quibo.vmb.
std::string inFolder(const fs::path& folder) { return (folder / "quibo").string(); }

std::string emptyFile(const fs::path& folder) {
  // The unnamed stream creates the file and closes it at the end of the statement, leaving zero
  // bytes.
  std::ofstream(folder / "quibo.vmb", std::ios::binary);
  return inFolder(folder);
}

std::string fileOfAnotherKind(const fs::path& folder) {
  std::ofstream(folder / "quibo.vmb", std::ios::binary) << "Name;Number\nBob;111\n";
  return inFolder(folder);
}

std::string databaseWithoutPhoneBook(const fs::path& folder) {
  const std::string path = (folder / "quibo.vmb").string();
  // The chain stops at the first call that fails. ADD_FAILURE is used because ASSERT macros cannot
  // leave a function that returns a value, so the path is still returned.
  if (db::create_database(path, db::LOCKING_NONE) != db::RESULT_OK ||
      db::add_table(ui::text("contacts")) != db::RESULT_OK ||
      db::insert_record(ui::text("Bob"), ui::text("111")) != db::RESULT_OK) {
    ADD_FAILURE() << "cannot build the file";
  }
  return inFolder(folder);
}

// A regular file where the program's folder should be: no file can be
// created inside it, not even by root.
std::string folderThatIsAFile(const fs::path& folder) {
  std::ofstream(folder / "bin") << "not a folder";
  return (folder / "bin" / "quibo").string();
}

std::string directoryAtThePath(const fs::path& folder) {
  fs::create_directory(folder / "quibo.vmb");
  return inFolder(folder);
}

// A folder where the book's journal cannot be made, as one that its user
// cannot write: root writes anywhere, so the engine's Env refuses here. The
// loop below puts the real one back.
void refuseTheJournal() {
  static db::testing::FaultEnv refusing;
  refusing.refuse_mapped_files(EACCES);
  db::set_env(&refusing);
}

// The book is made elsewhere and copied, so that this process keeps no
// journal of its own for it.
std::string bookWhoseJournalCannotBeMade(const fs::path& folder) {
  ProgramFolder elsewhere;
  const fs::path made = elsewhere.path() / "quibo.vmb";
  apptest::writePhoneBook(made, {{"Bob", "111"}});
  fs::copy_file(made, folder / "quibo.vmb");
  refuseTheJournal();
  return inFolder(folder);
}

std::string noBookAndNoJournal(const fs::path& folder) {
  std::ofstream(folder / "readme.txt") << "the folder is there";
  refuseTheJournal();
  return inFolder(folder);
}

// The files below the folder with their bytes, and the directories.
std::map<std::string, std::vector<std::uint8_t>> contentsOf(const fs::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> contents;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).string();
    // A directory gets a single slash as its contents, which tells it apart from an empty file at
    // the same path. The map sorts by name, so the order in which the folder is walked does not
    // matter.
    contents[name] = e.is_directory() ? std::vector<std::uint8_t>{'/'} : apptest::fileBytes(e.path());
  }
  return contents;
}

// Counts the rows that ever reach the list and the times Main is shown. A
// Main that comes up after all is closed again, so that the case fails
// instead of waiting for a user.
struct MainWatch : QObject {
  int shown = 0;
  int rowsAdded = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      ++shown;
      QTimer::singleShot(0, [] { ui::closeMainWindow(); });
    }
    return false;
  }
};

TEST(Open, EachFailureShowsItsMessageAndEndsTheRunWithoutAWindow) {
  const FailingOpen cases[] = {
      {"an empty file", emptyFile, "could not open file: ", false, "quibo.vmb"},
      {"a file of another kind", fileOfAnotherKind, "could not open file: ", false, "quibo.vmb"},
      {"a database without the table", databaseWithoutPhoneBook, "could not select table: ", true,
       "quibo.vmb"},
      {"a folder that cannot be written", folderThatIsAFile, "could not create file: ", false, "bin"},
      {"a directory at the path", directoryAtThePath, "could not open file: ", false, "quibo.vmb"},
      {"a book whose journal cannot be made", bookWhoseJournalCannotBeMade,
       "could not open file: ", false, "quibo.vmb"},
      {"no book, and no journal can be made", noBookAndNoJournal, "could not create file: ", false,
       "readme.txt"},
  };
  for (const FailingOpen& c : cases) {
    ProgramFolder folder;
    const std::string programPath = c.prepare(folder.path());
    const auto before = contentsOf(folder.path());
    ASSERT_TRUE(before.count(c.checkedPath)) << c.what;

    ui::testing::setProgramPath(programPath);
    setUpApplication();
    const std::string expected =
        c.message + (c.namesTheTable ? std::string("phonebook") : DbFile.ToUtf8());
    MainWatch watch;
    uitest::widgetOf(Main)->installEventFilter(&watch);
    QObject::connect(uitest::widget<ui::ListBox>(PhoneList)->model(),
                     &QAbstractItemModel::rowsInserted, &watch, [&watch] { ++watch.rowsAdded; });
    uitest::SeenBox seen;
    uitest::answerMessageBox(QMessageBox::Ok, &seen);
    ui::WinMain(Main, 0);
    ui::testing::setProgramPath("");
    db::set_env(nullptr);

    EXPECT_EQ(seen.text.toStdString(), expected) << c.what;
    EXPECT_EQ(seen.title, "Error") << c.what;
    EXPECT_EQ(seen.icon, QMessageBox::Warning) << c.what;
    EXPECT_EQ(seen.owner, nullptr) << c.what;
    EXPECT_EQ(watch.shown, 0) << c.what << ": no window";
    EXPECT_EQ(watch.rowsAdded, 0) << c.what;
    EXPECT_EQ(contentsOf(folder.path()), before) << c.what << ": nothing changed on disk";
  }
}

// Any bytes but "/" and 0 can name a folder; the program's folder is found,
// and its phone book kept, whatever they are.
TEST(Open, AFolderNamedByBytesThatAreNoUtf8HoldsThePhoneBook) {
  ProgramFolder parent;
  const fs::path folder = parent.path() / "\xFF";
  fs::create_directory(folder);
  ui::testing::setProgramPath((folder / "quibo").string());
  setUpApplication();
  EXPECT_EQ(DbFile.ToSystemText(), (folder / "quibo.vmb").string());
  uitest::runWindow(Main, [] { apptest::addEntry("Ann", "1"); });
  EXPECT_EQ(apptest::readPhoneBook(folder / "quibo.vmb"), (std::vector<Entry>{{"Ann", "1"}}));
  for (const auto& [name, bytes] : contentsOf(parent.path())) {
    EXPECT_EQ(name.substr(0, 1), "\xFF") << name << ": nothing lands outside the folder";
  }

  // What the user is shown has U+FFFD for the byte.
  std::ofstream(folder / "quibo.vmb", std::ios::binary | std::ios::trunc);
  setUpApplication();
  uitest::SeenBox seen;
  uitest::answerMessageBox(QMessageBox::Ok, &seen);
  ui::WinMain(Main, 0);
  ui::testing::setProgramPath("");
  EXPECT_EQ(seen.text.toStdString(),
            "could not open file: " + parent.path().string() + "/\uFFFD/quibo.vmb");
}

// A phone book of this many entries comes up within a few seconds.
constexpr int kLargeBook = 100000;
#ifdef QUIBO_SANITIZED
constexpr double kLargeBookSecondsAllowed = 15.0;  // instrumented code runs many times slower
#else
constexpr double kLargeBookSecondsAllowed = 3.0;
#endif

TEST(Open, AHundredThousandEntriesComeUpWithinSeconds) {
  ProgramFolder folder;
  {
    // The inner block frees these entries before the clock starts.
    std::vector<Entry> entries;
    entries.reserve(kLargeBook);
    for (int i = 0; i < kLargeBook; ++i) {
      char name[32];
      // Six digits with leading zeros make the key order the same as the counting order, which the
      // checks of the first and last row rely on.
      std::snprintf(name, sizeof name, "Person %06d", i);
      entries.push_back({name, std::to_string(5550000 + i)});
    }
    apptest::writePhoneBook(bookIn(folder), entries);
  }
  // Started before runApplication, so the time covers setting up the application as well as
  // reading the file.
  const auto start = std::chrono::steady_clock::now();
  // Stays negative if the window does not come up, which the GE check below reports; the limit
  // alone would accept it.
  double seconds = -1;
  runApplication(folder, [&] {
    // Taken first in the lambda, so that reading back a hundred thousand rows is not counted.
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(ui::getCount(PhoneList), kLargeBook);
    const std::vector<std::string> rows = apptest::listRows();
    EXPECT_EQ(rows.front(), "\tPerson 000000\t5550000");
    // The last entry is number 99999, and 5550000 + 99999 is 5649999.
    EXPECT_EQ(rows.back(), "\tPerson 099999\t5649999");
  });
  // Goes into the test report, so the time can be followed even while the test passes.
  RecordProperty("seconds_to_window", std::to_string(seconds));
  std::printf("%d entries: window up after %.2f s\n", kLargeBook, seconds);
  EXPECT_GE(seconds, 0) << "the window came up";
  EXPECT_LT(seconds, kLargeBookSecondsAllowed);
}

}  // namespace
