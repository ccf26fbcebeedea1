// Mouse capture, pointer positions, window rectangles and minimising.
#include <QPointer>
#include <QWidget>

#include "ui/pointer_tracker.h"
#include "ui/toolkit.h"

namespace ui {
namespace {

// Tracks the one widget holding the mouse grab and reports or changes pointer positions and window
// rectangles. Grabbing and client coordinates use the client widget of the id given, while
// rectangles and minimising first climb to the top-level window. The QPointer turns null when its
// widget is destroyed, so ending a capture late touches nothing.
QPointer<QWidget> captured;

const detail::Control* windowControl(ControlId window) {
  return detail::findControl(detail::windowOf(window));
}

}  // namespace

void captureMouse(ControlId window) {
  const detail::Control* c = detail::findControl(window);
  if (!c) return;
  // Releases the previous holder first; an unknown id has already returned and leaves an existing
  // grab alone.
  endMouseCapture();
  // The client produces the mouse messages, so it holds the grab.
  captured = c->client;
  captured->grabMouse();
}

void endMouseCapture() {
  if (captured) captured->releaseMouse();
  captured = nullptr;
}

base::Value pointerScreenPosition() {
  QPoint p = detail::lastPointerPosition();
  return base::Value{p.x(), p.y()};
}

base::Value pointerClientPosition(ControlId window) {
  const detail::Control* c = detail::findControl(window);
  QPoint p = detail::lastPointerPosition();
  // For an unknown id the result stays in screen coordinates.
  if (c) p = c->client->mapFromGlobal(p);
  return base::Value{p.x(), p.y()};
}

base::Value getRect(ControlId window) {
  const detail::Control* c = windowControl(window);
  if (!c) return base::Value{0, 0, 0, 0};
  QRect r = c->widget->frameGeometry();
  // Right and bottom are exclusive: left 10 and width 100 give 110, where QRect::right() would
  // give 109.
  return base::Value{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void setRect(ControlId window, int x, int y, int width, int height, bool repaint) {
  const detail::Control* c = windowControl(window);
  if (!c) return;
  QWidget* w = c->widget;
  // The rectangle includes any decoration the system adds around the widget.
  QSize decoration = w->frameGeometry().size() - w->geometry().size();
  // move() places the frame but resize() sets the size inside it, hence the subtraction: width 300
  // with 8 pixels of decoration resizes to 292.
  w->move(x, y);
  w->resize(width - decoration.width(), height - decoration.height());
  if (repaint) w->update();
}

void minimizeWindow(ControlId window) {
  if (const detail::Control* c = windowControl(window)) c->widget->showMinimized();
}

}  // namespace ui
