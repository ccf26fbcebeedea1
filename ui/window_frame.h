// A top-level window: a frame (with a thin border or the system's title bar)
// around a client area that holds the controls and reports mouse messages.
#pragma once

#include <QFrame>
#include <QWidget>

#include "ui/kinds.h"
#include "ui/style.h"

class QPushButton;

namespace ui {

class ClientArea : public QWidget {
 public:
  ClientArea(ControlId window, QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void report(QMouseEvent* event);
  ControlId window_;
};

class WindowFrame : public QFrame {
 public:
  WindowFrame(ControlId id, const WindowLook& look);

  QWidget* client() const { return client_; }
  int borderWidth() const;
  // The push button that Enter clicks when no other push button has the focus.
  void setDefaultButton(QPushButton* button) { defaultButton_ = button; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ControlId id_;
  ClientArea* client_;
  QPushButton* defaultButton_ = nullptr;
};

}  // namespace ui
