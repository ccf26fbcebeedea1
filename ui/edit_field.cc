// Select-all on focus, by keyboard and by mouse, and keys typed with Alt.
#include "ui/edit_field.h"

#include <QFocusEvent>
#include <QKeyEvent>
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

void EditField::keyPressEvent(QKeyEvent* event) {
  // Alt with a key types nothing: a mnemonic of the window has taken its
  // letter already, and any other does nothing. Ctrl with Alt still types,
  // as it stands for AltGr on some keyboards.
  const Qt::KeyboardModifiers held = event->modifiers();
  if ((held & Qt::AltModifier) && !(held & Qt::ControlModifier) && !event->text().isEmpty()) {
    event->ignore();
    return;
  }
  QLineEdit::keyPressEvent(event);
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
