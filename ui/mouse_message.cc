// Qt mouse events to message numbers and key masks.
#include "ui/mouse_message.h"

namespace ui {
namespace {

// The down message of a button; up is one more, double click two more.
int downMessage(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return WM_LBUTTONDOWN;
    case Qt::RightButton: return WM_RBUTTONDOWN;
    case Qt::MiddleButton: return WM_MBUTTONDOWN;
    default: return 0;
  }
}

}  // namespace

int mouseMessage(QEvent::Type type, Qt::MouseButton button) {
  if (type == QEvent::MouseMove) return WM_MOUSEMOVE;
  if (type == QEvent::Wheel) return WM_MOUSEWHEEL;
  int down = downMessage(button);
  if (down == 0) return 0;
  switch (type) {
    case QEvent::MouseButtonPress: return down;
    case QEvent::MouseButtonRelease: return down + 1;
    case QEvent::MouseButtonDblClick: return down + 2;
    default: return 0;
  }
}

int mouseKeyMask(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  int mask = 0;
  if (buttons & Qt::LeftButton) mask |= MK_LBUTTON;
  if (buttons & Qt::RightButton) mask |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) mask |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) mask |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) mask |= MK_CONTROL;
  return mask;
}

}  // namespace ui
