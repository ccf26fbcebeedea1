// The list box: one text per row, tab-separated columns drawn at tab stops
// given in dialog units. Rows are drawn by TabStopDelegate and held by
// RowModel, plain texts with no item object per row, so that a phone book of a
// hundred thousand entries fills and empties the list quickly.
#pragma once

#include <QAbstractListModel>
#include <QListView>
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

// The rows' texts, from row 0.
class RowModel : public QAbstractListModel {
 public:
  explicit RowModel(QObject* parent) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const QString& text(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  void append(const QStringList& texts);
  void insert(int row, const QString& text);
  void remove(int row);
  void clear();

 private:
  std::vector<QString> rows_;
};

// A single-selection list box: once a row is selected, the user cannot clear
// the selection; only the left button on a row and the movement keys (arrows,
// Page Up and Down, Home, End) move it.
class ListBox : public QListView {
 public:
  explicit ListBox(QWidget* parent);
  void setTabStops(std::vector<int> dialogUnits);
  // Typing does not move the selection.
  void keyboardSearch(const QString&) override {}

  // Rows from 0; placed rows only (see appendLater).
  int count() const { return model_->rowCount(); }
  QString rowText(int row) const { return model_->text(row); }
  QRect rowRect(int row) const { return visualRect(model_->index(row)); }
  void insertRow(int row, const QString& text) { model_->insert(row, text); }
  void removeRow(int row) { model_->remove(row); }
  void clearRows();
  // Makes the row current and selected, and scrolls to it.
  void selectRow(int row);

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
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Before the others: creating them already sends the list events.
  QStringList appended_;
  RowModel* model_;
  TabStopDelegate* delegate_;
};

}  // namespace ui
