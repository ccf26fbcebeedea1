// The pointer's screen position as the last mouse event reported it: right
// under X and offscreen alike, where the cursor position is not kept.
#pragma once

#include <QPoint>

namespace ui::detail {

// Starts watching the mouse events of the whole program (once).
void trackPointer();
void stopTrackingPointer();
QPoint lastPointerPosition();

}  // namespace ui::detail
