// Top-level windows and their client areas.
#include "ui/window_frame.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include "ui/mouse_message.h"
#include "ui/registry.h"
#include "ui/toolkit.h"

namespace ui {
namespace {

Qt::WindowFlags flagsFor(const WindowLook& look) {
  if (!look.titleBar) return Qt::Window | Qt::FramelessWindowHint;
  // CustomizeWindowHint turns off the default decorations, so only the buttons added below are
  // asked for. The close button comes and goes with the system menu.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (look.systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (look.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  if (look.maximizeBox) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

base::Value mouseParams(int message, QPointF pos, int mask, int wheel) {
  return base::Value{message, static_cast<int>(pos.x()), static_cast<int>(pos.y()), mask, wheel};
}

}  // namespace

ClientArea::ClientArea(ControlId window, QWidget* parent) : QWidget(parent), window_(window) {
  // Moves are reported without a button held, as the system does.
  setMouseTracking(true);
}

void ClientArea::report(QMouseEvent* event) {
  int message = mouseMessage(event->type(), event->button());
  // A zero message means there is nothing to report, and no handler runs.
  if (message == 0) return;
  int mask = mouseKeyMask(event->buttons(), event->modifiers());
  // Raised under the window's id, with the position counted from the client area's top left
  // corner.
  detail::raiseEvent(window_, EVENT_MOUSE, mouseParams(message, event->position(), mask, 0));
}

void ClientArea::mousePressEvent(QMouseEvent* event) { report(event); }
void ClientArea::mouseReleaseEvent(QMouseEvent* event) { report(event); }
void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) { report(event); }
void ClientArea::mouseMoveEvent(QMouseEvent* event) { report(event); }

void ClientArea::wheelEvent(QWheelEvent* event) {
  int mask = mouseKeyMask(event->buttons(), event->modifiers());
  // Qt gives the vertical turn in eighths of a degree, so one notch of a usual wheel is 120, the
  // same unit as WM_MOUSEWHEEL.
  detail::raiseEvent(window_, EVENT_MOUSE,
                     mouseParams(WM_MOUSEWHEEL, event->position(), mask, event->angleDelta().y()));
}

// The client area gets the same id as the frame, so its mouse events go to the window's own
// handler. As a child of the frame it is deleted along with it.
WindowFrame::WindowFrame(ControlId id, const WindowLook& look)
    : QFrame(nullptr, flagsFor(look)), id_(id), client_(new ClientArea(id, this)) {
  if (look.thinBorder) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(kThinBorder);
  } else {
    setFrameStyle(QFrame::NoFrame);
  }
}

int WindowFrame::borderWidth() const { return frameWidth(); }

void WindowFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // contentsRect leaves out the border, which the client area would otherwise cover: a 200 by 100
  // frame with a thin border gives it 198 by 98, starting at 1, 1.
  client_->setGeometry(contentsRect());
}

void WindowFrame::keyPressEvent(QKeyEvent* event) {
  bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter with Alt or Ctrl is left to Qt, whereas Shift with Enter still clicks.
  if (!enter || event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) {
    QFrame::keyPressEvent(event);
    return;
  }
  // A push button with the focus takes Enter itself; otherwise the default one.
  auto* focused = qobject_cast<QPushButton*>(focusWidget());
  // A focused push button is never passed over for the default one, even when it cannot be
  // clicked.
  QPushButton* target = focused ? focused : defaultButton_;
  if (target && target->isEnabled() && target->isVisible()) {
    target->click();
  } else {
    QFrame::keyPressEvent(event);
  }
}

void WindowFrame::closeEvent(QCloseEvent* event) {
  // The toolkit decides what closing means: hiding, ending a loop, or refusing.
  event->ignore();
  // As the event is ignored, Qt does not hide the frame on its own, and its fate rests with this
  // call.
  requestClose(id_);
}

}  // namespace ui
