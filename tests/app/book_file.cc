// Reading and writing phone books with the engine, and reading the list.
#include "tests/app/book_file.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "db/engine.h"
#include "tests/db/file_checker.h"
#include "tests/ui/driver.h"
#include "ui/list_box.h"
#include "ui/text.h"

namespace apptest {
namespace {
// Writes and reads phone book files through the engine, and renders both entries and the displayed
// list as the same row strings, so tests can compare them directly. The engine calls take no
// handle: records go to and come from whichever table was last selected, so each function selects
// its table first.
const char* const kTable = "phonebook";
}  // namespace

std::string rowOf(const Entry& entry) { return "\t" + entry.name + "\t" + entry.number; }

std::vector<std::string> rowsOf(const std::vector<Entry>& entries) {
  std::vector<std::string> rows;
  for (const Entry& e : entries) rows.push_back(rowOf(e));
  return rows;
}

std::vector<std::string> listRows() {
  std::vector<std::string> rows;
  auto* list = uitest::widget<ui::ListBox>(quibo::PhoneList);
  if (!list) return rows;
  for (int i = 0; i < list->count(); ++i) rows.push_back(list->rowText(i).toStdString());
  return rows;
}

std::filesystem::path bookIn(const ProgramFolder& folder) { return folder.path() / "quibo.vmb"; }

// Compares character codes, not UTF-16 units: U+FFFD sorts before U+10348, whose first surrogate
// 0xD800 would put it first.
std::vector<Entry> inKeyOrder(std::vector<Entry> entries) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return base::Value::FromUtf8(a.name).ToCodes() < base::Value::FromUtf8(b.name).ToCodes();
  });
  return entries;
}

std::vector<Entry> readPhoneBook(const std::filesystem::path& file) {
  std::vector<Entry> entries;
  // The table is selected only if the open succeeded. A failure is recorded and yields an empty
  // list, since ASSERT macros cannot return a value.
  if (db::open_database(file.string(), db::LOCKING_NONE) != db::RESULT_OK ||
      db::use_table(base::Value::FromUtf8(kTable)) != db::RESULT_OK) {
    ADD_FAILURE() << "cannot read the phone book " << file;
    return entries;
  }
  const std::int64_t n = db::record_count();
  for (std::int64_t i = 1; i <= n; ++i) {
    entries.push_back({db::fetch_record_key(i).ToUtf8(), db::fetch_record_data(i).ToUtf8()});
  }
  return entries;
}

void writePhoneBook(const std::filesystem::path& file, const std::vector<Entry>& entries) {
  ASSERT_EQ(db::create_database(file.string(), db::LOCKING_NONE), db::RESULT_OK);
  // Creating the table also selects it, so the inserts need no use_table. A failed ASSERT leaves
  // only this function; the caller runs on.
  ASSERT_EQ(db::add_table(base::Value::FromUtf8(kTable)), db::RESULT_OK);
  for (const Entry& e : entries) {
    ASSERT_EQ(db::insert_record(base::Value::FromUtf8(e.name), base::Value::FromUtf8(e.number)),
              db::RESULT_OK);
  }
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Stream-buffer iterators keep whitespace bytes, which formatted reading would skip.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void expectBook(const ProgramFolder& folder, const std::vector<Entry>& entries,
                const std::string& what) {
  // Only the expected side is sorted, so this checks the stored order too.
  EXPECT_EQ(readPhoneBook(bookIn(folder)), inKeyOrder(entries)) << what;
  EXPECT_EQ(db::testing::check_database_file(bookIn(folder).string()), std::vector<std::string>{})
      << what;
}

}  // namespace apptest
