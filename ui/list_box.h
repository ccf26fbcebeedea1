// The list box: one text per row, tab-separated columns drawn at tab stops
// given in dialog units. Rows are drawn by TabStopDelegate.
#pragma once

#include <QListWidget>
#include <QStringList>
#include <QStyledItemDelegate>
#include <vector>

namespace ui {

class TabStopDelegate : public QStyledItemDelegate {
 public:
  explicit TabStopDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
  void setStops(std::vector<int> dialogUnits) { stops_ = std::move(dialogUnits); }
  // The left edge of each column after the first, in pixels from the text origin.
  std::vector<int> stopPixels(const QFont& font, int columns) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  std::vector<int> stops_;
};

class ListBox : public QListWidget {
 public:
  explicit ListBox(QWidget* parent);
  void setTabStops(std::vector<int> dialogUnits);

  // Rows appended one after another go into the list together, with one
  // notice to the view instead of one per row: at the list's next other use
  // through the layer, at its next event (being shown among them), or once
  // the program waits for input again.
  void appendLater(const QString& text);
  void placeAppended();
  // The rows, those still waiting included.
  int rowCount() const { return count() + static_cast<int>(appended_.size()); }
  TabStopDelegate* tabStops() const { return delegate_; }

 protected:
  bool event(QEvent* event) override;

 private:
  // Before delegate_: creating the delegate already sends the list an event.
  QStringList appended_;
  TabStopDelegate* delegate_;
};

}  // namespace ui
