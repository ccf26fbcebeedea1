// The click handler of "p&urge": emptying the phone book.
#pragma once

#include "base/value.h"
#include "ui/kinds.h"

namespace quibo {

void Purge_onClick(ui::ControlId self, int event, const base::Value& params);

}  // namespace quibo
