// Operations on single controls: visibility, fonts, texts, list rows and
// progress.
#include <algorithm>

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QLineEdit>

#include "ui/activation.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace ui {
namespace {

// Gives null for an id findControl does not know, so the functions below pass over such ids
// without any further check.
QWidget* widget(ControlId id) {
  const detail::Control* c = detail::findControl(id);
  return c ? c->widget : nullptr;
}

template <typename T>
T* widgetAs(ControlId id) {
  // ListBox declares no Q_OBJECT, so qobject_cast cannot single it out; dynamic_cast can, and
  // gives null for a null widget or one of another type.
  return dynamic_cast<T*>(widget(id));
}

// A list with every row appended so far in place.
ListBox* listOf(ControlId id) {
  auto* list = widgetAs<ListBox>(id);
  if (list) list->placeAppended();
  return list;
}

}  // namespace

void showControl(ControlId id, bool visible) {
  QWidget* w = widget(id);
  if (!w) return;
  w->setVisible(visible);
  if (visible && w->isWindow()) detail::activate(w);
}

void enableControl(ControlId id, bool enabled) {
  if (QWidget* w = widget(id)) w->setEnabled(enabled);
}

void focusControl(ControlId id) {
  // With this reason EditField selects its text at once; for a mouse focus it would wait for the
  // release.
  if (QWidget* w = widget(id)) w->setFocus(Qt::OtherFocusReason);
}

void setControlFont(const std::vector<ControlId>& ids, const base::Value& face, int points,
                    int attributes) {
  QFont font(toQString(face));
  font.setPointSize(points);
  // attributes is a sum of FONT_ bits: 5 gives bold (1) and underline (4), and switches italic and
  // strike-out off.
  font.setBold(attributes & FONT_BOLD);
  font.setItalic(attributes & FONT_ITALIC);
  font.setUnderline(attributes & FONT_UNDERLINE);
  font.setStrikeOut(attributes & FONT_STRIKEOUT);
  for (ControlId id : ids) {
    if (QWidget* w = widget(id)) w->setFont(font);
  }
}

base::Value getText(ControlId id) {
  QWidget* w = widget(id);
  // qobject_cast takes null, so an unknown id falls through every test to the empty text, as a
  // list box does.
  if (auto* field = qobject_cast<QLineEdit*>(w)) return fromQString(field->text());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return fromQString(button->text());
  if (auto* label = qobject_cast<QLabel*>(w)) return fromQString(label->text());
  if (w && w->isWindow()) return fromQString(w->windowTitle());
  return text("");
}

void setText(ControlId id, const base::Value& value) {
  QWidget* w = widget(id);
  QString s = toQString(value);
  if (auto* field = qobject_cast<QLineEdit*>(w)) {
    field->setText(s);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(s);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(s);
  } else if (w && w->isWindow()) {
    w->setWindowTitle(s);
  }
}

void setListTabStops(ControlId id, const std::vector<int>& dialogUnits) {
  if (auto* list = listOf(id)) list->setTabStops(dialogUnits);
}

int appendListItem(ControlId id, const base::Value& text) {
  // Not listOf, which would place the waiting rows at every append and undo the batching. rowCount
  // includes them: with 3 rows placed and 2 waiting, this append returns 6.
  auto* list = widgetAs<ListBox>(id);
  if (!list) return 0;
  list->appendLater(toQString(text));
  return list->rowCount();
}

int insertListItem(ControlId id, const base::Value& text, int row) {
  auto* list = listOf(id);
  if (!list) return 0;
  // A row past the end, or none, appends.
  if (row < 1 || row > list->count()) row = list->count() + 1;
  // Callers count rows from 1, the model from 0. With 4 rows, a request for row 9 becomes 5 and
  // inserts at index 4.
  list->insertRow(row - 1, toQString(text));
  return row;
}

int deleteListItem(ControlId id, int row) {
  auto* list = listOf(id);
  if (!list || row < 1 || row > list->count()) return -1;
  // Asked before the removal, after which the view may have moved the current row and the
  // selection to a neighbour; setIndex(id, 0) then clears that.
  bool wasSelected = getIndex(id) == row;
  list->removeRow(row - 1);
  if (wasSelected) setIndex(id, 0);
  return list->count();
}

void clearListItems(ControlId id) {
  // Waiting rows need no placing first, as clearRows drops them too.
  if (auto* list = widgetAs<ListBox>(id)) list->clearRows();
}

int getIndex(ControlId id) {
  auto* list = listOf(id);
  if (!list) return 0;
  const QModelIndexList selected = list->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? 0 : selected.first().row() + 1;
}

void setIndex(ControlId id, int row) {
  auto* list = listOf(id);
  if (!list) return;
  if (row < 1 || row > list->count()) {
    // Both calls are needed: selectionCommand answers NoUpdate for an invalid index, so taking
    // away the current row alone would leave the old one selected.
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());
    return;
  }
  list->selectRow(row - 1);
}

int getCount(ControlId id) {
  auto* list = listOf(id);
  return list ? list->count() : 0;
}

void setProgressRange(ControlId id, int low, int high) {
  if (auto* bar = widgetAs<ProgressBar>(id)) bar->setRange(low, high);
}

void setProgressPosition(ControlId id, int position) {
  if (auto* bar = widgetAs<ProgressBar>(id)) bar->setValue(position);
}

}  // namespace ui
