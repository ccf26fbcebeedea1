// The engine's console, shown in a ConsoleWindow made at the first text.
#include "ui/standard_output.h"

#include <QCoreApplication>
#include <QString>

#include "base/console.h"
#include "ui/application.h"
#include "ui/console_window.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace ui::detail {
namespace {

class WindowConsole final : public base::Console {
 public:
  void Show(std::string_view text) override {
    if (!QCoreApplication::instance()) return;
    window().write(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }

  void WaitForEnter() override {
    if (QCoreApplication::instance()) window().waitForEnter();
  }

  // The program ends next; Qt must go before the process does.
  void Close() override { releaseApplication(); }

  ConsoleWindow* opened() const { return window_; }

  void close() {
    delete window_;
    window_ = nullptr;
  }

 private:
  ConsoleWindow& window() {
    // Titled by the program, as a console of the system is.
    if (!window_) window_ = new ConsoleWindow(toQString(programArguments().elements()[1]));
    return *window_;
  }

  // Never deleted at exit: the application may be gone by then.
  ConsoleWindow* window_ = nullptr;
};

WindowConsole& console() {
  static WindowConsole the_console;
  return the_console;
}

}  // namespace

void useConsoleWindow(bool use) {
  if (use) {
    base::set_console(&console());
  } else {
    base::set_console(nullptr);
    console().close();
  }
}

QWidget* consoleWindow() { return console().opened(); }

}  // namespace ui::detail
