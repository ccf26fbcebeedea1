// Test drivers for the toolkit's windows.
#include "tests/ui/driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/testing.h"
#include "ui/toolkit.h"

namespace uitest {
namespace {
constexpr int kPollMs = 10;
constexpr int kGiveUpMs = 10000;
}  // namespace

QWidget* widgetOf(ui::ControlId id) { return ui::testing::widgetOf(id); }

// Runs the event loop while it waits, so pending show and focus events get delivered.
bool waitUntilActive(QWidget* window) {
  return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

void runWindow(ui::ControlId window, const std::function<void()>& steps) {
  // Queued before WinMain because that call blocks; the steps run inside its loop. A failed wait
  // is only recorded, so the window still gets closed and WinMain can return.
  QTimer::singleShot(0, [window, steps] {
    // A user acts once the window has come up and taken the keyboard.
    EXPECT_TRUE(waitUntilActive(widgetOf(window)));
    steps();
    ui::closeMainWindow();
  });
  ui::WinMain(window, 0);
}

// Returns at once, so call it before the code that opens the modal window and blocks.
void whenModal(const std::function<bool(QWidget*)>& match,
               const std::function<void(QWidget*)>& action) {
  auto* timer = new QTimer;
  auto waited = std::make_shared<int>(0);
  timer->setInterval(kPollMs);
  QObject::connect(timer, &QTimer::timeout, [timer, waited, match, action] {
    QWidget* modal = QApplication::activeModalWidget();
    // A user answers a window once it has come up and taken the keyboard.
    if (modal && modal->isVisible() && QApplication::activeWindow() == modal && match(modal)) {
      // Stopped before the action, which may run an event loop of its own where another tick would
      // act twice.
      timer->stop();
      timer->deleteLater();
      action(modal);
      return;
    }
    *waited += kPollMs;
    // Counts ticks rather than measuring time: at 10 ms each, the 1001st tick without a match
    // gives up.
    if (*waited > kGiveUpMs) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the expected modal window did not open";
      // Ends the modal loop the test is blocked in, so it fails rather than hangs.
      if (modal) modal->close();
    }
  });
  timer->start();
}

void answerMessageBox(QMessageBox::StandardButton button, SeenBox* seen) {
  whenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
            [button, seen](QWidget* w) {
              auto* box = static_cast<QMessageBox*>(w);
              // Recorded before the click, which may close the box. The caller's SeenBox must live
              // until then.
              if (seen) {
                seen->text = box->text();
                seen->title = box->windowTitle();
                seen->icon = box->icon();
                seen->buttons = box->standardButtons();
                seen->owner = box->parentWidget();
              }
              QAbstractButton* b = box->button(button);
              if (b) {
                b->click();
              } else {
                ADD_FAILURE() << "the message box has no such button";
                box->close();
              }
            });
}

void clickThroughWindow(QWidget* target) {
  QWidget* window = target->window();
  QPoint at = target->mapTo(window, target->rect().center());
  // Needs a window already shown, since windowHandle is null before the native window exists.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

void typeText(const QString& text) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QInputMethodEvent event;
  // The whole string arrives in one event, without key presses.
  event.setCommitString(text);
  QApplication::sendEvent(focus, &event);
}

}  // namespace uitest
