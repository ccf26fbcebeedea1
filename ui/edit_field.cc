// Select-all on focus, by keyboard and by mouse.
#include "ui/edit_field.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace ui {

void EditField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (event->reason() == Qt::MouseFocusReason) {
    // The press that gave the focus clears the selection; select on release.
    focusedByMouse_ = true;
  } else {
    selectAll();
  }
}

void EditField::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (focusedByMouse_) {
    focusedByMouse_ = false;
    // A drag that selected part of the text keeps that part.
    if (!hasSelectedText()) selectAll();
  }
}

}  // namespace ui
