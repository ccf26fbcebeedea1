// Driving the toolkit's windows as a user would, from inside their loops:
// running a main window with steps, and answering modal windows from a timer.
#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

#include "ui/kinds.h"

class QWidget;

namespace uitest {

// Processes events until the window is the active one (false on timeout).
bool waitUntilActive(QWidget* window);

// Runs WinMain on the window; steps run once it is shown, then the main
// window is closed (if the steps did not close it).
void runWindow(ui::ControlId window, const std::function<void()>& steps);

// Once the active modal widget satisfies match and is the active window, runs
// action on it (polled; gives up with a test failure and closes the modal
// widget after a timeout).
void whenModal(const std::function<bool(QWidget*)>& match,
               const std::function<void(QWidget*)>& action);

// What a message box showed.
struct SeenBox {
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QWidget* owner = nullptr;
};

// Presses the button in the next message box, recording what it showed.
void answerMessageBox(QMessageBox::StandardButton button, SeenBox* seen = nullptr);

// Clicks the widget through the window system, as a real click comes, so
// that modal blocking applies (QTest's widget clicks bypass it).
void clickThroughWindow(QWidget* target);

// Types text into the focus widget through the input method, as a keyboard
// with any characters would.
void typeText(const QString& text);

// The widget of a control, cast.
template <typename T>
T* widget(ui::ControlId id);

QWidget* widgetOf(ui::ControlId id);

template <typename T>
T* widget(ui::ControlId id) {
  return dynamic_cast<T*>(widgetOf(id));
}

}  // namespace uitest
