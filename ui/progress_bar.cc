// The progress bar: the style's own drawing, no text, and its own mouse input.
#include "ui/progress_bar.h"

#include <QMouseEvent>
#include <QStyleOptionProgressBar>
#include <QStylePainter>

#include <algorithm>

namespace ui {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
  // The width grows with the layout while the height stays at that of sizeHint.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::setRange(int low, int high) {
  minimum_ = low;
  // std::clamp needs its low bound no higher than its high one, so the maximum is settled before
  // the value is clamped. setRange(10, 5) gives the range 10 to 10 and the value 10.
  maximum_ = std::max(low, high);
  value_ = std::clamp(value_, minimum_, maximum_);
  repaintIfChanged();
}

void ProgressBar::setValue(int value) {
  value_ = std::clamp(value, minimum_, maximum_);
  repaintIfChanged();
}

int ProgressBar::filledPixels() const {
  // Widened before subtracting, as a range from a large negative to a large positive number
  // overflows int.
  const qint64 span = qint64(maximum_) - minimum_;
  if (span == 0) return 0;
  // Multiplying first keeps the fraction until the end: value 33 of 0 to 100 on a bar 50 wide
  // gives 1650 / 100 = 16, where dividing first would give 0.
  return static_cast<int>((qint64(value_) - minimum_) * width() / span);
}

void ProgressBar::repaintIfChanged() {
  const int pixels = filledPixels();
  if (pixels == paintedPixels_) return;
  paintedPixels_ = pixels;
  // At once, as the handlers move the bar inside long loops that let no
  // events through.
  if (isVisible()) repaint();
}

QSize ProgressBar::sizeHint() const {
  QStyleOptionProgressBar option;
  option.initFrom(this);
  return style()->sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, fontMetrics().height()),
                                   this);
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QStyleOptionProgressBar option;
  option.initFrom(this);
  option.minimum = minimum_;
  option.maximum = maximum_;
  option.progress = value_;
  option.textVisible = false;
  option.state |= QStyle::State_Horizontal;
  QStylePainter painter(this);
  painter.drawControl(QStyle::CE_ProgressBar, option);
  paintedPixels_ = filledPixels();
}

void ProgressBar::resizeEvent(QResizeEvent* event) {
  // No filled length is negative, so the next setValue or setRange repaints even if the new width
  // gives the same pixel count.
  paintedPixels_ = -1;
  QWidget::resizeEvent(event);
}

void ProgressBar::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ProgressBar::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ProgressBar::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace ui
