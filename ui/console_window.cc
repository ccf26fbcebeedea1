// The console window's font, text, size and pause.
#include "ui/console_window.h"

#include <algorithm>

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

// Characters whose widths lie far apart in a proportional font.
const char kNarrowAndWide[] = "iMW.0 _";
// Tried in turn when the system's fixed font is not of one width (Qt's
// fixedPitch() cannot tell: it says no for some fonts that are): the one
// that fonts-liberation brings, then whatever the system calls monospace.
const char* const kFallbackFamilies[] = {"Liberation Mono", "monospace"};

// A line of the character across the console. Lines are measured rather than
// single characters: a character is some fraction of a pixel wider or
// narrower than its rounded width, and the fractions add up along a line.
QString line(char character) {
  return QString(kColumns, QLatin1Char(character));
}

bool takesOneWidth(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(line(kNarrowAndWide[0]));
  for (const char* c = kNarrowAndWide + 1; *c != '\0'; ++c) {
    if (metrics.horizontalAdvance(line(*c)) != width) return false;
  }
  return true;
}

// The width a line takes, glyphs that reach past their cell at the line's end
// ('W' in some fonts) included.
int fullLineWidth(const QFontMetrics& metrics) {
  int overhang = 0;
  for (const char* c = kNarrowAndWide; *c != '\0'; ++c) {
    overhang = std::max(overhang, -metrics.rightBearing(QLatin1Char(*c)));
  }
  return metrics.horizontalAdvance(line('M')) + overhang;
}

}  // namespace

QFont consoleFont(const QFont& preferred) {
  if (takesOneWidth(preferred)) return preferred;
  for (const char* family : kFallbackFamilies) {
    QFont fallback = preferred;
    fallback.setFamily(QString::fromLatin1(family));
    fallback.setStyleHint(QFont::Monospace);
    if (takesOneWidth(fallback)) return fallback;
  }
  return preferred;
}

ConsoleWindow::ConsoleWindow(const QString& title) {
  setWindowTitle(title);
  setReadOnly(true);
  // The user may still select and copy what it says.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFont(consoleFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
  const QFontMetrics metrics(font());
  const int margins = 2 * (frameWidth() + static_cast<int>(document()->documentMargin()));
  resize(fullLineWidth(metrics) + margins + verticalScrollBar()->sizeHint().width(),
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
