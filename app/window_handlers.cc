// Main_onMouse moves Main with the pointer between a left-button press and
// its release; positions are read from the system at each step, not taken
// from the event. Minimize_onClick minimises Main.
#include "app/window_handlers.h"

#include "app/globals.h"
#include "ui/toolkit.h"

namespace quibo {
namespace {

int coordinate(const base::Value& pair, std::size_t index) {
  return static_cast<int>(pair.elements()[index].number());
}

// The window moves so that the pointer is again where it was in the client
// area at the press; its size stays. Nothing keeps it on the screen.
// Measured so, the border between the window rectangle and the client area
// cancels out, and the window does not jump by it at the first move.
void followPointer() {
  const base::Value r = ui::getRect(Main);
  const base::Value p = ui::pointerClientPosition(Main);
  const int width = coordinate(r, 2) - coordinate(r, 0);
  const int height = coordinate(r, 3) - coordinate(r, 1);
  ui::setRect(Main, coordinate(r, 0) + coordinate(p, 0) - coordinate(DragOffset, 0),
              coordinate(r, 1) + coordinate(p, 1) - coordinate(DragOffset, 1), width, height, true);
}

}  // namespace

void Main_onMouse(ui::ControlId /*self*/, int /*event*/, const base::Value& params) {
  const int message = coordinate(params, 0);
  switch (message) {
    case ui::WM_LBUTTONDOWN:
      Dragging = 1;
      ui::captureMouse(Main);
      DragOffset = ui::pointerClientPosition(Main);
      break;
    case ui::WM_LBUTTONUP:  // every release ends a drag, under way or not
      Dragging = 0;
      ui::endMouseCapture();
      break;
    case ui::WM_MOUSEMOVE:
      if (Dragging != 0) followPointer();
      break;
    default: break;  // other buttons and the wheel do nothing
  }
}

void Minimize_onClick(ui::ControlId /*self*/, int /*event*/, const base::Value& /*params*/) {
  ui::minimizeWindow(Main);
}

}  // namespace quibo
