// Drives SQLite through the workloads: one WITHOUT ROWID table keyed by name,
// prepared statements, every statement its own transaction, WAL and no syncs.
#include "bench/sqlite_peer.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace bench {
namespace {

// Runs the phone book workloads on one SQLite connection, with four prepared statements kept
// beside it. create() and reopen() close what is open, open the file and prepare the statements,
// so one of them, or load(), which reopens, has to come before the other workloads. Statement owns
// a sqlite3_stmt, and its run() resets it, ready for the next binding.
const char* const kSetup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;";
const char* const kCreate =
    "CREATE TABLE phonebook(name TEXT PRIMARY KEY, number TEXT) WITHOUT ROWID";
const char* const kDrop = "DROP TABLE phonebook";
const char* const kFind = "SELECT 1 FROM phonebook WHERE name = ?1";
const char* const kInsert = "INSERT INTO phonebook(name, number) VALUES (?1, ?2)";
const char* const kUpdate = "UPDATE phonebook SET number = ?2 WHERE name = ?1";
const char* const kDelete = "DELETE FROM phonebook WHERE name = ?1";
const char* const kAll = "SELECT name, number FROM phonebook ORDER BY name";
const char* const kWalSuffix = "-wal";
const char* const kShmSuffix = "-shm";

// A prepared statement, reset after every use.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(Statement&& other) noexcept {
    // Swapping hands the old statement to the temporary on the right, whose destructor finalizes
    // it. Assigning Statement() therefore releases a statement at once.
    std::swap(stmt_, other.stmt_);
    return *this;
  }
  ~Statement() { sqlite3_finalize(stmt_); }

  Statement& bind(int index, const std::string& s) {
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the string must
    // stay alive and unchanged until run() is done. The callers pass strings held by the
    // PhoneBook.
    sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    return *this;
  }
  // True when the statement gave a row; runs it to its end.
  bool run() {
    // One step is enough: a write finishes in it with SQLITE_DONE, and a search by primary key has
    // at most one row. The reset below then ends the statement's hold on its transaction.
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      throw std::runtime_error(std::string("sqlite step: ") +
                               sqlite3_errmsg(sqlite3_db_handle(stmt_)));
    }
    sqlite3_reset(stmt_);
    return rc == SQLITE_ROW;
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error("sqlite: " + message);
  }
}

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("sqlite: ") + what);
}

class SqlitePeer : public Peer {
 public:
  ~SqlitePeer() override { close(); }
  std::string name() const override { return "sqlite"; }

  void create(const std::string& path) override {
    close();
    remove_files(path);
    open(path);
    // The table must exist before prepare(), since SQLite looks up table names while preparing.
    exec(db_, kCreate);
    prepare();
  }

  // The same three calls as the application makes on our engine.
  void add(const PhoneBook& book) override {
    for (std::size_t i = 0; i < book.names.size(); ++i) {
      require(!find_.bind(1, book.names[i]).run(), "duplicate name");
      insert_.bind(1, book.names[i]).bind(2, book.numbers[i]).run();
      require(find_.bind(1, book.names[i]).run(), "inserted name not found");
    }
  }

  void close() override {
    if (!db_) return;
    // sqlite3_close refuses a connection that still has unfinalized statements, so they go first.
    // Setting db_ to null afterwards turns a second close(), such as the destructor's, into a
    // no-op.
    finalize();
    sqlite3_close(db_);
    db_ = nullptr;
  }

  std::uint64_t load(const std::string& path) override {
    // The new connection starts with an empty page cache, and opening and preparing count as part
    // of the load.
    reopen(path);
    Statement all(db_, kAll);
    std::uint64_t bytes = 0;
    while (sqlite3_step(all.get()) == SQLITE_ROW) {
      bytes += column(all, 0).size();
      bytes += column(all, 1).size();
    }
    return bytes;
  }

  void lookup(const PhoneBook& book) override {
    for (std::size_t i : book.lookup_order) {
      require(find_.bind(1, book.names[i]).run(), "name not found");
    }
  }

  void edit(const PhoneBook& book) override {
    for (std::size_t i = 0; i < book.edit_positions.size(); ++i) {
      // Edit positions count from 1 in sorted order, so position 1 is sorted[0] and a position of
      // 0 would index out of range.
      const std::string& name = book.sorted[static_cast<std::size_t>(book.edit_positions[i] - 1)];
      update_.bind(1, name).bind(2, book.edit_numbers[i]).run();
    }
  }

  void erase(const PhoneBook& book) override {
    for (const std::string& name : book.delete_names) delete_.bind(1, name).run();
  }

  void reopen(const std::string& path) override {
    close();
    open(path);
    prepare();
  }

  void purge() override {
    finalize();
    exec(db_, kDrop);
    exec(db_, kCreate);
    prepare();
  }

  std::uint64_t file_size(const std::string& path) const override {
    std::uint64_t total = 0;
    // In WAL mode committed rows can sit in the -wal file until a checkpoint moves them, so both
    // files count.
    for (const std::string& f : {path, path + kWalSuffix}) {
      if (std::filesystem::exists(f)) total += std::filesystem::file_size(f);
    }
    return total;
  }

 private:
  static void remove_files(const std::string& path) {
    for (const std::string& f : {path, path + kWalSuffix, path + kShmSuffix}) {
      std::filesystem::remove(f);
    }
  }

  static std::string column(const Statement& s, int i) {
    // The text is asked for before its length, so that the byte count is that of the UTF-8 form.
    // The result is a copy because SQLite's buffer does not outlast the next step.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), i));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s.get(), i)));
  }

  void open(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
      throw std::runtime_error("sqlite: cannot open " + path);
    }
    // The synchronous setting belongs to the connection and is not stored in the file, so it has
    // to be made again at every open.
    exec(db_, kSetup);
  }

  void finalize() {
    for (Statement* s : {&find_, &insert_, &update_, &delete_}) *s = Statement();
  }

  void prepare() {
    find_ = Statement(db_, kFind);
    insert_ = Statement(db_, kInsert);
    update_ = Statement(db_, kUpdate);
    delete_ = Statement(db_, kDelete);
  }

  sqlite3* db_ = nullptr;
  Statement find_, insert_, update_, delete_;
};

}  // namespace

std::unique_ptr<Peer> make_sqlite_peer() { return std::make_unique<SqlitePeer>(); }

}  // namespace bench
