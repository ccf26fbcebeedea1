// quibo_startup_probe: the program's own start-up, ended as soon as the main
// window is up. Run beside a phone book as `quibo_startup_probe ENTRIES
// [STARTED_NS]`; it prints the milliseconds from the application's set-up to
// the shown window, then, given the steady clock's reading in nanoseconds when
// its parent started it, the milliseconds since then; it fails unless the
// list holds ENTRIES rows.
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
  Clock::time_point at;
};

// The open handler fills the list before WinMain shows the window and runs
// the loop, so the first zero-time timer finds the window up and filled.
Seen runUntilShown() {
  Seen seen;
  QTimer::singleShot(0, [&seen] {
    seen.at = Clock::now();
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
  if (argc != 2 && argc != 3) {
    std::fputs("usage: quibo_startup_probe ENTRIES [STARTED_NS]\n", stderr);
    return kBadUsage;
  }
  const int expected = std::stoi(argv[1]);
  const Clock::time_point started =
      argc == 3 ? Clock::time_point(std::chrono::nanoseconds(std::stoll(argv[2]))) : Clock::now();
  qInstallMessageHandler(keepSeriousMessages);
  ui::initToolkit(argc, argv);
  db::init_engine_state();
  const auto start = Clock::now();
  quibo::setUpApplication();
  const Seen seen = runUntilShown();
  if (!seen.shown || seen.rows != expected) {
    std::fprintf(stderr, "quibo_startup_probe: %d rows shown, %d expected\n", seen.rows, expected);
    ui::endProgram(kWrongCount);
  }
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::printf("%.3f %.3f\n", ms(seen.at - start), ms(seen.at - started));
  ui::endProgram(0);
}
