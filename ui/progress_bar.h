// A progress bar that keeps its mouse presses, so they never reach the window.
//
// It draws itself with the style's progress bar rather than being a
// QProgressBar: that one works out on every new value whether it must repaint,
// at a cost above that of loading an entry, and loading a phone book moves the
// bar once per entry. Here a new value repaints only when the filled length
// changes by a pixel.
#pragma once

#include <QWidget>

namespace ui {

class ProgressBar : public QWidget {
 public:
  explicit ProgressBar(QWidget* parent);

  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  int value() const { return value_; }
  // high below low is taken as low.
  void setRange(int low, int high);
  // A value outside the range shows the nearest end.
  void setValue(int value);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The filled length in pixels for the current value.
  int filledPixels() const;
  void repaintIfChanged();

  int minimum_ = 0;
  int maximum_ = 100;
  int value_ = 0;
  int paintedPixels_ = -1;
};

}  // namespace ui
