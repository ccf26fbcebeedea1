// The windowed program as a process, started as from a desktop: standard
// output is no terminal. A fatal error of the engine, or an exception that
// escapes a handler, shows in the console window with the pause, and Enter
// ends the program with status 1; where the progress bar stands at such an
// error while the list is filled; a start-up that fails with an error box
// ends with status 0; and Qt acts on none of the program's arguments.
//
// The test binary runs itself as the program: the child runs the whole
// start-up, acts as the user from a timer, and writes what it saw into a
// report file for the parent to check.
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/globals.h"
#include "app/startup.h"
#include "db/engine.h"
#include "db/primitives.h"
#include "tests/app/app_driver.h"
#include "tests/app/book_file.h"
#include "ui/console_window.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/testing.h"
#include "ui/toolkit.h"

namespace {

namespace fs = std::filesystem;
using apptest::Entry;
using apptest::ProgramFolder;

constexpr const char* kChildFlag = "--run-as-quibo";
// What the user does in the child.
constexpr const char* kWaitForTheConsole = "wait-for-the-console";
constexpr const char* kAddAnEntry = "add-an-entry";
constexpr const char* kReportTheStart = "report-the-start";
constexpr const char* kAnswerTheErrorBox = "answer-the-error-box";
constexpr const char* kAddThrows = "add-throws";
constexpr const char* kThrownText = "the handler gave up";

constexpr int kChildMs = 60000;
constexpr int kChildGivesUpMs = 30000;
constexpr int kChildGaveUp = 3;
constexpr int kUserStepMs = 20;

const std::vector<Entry> kFive = {
    {"Ann", "1"}, {"Bob", "2"}, {"Cyd", "3"}, {"Dan", "4"}, {"Eve", "5"}};

fs::path reportIn(const ProgramFolder& folder) { return folder.path() / "report"; }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Ended {
  bool normally = false;
  int status = -1;
  std::string out;     // standard output
  std::string err;     // standard error, for failure messages
  std::string report;  // what the child saw
};

// Runs the program with its file in the folder and its standard output in a
// pipe; the user in it acts as role says. The arguments follow the child's own.
Ended runProgram(const char* role, const ProgramFolder& folder,
                 const QStringList& arguments = {}) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(),
              QStringList{kChildFlag, role, QString::fromStdString(folder.programPath()),
                          QString::fromStdString(reportIn(folder).string())} +
                  arguments);
  Ended ended;
  const bool finished = child.waitForFinished(kChildMs);
  if (!finished) child.kill(), child.waitForFinished();
  ended.normally = finished && child.exitStatus() == QProcess::NormalExit;
  ended.status = child.exitCode();
  ended.out = child.readAllStandardOutput().toStdString();
  ended.err = child.readAllStandardError().toStdString();
  ended.report = readFile(reportIn(folder));
  return ended;
}

// What the child saw at the console: its lines, then the console's text.
struct ConsoleSeen {
  std::vector<std::string> lines;
  std::string text;
};

ConsoleSeen consoleSeen(const std::string& report) {
  constexpr std::string_view kMark = "console:\n";
  ConsoleSeen seen;
  const std::size_t at = report.find(kMark);
  std::istringstream head(report.substr(0, at));
  for (std::string line; std::getline(head, line);) seen.lines.push_back(line);
  if (at != std::string::npos) seen.text = report.substr(at + kMark.size());
  return seen;
}

// Ways a phone book of kFive is damaged.
void cutShort(const fs::path& book) {
  // Cut short, as a copy broken off or a full disk can leave it: the header,
  // the directory and the table's first blocks, none of its records.
  fs::resize_file(book, 449);
}

