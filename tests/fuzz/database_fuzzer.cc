// Takes arbitrary bytes as a database file, then opens it, selects each table,
// reads every record and makes of it what the application makes (its row of
// the list, its printed line, the texts the edit prompt's fields show and
// give back), searches, inserts, updates and erases a few records and removes
// a table. Every input must end normally or through the engine's fatal path;
// the fatal handler here unwinds instead of ending the process.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "app/list_row.h"
#include "app/listing.h"
#include "db/engine.h"
#include "db/file_layer.h"
#include "db/format.h"
#include "ui/text.h"

namespace {

struct FatalError {
  std::string message;
};

void unwinding_fatal(const std::string& message) { throw FatalError{message}; }

constexpr std::uint32_t kMaxTables = 8;
constexpr std::int64_t kMaxRecordsRead = 2000;

const std::string& scratch_path() {
  static const std::string path = "/tmp/quibo-fuzz-" + std::to_string(::getpid()) + ".vmb";
  return path;
}

// The names in the directory, read the way the engine reads them.
std::vector<db::Value> table_names() {
  std::vector<db::Value> names;
  db::seek_or_fail(db::kDirectoryPointerOffset);
  const std::uint32_t directory = db::read_u32();
  db::seek_or_fail(directory);
  const std::uint32_t count = db::read_u32();
  for (std::uint32_t k = 0; k < count && k < kMaxTables; ++k) {
    db::seek_or_fail(static_cast<std::int64_t>(directory) + 4 + 16 * k);
    db::seek_or_fail(db::read_u32());
    names.push_back(db::read_zstring());
  }
  return names;
}

// A fault in what the application makes of a record is a crash for the
// fuzzer to report.
void expect(bool holds) {
  if (!holds) std::abort();
}

bool is_character(const db::Value& element) {
  return element.is_number() && db::Value::CodeOf(element) == element.number();
}

// The record as the application shows it: the row shows both values, the
// fields hold characters alone, and the printed line keeps its columns
// whatever the record holds.
void show_record(std::int64_t position, const db::Value& key, const db::Value& data) {
  const db::Value row = quibo::ListRow(key, data);
  expect(row.ToCodes() == U"\t" + key.ToCodes() + U"\t" + data.ToCodes());
  expect(ui::fromQString(ui::toQString(row)).ToCodes() == row.ToCodes());

  constexpr std::int64_t kWidestPosition = 99999;  // wider ones shift their line
  const std::u32string line =
      db::Value::FromUtf8(quibo::PrintLine(static_cast<int>(position), key, data)).ToCodes();
  constexpr std::size_t kLineLength = 66, kNumberTab = 48;
  expect(position > kWidestPosition ||
         (line.size() == kLineLength && line[0] == U'\t' && line[kNumberTab] == U'\t' &&
          line.back() == U'\n'));

  for (const db::Value* shown : {&key, &data}) {
    const db::Value field = ui::fromQString(ui::toQString(*shown));
    expect(std::all_of(field.elements().begin(), field.elements().end(), is_character));
    expect(field == db::Value::FromCodes(shown->ToCodes()));
  }
}

void exercise_table(const db::Value& name, std::uint32_t seed) {
  if (db::use_table(name) != db::RESULT_OK) return;
  const std::int64_t n = db::record_count();
  for (std::int64_t i = 1; i <= n && i <= kMaxRecordsRead; ++i) {
    const db::Value key = db::fetch_record_key(i);
    const db::Value data = db::fetch_record_data(i);
    show_record(i, key, data);
    if (i % 7 == 1) db::search_key(key);
  }
  db::search_key(db::Value::FromUtf8("Mallory"));
  db::insert_record(db::Value::FromUtf8("Trent"), db::Value::FromUtf8("555-0100"));
  db::insert_record(static_cast<int>(seed % 1000), db::Value{1, 2.5});
  if (db::record_count() > 0) {
    db::update_record_data(1 + seed % db::record_count(), db::Value::FromUtf8("0123456789abc"));
    db::erase_record(1 + (seed / 7) % db::record_count());
  }
}

void exercise(const std::uint8_t* data, std::size_t size) {
  if (db::open_database(scratch_path(), db::LOCKING_NONE) != db::RESULT_OK) return;
  const std::vector<db::Value> names = table_names();
  std::uint32_t seed = static_cast<std::uint32_t>(size);
  for (std::size_t i = 0; i < size && i < 16; ++i) seed = seed * 31 + data[i];
  for (const db::Value& name : names) exercise_table(name, seed);
  if (!names.empty()) db::remove_table(names.front());
  db::add_table(db::Value::FromUtf8("phonebook"));
  db::insert_record(db::Value::FromUtf8("Bob"), db::Value::FromUtf8("1"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (FILE* f = std::fopen(scratch_path().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  db::init_engine_state();
  db::fatal_handler = unwinding_fatal;
  try {
    exercise(data, size);
  } catch (const FatalError&) {
  }
  // The engine never closes its files; the fuzzer must, or it runs out of them.
  if (db::current_file != db::file::kNoFile) db::file::close(db::current_file);
  db::init_engine_state();
  return 0;
}
