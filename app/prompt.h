// The modal prompt for a name and a number, and the error box.
#pragma once

#include "db/value.h"
#include "ui/kinds.h"

namespace quibo {

// The answer of the last prompt: empty, or {name, number} as typed.
extern db::Value PromptResult;

// Shows the prompt modally; returns PromptResult once it has closed.
db::Value PromptWin_Run();

// Click handler of OkButton and CancelButton.
void PromptWin_Handler(ui::ControlId self, int event, const db::Value& params);

// The error box: the message, titled "Error", with one OK button.
void showError(const db::Value& message);

}  // namespace quibo
