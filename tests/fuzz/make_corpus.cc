// Writes the seed corpus of the database-file fuzzer: small valid files that
// reach the free list, splits, several tables and a grown directory.
// Build: g++ -std=c++20 -I. tests/fuzz/make_corpus.cc db/*.cc -o make_corpus
#include <string>
#include "db/engine.h"
using namespace db;
int main(int, char** argv) {
  std::string d = argv[1];
  init_engine_state();
  create_database(d + "/empty", LOCKING_NONE);
  create_database(d + "/one-table", LOCKING_NONE); add_table(Value::FromUtf8("phonebook"));
  create_database(d + "/few-records", LOCKING_NONE); add_table(Value::FromUtf8("phonebook"));
  for (const char* n : {"Bob", "alice", "Carl", "Zoë", "名前"}) insert_record(Value::FromUtf8(n), Value::FromUtf8("555-0100"));
  create_database(d + "/split", LOCKING_NONE); add_table(Value::FromUtf8("phonebook"));
  for (int i = 0; i < 60; ++i) insert_record(Value::FromUtf8("n" + std::to_string(i)), Value{i, 2.5});
  erase_record(3); erase_record(30); update_record_data(5, Value::FromUtf8("a longer number here"));
  create_database(d + "/tables", LOCKING_NONE);
  for (int t = 0; t < 7; ++t) { add_table(Value::FromUtf8("t" + std::to_string(t))); insert_record(t, Value::FromUtf8("x")); }
  remove_table(Value::FromUtf8("t2"));
  create_database(d + "/free-list", LOCKING_NONE); add_table(Value::FromUtf8("phonebook"));
  for (int i = 0; i < 20; ++i) insert_record(i * 3, Value::FromUtf8(std::string(i, 'z')));
  for (int i = 0; i < 8; ++i) erase_record(1 + i);
}