void bigFreeCount(const fs::path& book) {
  // free_count, in the file header, far beyond what the file could hold.
  std::fstream file(book, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(7);
  file.write("\xF0\xFF\xFF\xFF", 4);
}

// A key whose sequence count claims more elements than the file has bytes
// left: reading that record is fatal, reading the others is not.
void damageKey(const fs::path& book, const char* name) {
  const std::vector<std::uint8_t> key = db::encode_value(base::Value::FromUtf8(name));
  std::vector<std::uint8_t> bytes = apptest::fileBytes(book);
  const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
  ASSERT_NE(at, bytes.end()) << name;
  const std::uint8_t hugeCount[] = {0xFF, 0x7F, 0x7F, 0x7F, 0x7F};  // TAG_SEQ32, 2139062143
  std::copy(std::begin(hugeCount), std::end(hugeCount), at);
  std::ofstream out(book, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct FatalCase {
  const char* what;
  void (*damage)(const fs::path& book);
  const char* role;
  const char* line;  // the line on standard output, before the pause
  const char* mainWindow;
};

TEST(FatalError, TheConsoleShowsTheLineAndThePauseAndEnterEndsWithStatusOne) {
  const FatalCase cases[] = {
      {"at start-up, in a book cut short", cutShort, kWaitForTheConsole,
       "Fatal Database Error: seek to position 4294967295 failed!\n\n", "main window not shown"},
      {"when adding, in a book with a damaged header", bigFreeCount, kAddAnEntry,
       "Fatal Database Error: damaged file: free_count too large for the file\n",
       "main window shown"},
  };
  for (const FatalCase& c : cases) {
    ProgramFolder folder;
    apptest::writePhoneBook(bookIn(folder), kFive);
    c.damage(bookIn(folder));
    const Ended ended = runProgram(c.role, folder);
    const std::string expected = std::string(c.line) + "\n\nPress Enter...\n";
    EXPECT_TRUE(ended.normally) << c.what;
    EXPECT_EQ(ended.status, 1) << c.what << "\n" << ended.err;
    EXPECT_EQ(ended.out, expected) << c.what << ": standard output gets the text too";
    const ConsoleSeen seen = consoleSeen(ended.report);
    EXPECT_EQ(seen.text, expected) << c.what;
    ASSERT_GE(seen.lines.size(), 2u) << c.what << "\n" << ended.report;
    EXPECT_EQ(seen.lines[0], "waited through other keys") << c.what;
    EXPECT_EQ(seen.lines[1], c.mainWindow) << c.what;
  }
}

// The bar's place when the damaged record i is read shows it was moved to i
// before the reading, with the rows of the records before it in the list.
TEST(Loading, TheBarIsShownAndMovedToEachRecordBeforeItIsReadThenHiddenAtItsLowEnd) {
  const struct {
    const char* name;
    int record;
  } points[] = {{"Ann", 1}, {"Cyd", 3}, {"Eve", 5}};
  for (const auto& p : points) {
    ProgramFolder folder;
    apptest::writePhoneBook(bookIn(folder), kFive);
    damageKey(bookIn(folder), p.name);
    const Ended ended = runProgram(kWaitForTheConsole, folder);
    EXPECT_EQ(ended.status, 1) << p.name << "\n" << ended.err;
    const ConsoleSeen seen = consoleSeen(ended.report);
    ASSERT_EQ(seen.lines.size(), 3u) << p.name << "\n" << ended.report;
    EXPECT_EQ(seen.lines[2], "bar at " + std::to_string(p.record) + ", shown, " +
                                 std::to_string(p.record - 1) + " rows")
        << p.name;
    EXPECT_EQ(seen.text,
              "Fatal Database Error: damaged value: sequence count 2139062143 exceeds the bytes "
              "left in the file\n\n\nPress Enter...\n")
        << p.name;
  }
  ProgramFolder folder;
  apptest::writePhoneBook(bookIn(folder), kFive);
  apptest::runApplication(folder, [] {
    auto* bar = dynamic_cast<ui::ProgressBar*>(ui::testing::widgetOf(quibo::ProgressBar));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->maximum(), 5);
    EXPECT_EQ(bar->value(), bar->minimum()) << "set to 0, it shows its low end";
    EXPECT_EQ(ui::getCount(quibo::PhoneList), 5);
  });
}

// An exception that escapes a handler ends the program as a fatal error
// does, and what the handler changed in the book is not written.
TEST(EscapedException, EndsLikeAFatalErrorAndWritesNothingOfTheCutShortChange) {
  ProgramFolder folder;
  apptest::writePhoneBook(bookIn(folder), kFive);
  const std::vector<std::uint8_t> before = apptest::fileBytes(bookIn(folder));
  const Ended ended = runProgram(kAddThrows, folder);
  const std::string expected = std::string("Fatal Error: ") + kThrownText + "\n\n\nPress Enter...\n";
  EXPECT_TRUE(ended.normally);
  EXPECT_EQ(ended.status, 1) << ended.err;
  EXPECT_EQ(ended.out, expected);
  const ConsoleSeen seen = consoleSeen(ended.report);
  EXPECT_EQ(seen.text, expected);
  ASSERT_GE(seen.lines.size(), 1u) << ended.report;
  EXPECT_EQ(seen.lines[0], "waited through other keys");
  EXPECT_EQ(apptest::fileBytes(bookIn(folder)), before);
  EXPECT_FALSE(fs::exists(bookIn(folder).string() + "-journal"));
}

TEST(FailedStartUp, AnErrorBoxThenTheEndWithStatusZero) {
  ProgramFolder folder;
  std::ofstream(bookIn(folder), std::ios::binary);  // empty: no phone book
  const Ended ended = runProgram(kAnswerTheErrorBox, folder);
  EXPECT_TRUE(ended.normally);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.out, "") << "nothing on standard output, so no console window";
  EXPECT_EQ(ended.report, "Error: could not open file: " + bookIn(folder).string() + "\n");
}

TEST(Arguments, QtIsHandedTheProgramsNameAloneAndActsOnNoneOfItsOptions) {
  ProgramFolder folder;
  const fs::path sheet = folder.path() / "sheet.qss";
  std::ofstream(sheet) << "* { background: red; font-size: 40px; }";
  const QStringList options = {"-platform",        "nonexistent", "-reverse", "-style",
                               "windows",          "-stylesheet", QString::fromStdString(sheet),
                               "-qwindowgeometry", "200x100+5+5", "-title",   "other"};
  const Ended ended = runProgram(kReportTheStart, folder, options);
  ASSERT_TRUE(ended.normally) << ended.err;
  EXPECT_EQ(ended.status, 0) << ended.err;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QSize size(screen.width() * 3 / 4, screen.height() * 3 / 4);
  const QPoint at(screen.width() / 2 - size.width() / 2, screen.height() / 2 - size.height() / 2);
  std::ostringstream expected;
  expected << "left to right\n"
           << "style " << QApplication::style()->name().toStdString() << "\n"
           << "no style sheet\n"
           << "main at " << at.x() << "," << at.y() << " size " << size.width() << "x"
           << size.height() << "\n"
           << "title quibo phonebook utility\n"
           << "arguments " << kChildFlag << " " << kReportTheStart << " " << folder.programPath()
           << " " << reportIn(folder).string();
  for (const QString& option : options) expected << " " << option.toStdString();
  EXPECT_EQ(ended.report, expected.str() + "\n");
}

}  // namespace

