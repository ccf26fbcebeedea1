// Add_onClick, Delete_onClick and Edit_onClick. Each changes the table first
// and the list second, so that row i of PhoneList keeps showing record i.
#include "app/entry_handlers.h"

#include "app/globals.h"
#include "app/list_row.h"
#include "app/message_boxes.h"
#include "app/prompt.h"
#include "db/engine.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace quibo {
namespace {

constexpr int kNoRow = 0;

// The name between double-quote characters, exactly as typed.
base::Value quoted(const base::Value& name) {
  const base::Value quote = ui::text("\"");
  return ui::concat(ui::concat(quote, name), quote);
}

const base::Value& nameOf(const base::Value& answer) { return answer.elements()[0]; }
const base::Value& numberOf(const base::Value& answer) { return answer.elements()[1]; }

}  // namespace

void Add_onClick(ui::ControlId /*self*/, int /*event*/, const base::Value& /*params*/) {
  // The prompt opens with the empty fields the last prompt left; Cancel
  // gives no answer.
  const base::Value answer = PromptWin_Run();
  if (answer.size() == 0) return;
  const base::Value& name = nameOf(answer);
  const base::Value& number = numberOf(answer);
  // Only the name must be there; blanks and an empty number are kept.
  if (name.size() == 0) {
    showError(ui::text("blank entries not allowed"));
    return;
  }
  if (db::search_key(name) > 0) {
    showError(ui::concat(quoted(name), ui::text(" already exists")));
    return;
  }
  Status = db::insert_record(name, number);
  if (Status.number() != db::RESULT_OK) {
    showError(ui::concat(ui::text("could not insert "), quoted(name)));
    return;
  }
  // The row goes where the engine put the record, and is selected.
  const db::KeySearchResult k = db::search_key(name);
  if (k <= 0) {
    showError(ui::concat(ui::text("could not find "), quoted(name)));
    return;
  }
  const int row = static_cast<int>(k);
  ui::insertListItem(PhoneList, ListRow(name, number), row);
  ui::setIndex(PhoneList, row);
}

void Delete_onClick(ui::ControlId /*self*/, int /*event*/, const base::Value& /*params*/) {
  // Nothing selected, nothing deleted; no question is asked.
  const int i = ui::getIndex(PhoneList);
  if (i == kNoRow) return;
  db::erase_record(i);
  ui::deleteListItem(PhoneList, i);
  // The row that moved up takes the selection; after the last row, none.
  if (i <= ui::getCount(PhoneList)) ui::setIndex(PhoneList, i);
}

void Edit_onClick(ui::ControlId /*self*/, int /*event*/, const base::Value& /*params*/) {
  const int i = ui::getIndex(PhoneList);
  if (i == kNoRow) return;
  // The prompt shows the entry. The name is the key, so it cannot be changed.
  const base::Value key = db::fetch_record_key(i);
  const base::Value number = db::fetch_record_data(i);
  ui::setText(NameField, key);
  ui::setText(NumberField, number);
  const base::Value shownNumber = ui::getText(NumberField);
  ui::enableControl(NameField, false);
  // The next add must be able to type a name, whatever happened here.
  const base::Value answer = PromptWin_Run();
  ui::enableControl(NameField, true);
  if (answer.size() == 0) return;
  // The field shows what is stored as text, and not always whole (a number,
  // an element that is no character, more than the field holds): left as the
  // field showed it, the stored number stays exactly as it is.
  const bool keptAsStored = numberOf(answer) == shownNumber && !(shownNumber == number);
  const base::Value& newNumber = keptAsStored ? number : numberOf(answer);
  // The key, and so the position, stays: the row is replaced where it is.
  if (!keptAsStored) db::update_record_data(i, newNumber);
  ui::deleteListItem(PhoneList, i);
  ui::insertListItem(PhoneList, ListRow(key, newNumber), i);
  ui::setIndex(PhoneList, i);
}

}  // namespace quibo
