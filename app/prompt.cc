// The prompt keeps its fields between runs; OK and Cancel leave them empty.
#include "app/prompt.h"

#include "app/globals.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace quibo {
namespace {
const db::Value kNoAnswer = db::Value(db::Value::Sequence{});
constexpr int kErrorBoxStyle = ui::MB_OK | ui::MB_ICONEXCLAMATION;
}  // namespace

db::Value PromptResult = db::Value(db::Value::Sequence{});

db::Value PromptWin_Run() {
  // Cleared first, so a prompt that closes without either button gives the empty answer and not
  // the one from the run before.
  PromptResult = kNoAnswer;
  ui::openModalAndWait(PromptWin);
  return PromptResult;
}

void PromptWin_Handler(ui::ControlId self, int, const db::Value&) {
  if (self == OkButton) {
    db::Value name = ui::getText(NameField);
    db::Value number = ui::getText(NumberField);
    // Two blank fields still make an answer of two elements, which is how callers tell OK from
    // Cancel by size alone.
    PromptResult = db::Value{name, number};
  } else if (self == CancelButton) {
    PromptResult = kNoAnswer;
  }
  // The fields are emptied only after their texts were read above; otherwise the number shown by
  // Edit_onClick would turn up in the next add.
  ui::setText(NameField, ui::text(""));
  ui::setText(NumberField, ui::text(""));
  ui::requestClose(PromptWin);
}

void showError(const db::Value& message) {
  Status = ui::showMessageBox(message, ui::text("Error"), kErrorBoxStyle);
}

}  // namespace quibo
