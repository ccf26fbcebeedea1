/*
 * Plays the user of the main window by sending mouse and key events to the real widgets. An answer
 * to a prompt is registered before the click that opens it, because that click does not return
 * until the prompt has closed. The widgets are looked up through the program's global ids, so
 * these functions need a running application. The watch counts windows by listening to the show
 * events of the whole application.
 */
#include "tests/app/user_actions.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "tests/ui/driver.h"
#include "ui/list_box.h"

namespace apptest {

void clickButton(ui::ControlId button) { uitest::clickThroughWindow(uitest::widgetOf(button)); }

void addEntry(const QString& name, const QString& number, Finish finish) {
  answerPrompt(name, number, finish);
  clickButton(quibo::AddButton);
}

void clickRow(int row) {
  auto* list = uitest::widget<ui::ListBox>(quibo::PhoneList);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(row >= 1 && row <= list->count()) << "row " << row;
  // A row outside the visible part has no point to click, so it is scrolled into view first.
  list->scrollTo(list->model()->index(row - 1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->rowRect(row - 1).center());
}

void answerEditPrompt(const QString& number, Finish finish, EditPromptSeen* seen) {
  uitest::whenModal(
      [](QWidget* w) { return w == uitest::widgetOf(quibo::PromptWin); },
      [number, finish, seen](QWidget* prompt) {
        auto* nameField = uitest::widget<QLineEdit>(quibo::NameField);
        auto* numberField = uitest::widget<QLineEdit>(quibo::NumberField);
        seen->opened = true;
        seen->nameEnabled = nameField->isEnabled();
        seen->name = nameField->text();
        seen->number = numberField->text();
        // With an empty number both texts are empty, so only the focus decides.
        seen->numberFocusedAndSelected = QApplication::focusWidget() == numberField &&
                                         numberField->selectedText() == numberField->text();
        // Typing nothing would leave the old number, so it is selected and erased.
        if (number.isEmpty()) {
          QTest::keyClick(numberField, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClick(numberField, Qt::Key_Backspace);
        } else {
          uitest::typeText(number);
        }
        // Fails the test but still closes the prompt, which would otherwise block the caller.
        if (finish == Finish::EnterInName) {
          ADD_FAILURE() << "the name cannot take Enter in the edit prompt";
          prompt->close();
          return;
        }
        finishPrompt(prompt, finish);
      });
}

WindowWatch::WindowWatch() { qApp->installEventFilter(this); }
WindowWatch::~WindowWatch() { qApp->removeEventFilter(this); }

bool WindowWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    if (qobject_cast<QMessageBox*>(watched)) ++messageBoxes;
    if (watched == uitest::widgetOf(quibo::PromptWin)) ++prompts;
  }
  // Returning false lets the event go on to its widget.
  return false;
}

}  // namespace apptest
