// An application-wide event filter that remembers where the pointer was.
#include "ui/pointer_tracker.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>

namespace ui::detail {
namespace {

// Watches the application's mouse events and keeps the screen position of the last one, passing
// each event on. trackPointer installs a single tracker; while there is none, or it has not yet
// seen a mouse event, lastPointerPosition asks QCursor instead.
class PointerTracker : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        position = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        known = true;
        break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }
  QPoint position;
  bool known = false;
};

PointerTracker* tracker = nullptr;

}  // namespace

void trackPointer() {
  // The filter needs an application to sit on; before one exists the call does nothing, and a
  // later call can still start it.
  if (tracker || !QCoreApplication::instance()) return;
  tracker = new PointerTracker;
  QCoreApplication::instance()->installEventFilter(tracker);
}

void stopTrackingPointer() {
  delete tracker;  // removes itself from the application's filters
  tracker = nullptr;
}

QPoint lastPointerPosition() { return tracker && tracker->known ? tracker->position : QCursor::pos(); }

}  // namespace ui::detail
