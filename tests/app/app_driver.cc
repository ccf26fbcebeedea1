// The application under test, run in the test's own process.
#include "tests/app/app_driver.h"

#include <atomic>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/startup.h"
#include "tests/ui/driver.h"
#include "ui/testing.h"
#include "ui/toolkit.h"

namespace apptest {
namespace {
// Runs the application's window in the test process against a temporary program folder, and plays
// the user's part in its modal prompt. runApplication points the toolkit at the folder, starts the
// application and hands the steps to the window driver. answerPrompt only registers a handler, so
// it comes before the click that opens the prompt; the handler fills the fields and leaves through
// finishPrompt.
std::atomic<int> folderCount{0};
}  // namespace

ProgramFolder::ProgramFolder()
    : path_(std::filesystem::temp_directory_path() /
            ("quibo_app_" + std::to_string(::getpid()) + "_" + std::to_string(folderCount++))) {
  // A reused process id can meet a folder left by an earlier run, so any such folder goes first.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ProgramFolder::~ProgramFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would end the process.
  std::filesystem::remove_all(path_, ignored);
}

void runApplication(const ProgramFolder& folder, const std::function<void()>& steps) {
  ui::testing::setProgramPath(folder.programPath());
  quibo::setUpApplication();
  uitest::runWindow(quibo::Main, steps);
  ui::testing::setProgramPath("");
}

void answerPrompt(const QString& name, const QString& number, Finish finish) {
  uitest::whenModal([](QWidget* w) { return w == uitest::widgetOf(quibo::PromptWin); },
                    [name, number, finish](QWidget* prompt) {
                      auto* nameField = uitest::widget<QLineEdit>(quibo::NameField);
                      auto* numberField = uitest::widget<QLineEdit>(quibo::NumberField);
                      EXPECT_EQ(QApplication::focusWidget(), nameField) << "the prompt opens in the name";
                      uitest::typeText(name);
                      QTest::keyClick(nameField, Qt::Key_Tab);
                      EXPECT_EQ(QApplication::focusWidget(), numberField);
                      uitest::typeText(number);
                      finishPrompt(prompt, finish);
                    });
}

void finishPrompt(QWidget* prompt, Finish finish) {
  auto* nameField = uitest::widget<QLineEdit>(quibo::NameField);
  auto* numberField = uitest::widget<QLineEdit>(quibo::NumberField);
  switch (finish) {
    case Finish::OkClick:
      QTest::mouseClick(uitest::widgetOf(quibo::OkButton), Qt::LeftButton);
      break;
    case Finish::EnterInName:
      // After answerPrompt the focus is in the number, so Shift+Tab goes back to the name before
      // Return is pressed there.
      QTest::keyClick(numberField, Qt::Key_Tab, Qt::ShiftModifier);
      QTest::keyClick(nameField, Qt::Key_Return);
      break;
    case Finish::EnterInNumber: QTest::keyClick(numberField, Qt::Key_Return); break;
    case Finish::CancelClick:
      QTest::mouseClick(uitest::widgetOf(quibo::CancelButton), Qt::LeftButton);
      break;
    case Finish::SystemClose: prompt->close(); break;
  }
}

}  // namespace apptest
