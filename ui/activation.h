// Which window is active. The system reports activation some time after it
// was asked for; until then, the window last asked for counts as active.
#pragma once

class QWidget;

namespace ui::detail {

void activate(QWidget* window);
// The active window, or null when there is none.
QWidget* activeWindow();

}  // namespace ui::detail
