// Drives our engine through the workloads. Texts go in and come out as UTF-8,
// converted on every call, because that is what the application does.
#include "bench/quibo_peer.h"

#include <filesystem>
#include <stdexcept>

#include "db/engine.h"
#include "db/file_layer.h"

namespace bench {
namespace {

// Carries out each workload as calls on the engine, whose open file and selected table are the
// engine's own state; the peer itself holds none. So create, load or reopen has to come first, and
// the other workloads act on whatever that call left open. A failed check throws and ends the
// workload.
const char* const kTable = "phonebook";

db::Value text(const std::string& s) { return db::Value::FromUtf8(s); }

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("quibo: ") + what);
}

class QuiboPeer : public Peer {
 public:
  std::string name() const override { return "quibo"; }

  void create(const std::string& path) override {
    // The engine lets go of its current file before the file at path is removed. Removing a file
    // that does not exist is no error, so a first run needs no special case.
    close();
    std::filesystem::remove(path);
    require(db::create_database(path, db::LOCKING_NONE) == db::RESULT_OK, "create_database");
    require(db::add_table(text(kTable)) == db::RESULT_OK, "add_table");
  }

  // As the add command: refuse a stored name, insert, find the new row.
  void add(const PhoneBook& book) override {
    for (std::size_t i = 0; i < book.names.size(); ++i) {
      const db::Value key = text(book.names[i]);
      // A result below 1 means the key is not stored; otherwise it is taken as found.
      require(db::search_key(key) < 1, "duplicate name");
      require(db::insert_record(key, text(book.numbers[i])) == db::RESULT_OK, "insert_record");
      require(db::search_key(key) >= 1, "inserted name not found");
    }
  }

  void close() override {
    // With nothing open this does nothing, so create and reopen can call it unconditionally and a
    // second close is harmless.
    if (db::current_file == db::file::kNoFile) return;
    db::file::close(db::current_file);
    // The reset comes last because the close above still needs the handle in current_file.
    db::init_engine_state();
  }

  // As the open handler fills the list.
  std::uint64_t load(const std::string& path) override {
    reopen(path);
    std::uint64_t bytes = 0;
    const std::int64_t count = db::record_count();
    // Positions start at 1, so the last record is at count itself.
    for (std::int64_t p = 1; p <= count; ++p) {
      bytes += db::fetch_record_key(p).ToUtf8().size();
      bytes += db::fetch_record_data(p).ToUtf8().size();
    }
    return bytes;
  }

  void lookup(const PhoneBook& book) override {
    for (std::size_t i : book.lookup_order) {
      require(db::search_key(text(book.names[i])) >= 1, "name not found");
    }
  }

  void edit(const PhoneBook& book) override {
    for (std::size_t i = 0; i < book.edit_positions.size(); ++i) {
      db::update_record_data(book.edit_positions[i], text(book.edit_numbers[i]));
    }
  }

  void erase(const PhoneBook& book) override {
    const std::int64_t before = db::record_count();
    // Each position counts the records left at that moment, so the given order must be kept.
    // Deleting A and then C from A, B, C takes positions 1 and 2, since C has moved up by then.
    for (std::int64_t position : book.delete_positions) db::erase_record(position);
    require(db::record_count() == before - static_cast<std::int64_t>(book.delete_positions.size()),
            "wrong count after deleting");
  }

  void reopen(const std::string& path) override {
    close();
    require(db::open_database(path, db::LOCKING_NONE) == db::RESULT_OK, "open_database");
    // Opening the file does not replace choosing the table, which the record calls that follow
    // work on.
    require(db::use_table(text(kTable)) == db::RESULT_OK, "use_table");
  }

  // As the purge command.
  void purge() override {
    db::remove_table(text(kTable));
    require(db::add_table(text(kTable)) == db::RESULT_OK, "add_table after remove_table");
  }

  std::uint64_t file_size(const std::string& path) const override {
    return std::filesystem::file_size(path);
  }
};

}  // namespace

// Every peer made here drives the same engine state, so two of them would share one open file.
std::unique_ptr<Peer> make_quibo_peer() { return std::make_unique<QuiboPeer>(); }

}  // namespace bench
