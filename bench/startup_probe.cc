// quibo_startup_probe: the program's own start-up, ended as soon as the main
// window is up. Run beside a phone book as `quibo_startup_probe ENTRIES`; it
// prints the milliseconds from the application's set-up to the shown window
// and fails unless the list holds ENTRIES rows.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QtGlobal>
#include <QTimer>

#include "app/globals.h"
#include "app/startup.h"
#include "db/primitives.h"
#include "ui/toolkit.h"

namespace {

constexpr int kBadUsage = 2;
constexpr int kWrongCount = 3;
constexpr int kGaveUp = 4;
// A failed open shows an error box that nobody answers here.
constexpr int kGiveUpMs = 120000;

using Clock = std::chrono::steady_clock;

// The offscreen platform's notes on every run (no raise(), no runtime
// folder) would bury the benchmark's table; only real trouble is shown.
void keepSeriousMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

struct Seen {
  bool shown = false;
  int rows = 0;
  double ms = 0;
};

// The open handler fills the list before WinMain shows the window and runs
// the loop, so the first zero-time timer finds the window up and filled.
Seen runUntilShown(Clock::time_point start) {
  Seen seen;
  QTimer::singleShot(0, [&seen, start] {
    seen.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    seen.shown = true;
    seen.rows = ui::getCount(quibo::PhoneList);
    ui::closeMainWindow();
  });
  QTimer::singleShot(kGiveUpMs, [] {
    std::fputs("quibo_startup_probe: the main window never came up\n", stderr);
    std::_Exit(kGaveUp);
  });
  ui::WinMain(quibo::Main, 0);
  return seen;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: quibo_startup_probe ENTRIES\n", stderr);
    return kBadUsage;
  }
  const int expected = std::stoi(argv[1]);
  qInstallMessageHandler(keepSeriousMessages);
  ui::initToolkit(argc, argv);
  db::init_engine_state();
  const auto start = Clock::now();
  quibo::setUpApplication();
  const Seen seen = runUntilShown(start);
  if (!seen.shown || seen.rows != expected) {
    std::fprintf(stderr, "quibo_startup_probe: %d rows shown, %d expected\n", seen.rows, expected);
    ui::endProgram(kWrongCount);
  }
  std::printf("%.3f\n", seen.ms);
  ui::endProgram(0);
}
