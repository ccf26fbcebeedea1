// The prompt keeps its fields between runs; OK and Cancel leave them empty.
#include "app/prompt.h"

#include "app/globals.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace quibo {
namespace {
const base::Value kNoAnswer = base::Value(base::Value::Sequence{});
}  // namespace

base::Value PromptResult = kNoAnswer;

base::Value PromptWin_Run() {
  PromptResult = kNoAnswer;
  ui::openModalAndWait(PromptWin);
  return PromptResult;
}

void PromptWin_Handler(ui::ControlId self, int, const base::Value&) {
  if (self == OkButton) {
    base::Value name = ui::getText(NameField);
    base::Value number = ui::getText(NumberField);
    PromptResult = base::Value{name, number};
  } else if (self == CancelButton) {
    PromptResult = kNoAnswer;
  }
  ui::setText(NameField, ui::text(""));
  ui::setText(NumberField, ui::text(""));
  ui::requestClose(PromptWin);
}

}  // namespace quibo
