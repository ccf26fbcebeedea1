// The modal prompt for a name and a number.
#pragma once

#include "base/value.h"
#include "ui/kinds.h"

namespace quibo {

// The answer of the last prompt: empty, or {name, number} as typed.
extern base::Value PromptResult;

// Shows the prompt modally; returns PromptResult once it has closed.
base::Value PromptWin_Run();

// Click handler of OkButton and CancelButton.
void PromptWin_Handler(ui::ControlId self, int event, const base::Value& params);

}  // namespace quibo
