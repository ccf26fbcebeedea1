// The main window has no title bar: the user drags it by its background, and
// its own small button minimises it.
#pragma once

#include "base/value.h"
#include "ui/kinds.h"

namespace quibo {

// Mouse handler of Main: a left-button drag moves the window.
void Main_onMouse(ui::ControlId self, int event, const base::Value& params);
// Click handler of MinimizeButton.
void Minimize_onClick(ui::ControlId self, int event, const base::Value& params);

}  // namespace quibo
