// What a user does in the main window during a test: clicking its buttons and
// rows, answering the edit prompt; and a watch on the boxes and prompts that
// come up meanwhile.
#pragma once

#include <QObject>
#include <QString>

#include "tests/app/app_driver.h"
#include "ui/kinds.h"

namespace apptest {

// Clicks a button of Main through the window system.
void clickButton(ui::ControlId button);

// Answers the add prompt with name and number, then clicks "&add".
void addEntry(const QString& name, const QString& number, Finish finish = Finish::OkClick);

// Clicks row (from 1) of PhoneList.
void clickRow(int row);

// What the edit prompt showed when it opened.
struct EditPromptSeen {
  bool opened = false;
  bool nameEnabled = true;
  QString name;
  QString number;
  bool numberFocusedAndSelected = false;
};

// Answers the next prompt as the edit prompt: replaces the number by typing
// (an empty number by erasing it), then finishes. OkClick, EnterInNumber,
// CancelClick and SystemClose apply.
void answerEditPrompt(const QString& number, Finish finish, EditPromptSeen* seen);

// Counts the message boxes and prompts shown while it lives.
class WindowWatch : public QObject {
 public:
  WindowWatch();
  ~WindowWatch() override;
  int messageBoxes = 0;
  int prompts = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace apptest