// --- The child: the program's own start-up, with a user acting in it. -----

namespace child {

// Runs step every few milliseconds until it returns true. The timer belongs
// to the application, so that it goes with it at the end.
void repeatUntilDone(std::function<bool()> step) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, step] {
    if (step()) timer->stop();
  });
  timer->start(kUserStepMs);
}

// Once the console pauses: tries other keys, reports, then presses Enter.
void answerTheConsole(const std::string& reportPath) {
  repeatUntilDone([reportPath] {
    auto* console = dynamic_cast<ui::ConsoleWindow*>(ui::testing::consoleWindow());
    if (!console || !console->waiting() || QApplication::activeWindow() != console) return false;
    QTest::keyClick(console, Qt::Key_X);
    QTest::keyClick(console, Qt::Key_Space);
    QApplication::processEvents();
    std::ofstream report(reportPath, std::ios::binary);
    report << (console->waiting() ? "waited through other keys" : "ended before Enter") << "\n";
    QWidget* main = ui::testing::widgetOf(quibo::Main);
    report << (main && main->isVisible() ? "main window shown" : "main window not shown") << "\n";
    auto* bar = dynamic_cast<ui::ProgressBar*>(ui::testing::widgetOf(quibo::ProgressBar));
    auto* list = dynamic_cast<ui::ListBox*>(ui::testing::widgetOf(quibo::PhoneList));
    report << "bar at " << bar->value() << (bar->isHidden() ? ", hidden, " : ", shown, ")
           << list->rowCount() << " rows\n";
    report << "console:\n" << console->toPlainText().toStdString();
    report.close();
    QTest::keyClick(console, Qt::Key_Return);
    return true;
  });
}

