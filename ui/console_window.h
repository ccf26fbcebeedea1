// The console window: what the windowed program writes to standard output, as
// plain read-only text in a font whose characters take one width, and the
// pause before a failing end, which lasts until the user presses Enter in it.
#pragma once

#include <QFont>
#include <QPlainTextEdit>
#include <QString>

class QEventLoop;

namespace ui {

// The font the console shows its text in, given the one the system prefers:
// that one when its narrow and wide characters take one width, else the
// first such of a few fixed-width fonts, at the same size.
QFont consoleFont(const QFont& preferred);

class ConsoleWindow : public QPlainTextEdit {
 public:
  explicit ConsoleWindow(const QString& title);

  // Adds text at the end and shows the window in front, opening it if need be.
  void write(const QString& text);
  // Shows the window in front and returns once the user has pressed Enter in
  // it (or closed it); no other window takes input meanwhile.
  void waitForEnter();
  bool waiting() const { return waiting_ != nullptr; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showInFront();

  QEventLoop* waiting_ = nullptr;
};

}  // namespace ui
