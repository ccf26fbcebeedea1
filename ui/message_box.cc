// Message boxes: the style's buttons and icon, owned by the active window.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "ui/activation.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace ui {
namespace {

// Turns a style word into a modal Qt message box and the pressed button back into an ID code. Two
// masks split the style, so icon and buttons are chosen independently and values without a case
// fall to no icon or a lone OK. The box lives in an inner scope, so it is destroyed before its
// owner is activated again.
constexpr int kButtonsMask = 0xF;
constexpr int kIconMask = 0xF0;

QMessageBox::Icon iconOf(int style) {
  switch (style & kIconMask) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons buttonsOf(int style) {
  switch (style & kButtonsMask) {
    case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

// Whatever is not OK, Yes or No, NoButton included, counts as IDCANCEL.
int answerOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
  }
}

}  // namespace

int showMessageBox(const base::Value& text, const base::Value& title, int style) {
  QPointer<QWidget> owner = detail::activeWindow();
  int answer = IDCANCEL;
  {
    QMessageBox box(iconOf(style), toQString(title), toQString(text), buttonsOf(style), owner);
    // Qt's default format guesses, and would render a text such as "<b>x</b>" as markup instead of
    // showing it literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    answer = answerOf(box.standardButton(box.clickedButton()));
  }
  // Once the box is gone; nobody else gives the activation back.
  if (owner && owner->isVisible()) detail::activate(owner);
  return answer;
}

}  // namespace ui
