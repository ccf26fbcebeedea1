// The console window's text, size and pause.
#include "ui/console_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

#include "ui/activation.h"

namespace ui {
namespace {

// The size of a text console, in characters.
constexpr int kColumns = 80;
constexpr int kLines = 25;

}  // namespace

ConsoleWindow::ConsoleWindow(const QString& title) {
  setWindowTitle(title);
  setReadOnly(true);
  // The user may still select and copy what it says.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  const QFontMetrics metrics(font());
  const int margins = 2 * (frameWidth() + static_cast<int>(document()->documentMargin()));
  resize(kColumns * metrics.horizontalAdvance(QLatin1Char('M')) + margins +
             verticalScrollBar()->sizeHint().width(),
         kLines * metrics.lineSpacing() + margins);
}

void ConsoleWindow::write(const QString& text) {
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  // The latest text stays in sight, as on a terminal.
  moveCursor(QTextCursor::End);
  ensureCursorVisible();
  showInFront();
}

void ConsoleWindow::waitForEnter() {
  if (waiting_) return;
  if (!isModal()) {
    // Modality takes effect only when the window is shown anew.
    hide();
    setWindowModality(Qt::ApplicationModal);
  }
  showInFront();
  QEventLoop loop;
  waiting_ = &loop;
  loop.exec();
  waiting_ = nullptr;
}

void ConsoleWindow::showInFront() {
  show();
  raise();
  // Without a window manager, showing does not activate.
  detail::activate(this);
}

void ConsoleWindow::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (waiting_ && enter) {
    waiting_->quit();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void ConsoleWindow::closeEvent(QCloseEvent* event) {
  // Closing the window in the pause ends the pause, and so the program.
  if (waiting_) waiting_->quit();
  QPlainTextEdit::closeEvent(event);
}

}  // namespace ui
