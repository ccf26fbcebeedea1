// A push button whose mnemonic (Alt with the letter after "&") clicks it at
// once, leaving the keyboard focus where it was.
#pragma once

#include <QPushButton>

namespace ui {

class PushButton : public QPushButton {
 public:
  explicit PushButton(QWidget* parent) : QPushButton(parent) {}

 protected:
  bool event(QEvent* event) override;
};

}  // namespace ui
