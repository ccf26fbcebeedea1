// Purge_onClick deletes the table, empties the list and creates the table
// again.
#include "app/purge_handler.h"

#include "app/globals.h"
#include "app/message_boxes.h"
#include "db/engine.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace quibo {

void Purge_onClick(ui::ControlId /*self*/, int /*event*/, const base::Value& /*params*/) {
  if (!userAgrees("do you want to purge the phonebook?", "purge")) return;
  // The freed blocks stay in the file for later entries.
  db::remove_table(TableName);
  ui::clearListItems(PhoneList);
  Status = db::add_table(TableName);
  if (Status.number() != 0) showError(ui::text("error purging file"));
}

}  // namespace quibo
