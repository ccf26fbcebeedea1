// The open handler of the main window: the phone book opened or created, and
// the list filled.
#pragma once

#include "base/value.h"
#include "ui/kinds.h"

namespace quibo {

void Main_onOpen(ui::ControlId self, int event, const base::Value& params);

}  // namespace quibo
