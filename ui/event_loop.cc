// The main routine, modal windows and closing. One main window runs at a
// time; each modal window runs its own nested loop on top of it.
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include "ui/activation.h"
#include "ui/pointer_tracker.h"
#include "ui/testing.h"
#include "ui/toolkit.h"

namespace ui {
namespace {

struct Loop {
  ControlId window = 0;
  QEventLoop loop;
  bool closed = false;
};

ControlId mainWindow = 0;
Loop* mainLoop = nullptr;
std::vector<Loop*> modalLoops;

void endLoop(Loop& l) {
  l.closed = true;
  l.loop.quit();
}

void runUntilClosed(Loop& l) {
  if (!l.closed) l.loop.exec();
}

Loop* modalLoopOf(ControlId window) {
  for (Loop* l : modalLoops) {
    if (l->window == window) return l;
  }
  return nullptr;
}

void showAndActivate(QWidget* w) {
  w->show();
  w->raise();
  // Without a window manager, showing does not activate.
  detail::activate(w);
}

// The first enabled control that Tab would reach.
void focusFirstControl(ControlId window) {
  for (ControlId id : detail::childrenOf(window)) {
    QWidget* w = detail::findControl(id)->widget;
    if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void releaseToolkit() {
  endMouseCapture();
  detail::releaseAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  detail::stopTrackingPointer();
  mainWindow = 0;
}

}  // namespace

void WinMain(ControlId window, int) {
  const detail::Control* c = detail::findControl(window);
  if (!c) return;
  mainWindow = window;
  Loop l;
  l.window = window;
  mainLoop = &l;
  detail::raiseEvent(window, EVENT_OPEN, detail::kNoParams);
  if (!l.closed) {
    showAndActivate(c->widget);
    runUntilClosed(l);
  }
  mainLoop = nullptr;
  releaseToolkit();
}

void openModalAndWait(ControlId window) {
  const detail::Control* c = detail::findControl(window);
  if (!c || modalLoopOf(window)) return;
  QPointer<QWidget> previous = detail::activeWindow();
  QWidget* frame = c->widget;
  frame->setWindowModality(Qt::ApplicationModal);
  Loop l;
  l.window = window;
  modalLoops.push_back(&l);
  showAndActivate(frame);
  focusFirstControl(window);
  runUntilClosed(l);
  modalLoops.pop_back();
  // Nobody else gives the activation back when the modal window has gone.
  if (previous && previous->isVisible()) detail::activate(previous);
}

void requestClose(ControlId id) {
  ControlId window = detail::windowOf(id);
  const detail::Control* c = detail::findControl(window);
  if (!c) return;
  // While a modal window is open, no other window closes.
  if (!modalLoops.empty() && modalLoops.back()->window != window) return;
  c->widget->hide();
  if (Loop* modal = modalLoopOf(window)) {
    endLoop(*modal);
  } else if (window == mainWindow && mainLoop) {
    endLoop(*mainLoop);
  }
}

void closeMainWindow() {
  if (mainWindow != 0) requestClose(mainWindow);
}

namespace testing {
void releaseAll() { releaseToolkit(); }
}  // namespace testing

}  // namespace ui
