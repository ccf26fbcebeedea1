// Activation requests and the active window.
#include "ui/activation.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace ui::detail {
namespace {
// Records the window last asked for and offers it while Qt names none active.
QPointer<QWidget> requested;
}  // namespace

void activate(QWidget* window) {
  // Held by QPointer, so a window destroyed later reads as null in activeWindow.
  requested = window;
  window->activateWindow();
}

QWidget* activeWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return requested && requested->isVisible() && !requested->isMinimized() ? requested.data() : nullptr;
}

}  // namespace ui::detail
