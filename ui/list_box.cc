// Tab-stop drawing that keeps the style's own row background, selection
// highlight included; each column is clipped and elided in its own space.
#include "ui/list_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QTimer>

#include "ui/dialog_units.h"

namespace ui {
namespace {

// With no stops given, columns are this many dialog units apart.
constexpr int kDefaultStopUnits = 32;
// Pixels left free at both ends of a row. Tab stops count from inside the left one, so a stop at
// 40 pixels falls 42 from the row's edge.
constexpr int kTextMargin = 2;

// Keys that may change the selection; for any other, Space included, selectionCommand answers
// NoUpdate.
bool isMovementKey(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
  }
}

// Whether a press or move is the left button's, the only one that selects.
bool byLeftButton(const QEvent* event) {
  // The cast requires a mouse event, so callers check the type first. A move reports no button of
  // its own, hence the test of the buttons held down.
  const auto* mouse = static_cast<const QMouseEvent*>(event);
  return event->type() == QEvent::MouseMove ? (mouse->buttons() & Qt::LeftButton) != 0
                                            : mouse->button() == Qt::LeftButton;
}

}  // namespace

// Returns one edge fewer than there are columns, since the first column starts at the origin.
// Stops 40 and 100 with five columns give 40, 100, 160 and 220 units, the last two repeating the
// distance of 60; with no stops they are 32, 64, 96 and 128.
std::vector<int> TabStopDelegate::stopPixels(const QFont& font, int columns) const {
  int average = averageCharWidth(font);
  std::vector<int> pixels;
  int last = 0;
  int step = kDefaultStopUnits;
  for (int i = 0; i + 1 < columns; ++i) {
    int units;
    if (static_cast<std::size_t>(i) < stops_.size()) {
      units = stops_[static_cast<std::size_t>(i)];
      // A stop that does not lie beyond the one before gives no usable distance, so the default
      // takes over: after 50 and 30 the next column is at 62.
      step = units - last > 0 ? units - last : kDefaultStopUnits;
    } else {
      // Past the last stop, columns keep the last distance.
      units = last + step;
    }
    last = units;
    pixels.push_back(dialogUnitsToPixels(units, average));
  }
  return pixels;
}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // The text is kept aside and blanked in the option, so that the style draws the row without it;
  // otherwise the raw text would show beneath the columns.
  const QString text = opt.text;
  opt.text.clear();
  QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

  // split gives at least one part even for an empty text, so stops holds exactly one entry fewer
  // than columns, which the indexing below depends on.
  const QStringList columns = text.split(QLatin1Char('\t'));
  const std::vector<int> stops = stopPixels(opt.font, static_cast<int>(columns.size()));
  const QRect row = opt.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
  const bool selected = opt.state & QStyle::State_Selected;
  const QPalette::ColorGroup group =
      opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;

  painter->save();
  painter->setFont(opt.font);
  painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  for (int i = 0; i < columns.size(); ++i) {
    int left = i == 0 ? row.left() : row.left() + stops[static_cast<std::size_t>(i - 1)];
    int right = static_cast<std::size_t>(i) < stops.size() ? row.left() + stops[static_cast<std::size_t>(i)]
                                                           : row.right();
    QRect cell(QPoint(left, row.top()), QPoint(std::min(right, row.right()), row.bottom()));
    // A column that starts past the row's end has no width: in a row from 0 to 99, a stop at 120
    // gives a cell from 120 to 99. The loop goes on, as stops may also decrease and bring a later
    // column back into view.
    if (cell.width() <= 0) continue;
    const QString shown = opt.fontMetrics.elidedText(columns[i], Qt::ElideRight, cell.width());
    painter->setClipRect(cell);
    painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }
  // Lifts the last cell's clip, pen and font, since the view paints further rows with the same
  // painter.
  painter->restore();
}

int RowModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is itself a row, and rows of a flat list have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
  // text() indexes without a check, so the range is tested here. The display text returned below
  // reaches paint through initStyleOption.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  return text(index.row());
}

void RowModel::append(const QStringList& texts) {
  // Without this, beginInsertRows would get a last row before the first. With 5 rows and 3 new
  // texts it gets 5 to 7.
  if (texts.isEmpty()) return;
  const int first = rowCount();
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
  rows_.insert(rows_.end(), texts.begin(), texts.end());
  endInsertRows();
}

// row may equal the row count, which appends; the caller keeps it within 0 to that count, as
// insertListItem does.
void RowModel::insert(int row, const QString& text) {
  beginInsertRows(QModelIndex(), row, row);
  rows_.insert(rows_.begin() + row, text);
  endInsertRows();
}

// row must exist; deleteListItem checks that before calling.
void RowModel::remove(int row) {
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void RowModel::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

ListBox::ListBox(QWidget* parent)
    : QListView(parent), model_(new RowModel(this)), delegate_(new TabStopDelegate(this)) {
  // Model and delegate are children of the list and go with it; the view itself takes ownership of
  // neither.
  setModel(model_);
  // Rows of one height keep layout quick with a hundred thousand of them.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(delegate_);
}

void ListBox::appendLater(const QString& text) {
  // Only the first text of a batch starts a timer. It fires once the event loop runs again, and
  // not at all if the list is destroyed before.
  if (appended_.isEmpty()) QTimer::singleShot(0, this, &ListBox::placeAppended);
  appended_.append(text);
}

void ListBox::placeAppended() {
  if (appended_.isEmpty()) return;
  // Emptied before the model is told, because the insertion can set off events that call
  // placeAppended again; that call must find nothing left, or the rows would go in twice. The
  // clear is needed as a moved-from list has no promised content.
  const QStringList rows = std::move(appended_);
  appended_.clear();
  model_->append(rows);
}

void ListBox::clearRows() {
  // A timer already started then finds nothing to place.
  appended_.clear();
  model_->clear();
}

void ListBox::selectRow(int row) {
  const QModelIndex index = model_->index(row);
  // This selects the row as well: the view asks selectionCommand without an event, which answers
  // kSelectRow.
  setCurrentIndex(index);
  scrollTo(index);
}

bool ListBox::event(QEvent* event) {
  placeAppended();
  // Presses on the border (outside the rows' viewport) stay with the list too.
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      // An ignored mouse event would pass on to the parent widget. Presses on the rows do not come
      // this way but through the viewport to mousePressEvent.
      event->accept();
      return true;
    default: return QListView::event(event);
  }
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
  constexpr QItemSelectionModel::SelectionFlags kSelectRow =
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  // Never towards no row at all, and never by Ctrl, which would deselect.
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  if (!event) return kSelectRow;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return byLeftButton(event) ? kSelectRow : QItemSelectionModel::NoUpdate;
    // The press has already selected the row, so the release changes nothing.
    case QEvent::MouseButtonRelease: return QItemSelectionModel::NoUpdate;
    case QEvent::KeyPress:
      return isMovementKey(static_cast<const QKeyEvent*>(event)->key())
                 ? kSelectRow
                 : QItemSelectionModel::NoUpdate;
    default: return kSelectRow;
  }
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  // Other buttons, and presses below the rows, leave the selection and the
  // row the keys move from as they are.
  if (event->button() != Qt::LeftButton || !indexAt(event->position().toPoint()).isValid()) {
    event->accept();
    return;
  }
  QListView::mousePressEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // The press of such a button was kept from QListView, so its release is too.
    event->accept();
    return;
  }
  QListView::mouseReleaseEvent(event);
}

void ListBox::setTabStops(std::vector<int> dialogUnits) {
  delegate_->setStops(std::move(dialogUnits));
  // The delegate does not tell the view about new stops, so a repaint is asked for here, of the
  // viewport, where the rows are drawn.
  viewport()->update();
}

}  // namespace ui