// Alt+A in the main window, then a name and a number in the prompt.
void addAnEntry() {
  repeatUntilDone([] {
    QWidget* main = ui::testing::widgetOf(quibo::Main);
    if (!main || QApplication::activeWindow() != main) return false;
    QTest::keyClick(main, Qt::Key_A, Qt::AltModifier);
    return true;
  });
  repeatUntilDone([] {
    QWidget* prompt = ui::testing::widgetOf(quibo::PromptWin);
    if (!prompt || QApplication::activeWindow() != prompt) return false;
    QTest::keyClicks(QApplication::focusWidget(), "Zed");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "26");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    return true;
  });
}

// A click handler that changes the book as an operation would, then throws
// before the change is complete.
void changeTheBookThenThrow(ui::ControlId, int, const base::Value&) {
  db::seek_or_fail(0);
  db::write_u8(0);
  db::write_u32(0xFFFFFFFF);
  throw std::runtime_error(kThrownText);
}

// Alt+A in the main window, whose "&add" now runs changeTheBookThenThrow.
void addThrows() {
  repeatUntilDone([] {
    QWidget* main = ui::testing::widgetOf(quibo::Main);
    if (!main || QApplication::activeWindow() != main) return false;
    ui::registerHandler(quibo::AddButton, ui::EVENT_CLICK, changeTheBookThenThrow);
    QTest::keyClick(main, Qt::Key_A, Qt::AltModifier);
    return true;
  });
}

// Once Main is up: what Qt made of the start, then Alt+Q.
void reportTheStart(const std::string& reportPath) {
  repeatUntilDone([reportPath] {
    QWidget* main = ui::testing::widgetOf(quibo::Main);
    if (!main || QApplication::activeWindow() != main) return false;
    std::ofstream report(reportPath, std::ios::binary);
    report << (QGuiApplication::layoutDirection() == Qt::LeftToRight ? "left to right"
                                                                      : "right to left")
           << "\n";
    report << "style " << QApplication::style()->name().toStdString() << "\n";
    report << (qApp->styleSheet().isEmpty() ? "no style sheet" : "a style sheet") << "\n";
    const QRect r = main->frameGeometry();
    report << "main at " << r.x() << "," << r.y() << " size " << r.width() << "x" << r.height()
           << "\n";
    report << "title " << main->windowTitle().toStdString() << "\n";
    report << "arguments";
    const base::Value arguments = ui::programArguments();
    for (std::size_t i = 2; i < arguments.size(); ++i) {
      report << " " << arguments.elements()[i].ToUtf8();
    }
    report << "\n";
    report.close();
    QTest::keyClick(main, Qt::Key_Q, Qt::AltModifier);
    return true;
  });
}

// Reports the error box, then presses its OK button.
void answerTheErrorBox(const std::string& reportPath) {
  repeatUntilDone([reportPath] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || QApplication::activeWindow() != box) return false;
    std::ofstream(reportPath, std::ios::binary)
        << box->windowTitle().toStdString() << ": " << box->text().toStdString() << "\n";
    box->button(QMessageBox::Ok)->click();
    return true;
  });
}

int runAsQuibo(int argc, char** argv) {
  const std::string role = argv[2];
  const std::string programPath = argv[3];
  const std::string reportPath = argv[4];
  ui::initToolkit(argc, argv);
  db::init_engine_state();
  ui::testing::setProgramPath(programPath);
  if (role == kAddAnEntry) addAnEntry();
  if (role == kAddThrows) addThrows();
  if (role == kReportTheStart) {
    reportTheStart(reportPath);
  } else if (role == kAnswerTheErrorBox) {
    answerTheErrorBox(reportPath);
  } else {
    answerTheConsole(reportPath);
  }
  auto* giveUp = new QTimer(qApp);
  giveUp->setSingleShot(true);
  QObject::connect(giveUp, &QTimer::timeout, [] { std::_Exit(kChildGaveUp); });
  giveUp->start(kChildGivesUpMs);
  quibo::startApplication();
}

}  // namespace child

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc >= 5 && std::string(argv[1]) == kChildFlag) return child::runAsQuibo(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
