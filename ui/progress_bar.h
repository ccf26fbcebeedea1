// A progress bar that keeps its mouse presses, so they never reach the window.
#pragma once

#include <QProgressBar>

namespace ui {

class ProgressBar : public QProgressBar {
 public:
  explicit ProgressBar(QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace ui
