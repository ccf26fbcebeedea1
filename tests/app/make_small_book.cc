// Writes a small phone book through the engine, as the program leaves one
// after a little use: twenty entries added, one deleted and one number
// changed, so that the file holds a free block too. scripts/damage-run starts
// the program on damaged copies of it.
// Usage: make_small_book FILE
#include <cstdio>
#include <filesystem>
#include <string>

#include "db/engine.h"

namespace {

struct Entry {
  const char* name;
  const char* number;
};

constexpr Entry kEntries[] = {
    {"Ann Baker", "555-0142"},  {"Bob Carter", "555-0178"},  {"Carl Dunn", "555-0103"},
    {"Dora Evans", "555-0199"}, {"Emil Frank", "555-0121"},  {"Fay Green", "555-0160"},
    {"Gus Hill", "555-0135"},   {"Hanna Ives", "555-0187"},  {"Ivo Jones", "555-0111"},
    {"Zoë Kraus", "555-0154"},  {"bea lowe", "555-0126"},    {"Max Nagy", "555-0170"},
    {"Nils Olsen", "555-0148"}, {"Olga Petrov", "555-0193"}, {"Paul Quinn", "555-0117"},
    {"Rosa Stein", "555-0182"}, {"Sam Turner", "555-0139"},  {"Tina Urban", "555-0165"},
    {"Uwe Vogel", "555-0108"},  {"Vera Weiss", "555-0151"},
};
constexpr db::RecordPosition kDeleted = 3;
constexpr db::RecordPosition kChanged = 5;
constexpr const char* kChangedNumber = "555-0100 ext. 12";

bool fail(const char* what) {
  std::fprintf(stderr, "make_small_book: %s\n", what);
  return false;
}

bool writeBook(const std::string& path) {
  // The book of an earlier run is made anew.
  std::filesystem::remove(path);
  db::init_engine_state();
  if (db::create_database(path, db::LOCKING_NONE) != db::RESULT_OK) return fail("cannot create");
  if (db::add_table(db::Value::FromUtf8("phonebook")) != db::RESULT_OK) return fail("no table");
  for (const Entry& e : kEntries) {
    if (db::insert_record(db::Value::FromUtf8(e.name), db::Value::FromUtf8(e.number)) !=
        db::RESULT_OK) {
      return fail("cannot add an entry");
    }
  }
  db::erase_record(kDeleted);
  db::update_record_data(kChanged, db::Value::FromUtf8(kChangedNumber));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_small_book FILE\n");
    return 2;
  }
  return writeBook(argv[1]) ? 0 : 1;
}
