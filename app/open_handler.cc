// Main_onOpen: makes DbFile the engine's current database and TableName its
// current table, creating both on the first run, then fills PhoneList with one
// row per record while the progress bar shows how far it has come.
#include "app/open_handler.h"

#include "app/globals.h"
#include "app/list_row.h"
#include "app/message_boxes.h"
#include "app/record_progress.h"
#include "db/engine.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace quibo {
namespace {

// Keeps an engine result in Status. A failure shows the error box and ends
// the run; then the handler goes no further.
bool succeeded(db::ResultCode result, const char* what, const base::Value& name) {
  Status = result;
  if (Status.number() == 0) return true;
  showError(ui::concat(ui::text(what), name));
  ui::closeMainWindow();
  return false;
}

// Opening the database; false when the run ends.
bool openPhoneBook() {
  // The path's own bytes: a folder named by bytes that are no UTF-8 too.
  const std::string path = DbFile.ToSystemText();
  // A run killed in the middle of a change leaves the book to be put back
  // before anything looks at it: a book whose making was cut short is then
  // gone, and is made afresh below. What cannot be put back makes the open
  // or the creation below fail.
  db::recover_database(path);
  // Anything at the path, a directory too, counts as present.
  if (!ui::dir(DbFile).is_sequence()) {
    return succeeded(db::create_database(path, db::LOCKING_NONE), "could not create file: ",
                     DbFile) &&
           succeeded(db::add_table(TableName), "could not create table: ", TableName);
  }
  return succeeded(db::open_database(path, db::LOCKING_NONE), "could not open file: ", DbFile) &&
         succeeded(db::use_table(TableName), "could not select table: ", TableName);
}

// Loading the list, one row per record in record order; the bar moves before
// each record is read.
void loadList() {
  const int n = beginRecordProgress();
  for (int i = 1; i <= n; ++i) {
    ui::setProgressPosition(ProgressBar, i);
    const base::Value key = db::fetch_record_key(i);
    const base::Value data = db::fetch_record_data(i);
    ui::appendListItem(PhoneList, ListRow(key, data));
  }
  endRecordProgress();
}

}  // namespace

void Main_onOpen(ui::ControlId /*self*/, int /*event*/, const base::Value& /*params*/) {
  if (openPhoneBook()) loadList();
}

}  // namespace quibo
