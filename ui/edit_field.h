// A one-line edit field that selects its whole text when it gets the focus,
// so that typing replaces what it held, and that takes no text typed with Alt.
#pragma once

#include <QLineEdit>

namespace ui {

class EditField : public QLineEdit {
 public:
  explicit EditField(QWidget* parent) : QLineEdit(parent) {}

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool focusedByMouse_ = false;
};

}  // namespace ui
