// Mnemonics of push buttons.
#include "ui/push_button.h"

#include <QEvent>

namespace ui {

bool PushButton::event(QEvent* event) {
  // Qt's own handling moves the focus and clicks later; that would also turn
  // Enter towards this button.
  if (event->type() == QEvent::Shortcut) {
    if (isEnabled()) click();
    return true;
  }
  return QPushButton::event(event);
}

}  // namespace ui
