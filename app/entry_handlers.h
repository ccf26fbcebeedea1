// The click handlers that change the phone book: adding an entry, deleting the
// selected one, and changing the selected one's number.
#pragma once

#include "base/value.h"
#include "ui/kinds.h"

namespace quibo {

void Add_onClick(ui::ControlId self, int event, const base::Value& params);
void Delete_onClick(ui::ControlId self, int event, const base::Value& params);
void Edit_onClick(ui::ControlId self, int event, const base::Value& params);

}  // namespace quibo
