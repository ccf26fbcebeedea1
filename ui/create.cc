// Creating windows and controls, and registering their handlers.
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "ui/edit_field.h"
#include "ui/list_box.h"
#include "ui/placement.h"
#include "ui/pointer_tracker.h"
#include "ui/progress_bar.h"
#include "ui/push_button.h"
#include "ui/style.h"
#include "ui/text.h"
#include "ui/toolkit.h"
#include "ui/window_frame.h"

namespace ui {
namespace {

Rect screenArea() {
  QRect g = QGuiApplication::primaryScreen()->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

// A parent's area starts at 0, 0 in its own coordinates, while the screen's keeps its global
// origin; createWindow adds the parent's global position later.
Rect clientArea(ControlId parent) {
  const detail::Control* p = detail::findControl(parent);
  if (!p) return screenArea();
  return {0, 0, p->client->width(), p->client->height()};
}

// StrongFocus includes the Tab focus that focusFirstControl looks for. The WS_TABSTOP bit equals
// WS_MAXIMIZEBOX, so it means a tab stop for child controls only.
Qt::FocusPolicy focusFor(std::uint32_t style) {
  return style & WS_TABSTOP ? Qt::StrongFocus : Qt::ClickFocus;
}

QWidget* makeButton(int kind, const base::Value& caption, QWidget* host, std::uint32_t style,
                    ControlId id) {
  auto* button = new PushButton(host);
  if (kind != KIND_GRAPHIC_BUTTON) button->setText(toQString(caption));
  // An auto-default button in a dialog becomes the default one while it has the focus; here the
  // kind alone decides.
  button->setAutoDefault(false);
  button->setDefault(kind == KIND_DEFAULT_BUTTON);
  button->setFocusPolicy(focusFor(style));
  // The handler captures the id by value, so the id has to be drawn before the button is made,
  // although the control is registered after it.
  QObject::connect(button, &QPushButton::clicked,
                   [id] { detail::raiseEvent(id, EVENT_CLICK, detail::kNoParams); });
  return button;
}

QWidget* makeLabel(int kind, const base::Value& caption, QWidget* host) {
  auto* label = new QLabel(host);
  // Without this, QLabel guesses the format, and a caption that looks like HTML would be shown as
  // rich text.
  label->setTextFormat(Qt::PlainText);
  label->setText(toQString(caption));
  label->setWordWrap(true);
  label->setAlignment((kind == KIND_LABEL_CENTRED ? Qt::AlignHCenter : Qt::AlignLeft) |
                      Qt::AlignTop);
  // A press on a label belongs to the window beneath it.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QWidget* makeControl(int kind, const base::Value& caption, QWidget* host, std::uint32_t style,
                     ControlId id) {
  switch (kind) {
    case KIND_PUSH_BUTTON:
    case KIND_DEFAULT_BUTTON:
    case KIND_GRAPHIC_BUTTON: return makeButton(kind, caption, host, style, id);
    case KIND_LIST_BOX: {
      auto* list = new ListBox(host);
      list->setFocusPolicy(focusFor(style));
      return list;
    }
    case KIND_EDIT_FIELD: {
      auto* field = new EditField(host);
      field->setText(toQString(caption));
      field->setFocusPolicy(focusFor(style));
      return field;
    }
    case KIND_PROGRESS_BAR: return new ProgressBar(host);
    // Both label kinds end here, and so does any number not listed above.
    default: return makeLabel(kind, caption, host);
  }
}

ControlId createWindow(const base::Value& caption, ControlId parent, const Rect& place,
                       std::uint32_t style) {
  WindowLook look = windowLook(style);
  ControlId id = detail::nextControlId();
  auto* frame = new WindowFrame(id, look);
  frame->setWindowTitle(toQString(caption));
  Rect r = place;
  if (parent != 0) {
    // create has already turned an unknown parent into 0, so this lookup finds one. With the
    // parent's client area at 100, 80 on the screen, a place of 10, 20 becomes 110, 100.
    QPoint origin = detail::findControl(parent)->client->mapToGlobal(QPoint(0, 0));
    r.x += origin.x();
    r.y += origin.y();
  }
  // move places the outer corner, title bar included, while setGeometry places the area inside the
  // frame. Using setGeometry for a titled window would put its title bar above the requested y.
  if (look.titleBar) {
    frame->move(r.x, r.y);
    frame->resize(r.width, r.height);
  } else {
    frame->setGeometry(r.x, r.y, r.width, r.height);
  }
  // Sized now, not at the first show, because clientArea reads this size when children are placed
  // in a window still hidden.
  frame->client()->setGeometry(frame->contentsRect());
  // Registered with parent 0 even when placed against another window, so it does not count as that
  // window's child.
  return detail::addControl({KIND_WINDOW, 0, frame, frame->client()});
}

ControlId createChild(int kind, const base::Value& caption, ControlId parent, const Rect& place,
                      std::uint32_t style) {
  const detail::Control* p = detail::findControl(parent);
  ControlId id = detail::nextControlId();
  QWidget* widget = makeControl(kind, caption, p->client, style, id);
  widget->setGeometry(place.x, place.y, place.width, place.height);
  // Qt does not show a child added to a window already on screen unless told to; in a hidden
  // window the child appears along with it.
  widget->setVisible(style & WS_VISIBLE);
  if (kind == KIND_DEFAULT_BUTTON) {
    // The cast relies on createWindow, which builds a WindowFrame for each window it registers.
    auto* frame = static_cast<WindowFrame*>(detail::findControl(detail::windowOf(parent))->widget);
    frame->setDefaultButton(static_cast<QPushButton*>(widget));
  }
  return detail::addControl({kind, parent, widget, widget});
}

}  // namespace

ControlId create(int kind, const base::Value& caption, ControlId parent, const base::Value& x,
                 const base::Value& y, const base::Value& width, const base::Value& height,
                 const base::Value& flags) {
  detail::trackPointer();
  ResolvedFlags resolved = resolveFlags(kind, flags);
  Rect place = resolvePlacement(clientArea(parent), x, y, width, height);
  // Done after the placement, which is the same either way, as clientArea also takes the screen
  // for an unknown parent. With parent 0 any kind becomes a window, a label or button kind
  // included.
  if (parent != 0 && !detail::findControl(parent)) parent = 0;
  ControlId id = kind == KIND_WINDOW || parent == 0
                     ? createWindow(caption, parent, place, resolved.style)
                     : createChild(kind, caption, parent, place, resolved.style);
  // Has to follow the creation, which yields the id the handler is stored under.
  if (resolved.autoclose) registerHandler(id, EVENT_CLICK, autoclose);
  return id;
}

void registerHandler(ControlId id, int event, Handler handler) {
  detail::setHandler(id, event, handler);
}

void registerHandler(const std::vector<ControlId>& ids, int event, Handler handler) {
  for (ControlId id : ids) registerHandler(id, event, handler);
}

// Closes the window holding the clicked control; requestClose ignores this while a different modal
// window is on top.
void autoclose(ControlId self, int, const base::Value&) { requestClose(detail::windowOf(self)); }

}  // namespace ui
