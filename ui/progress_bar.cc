// The progress bar: no text, and its own mouse input.
#include "ui/progress_bar.h"

#include <QMouseEvent>

namespace ui {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  setRange(0, 100);
  setValue(0);
}

void ProgressBar::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ProgressBar::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ProgressBar::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace ui
