// The toolkit's table of windows and controls and of their handlers.
#pragma once

#include <vector>

#include "base/value.h"
#include "ui/kinds.h"

class QWidget;

namespace ui {

// handler(self, event, params): self is the control the event happened on.
using Handler = void (*)(ControlId self, int event, const base::Value& params);

namespace detail {

struct Control {
  int kind = 0;
  ControlId parent = 0;
  QWidget* widget = nullptr;  // the control itself, or a window's frame
  QWidget* client = nullptr;  // a window's client area; the control otherwise
};

// The id the next control will get, and adding it.
ControlId nextControlId();
ControlId addControl(const Control& control);
// Null for an id that names nothing.
const Control* findControl(ControlId id);
// The top-level window that contains the control (itself for a window).
ControlId windowOf(ControlId id);
// The controls whose parent is the window, in the order they were created.
std::vector<ControlId> childrenOf(ControlId window);

void setHandler(ControlId id, int event, Handler handler);
// Calls the handler of that control and event, when there is one.
void raiseEvent(ControlId id, int event, const base::Value& params);
// The parameters of an event that carries none: clicks and the open event.
inline const base::Value kNoParams = base::Value(base::Value::Sequence{});

// Destroys every window and forgets every control and handler.
void releaseAll();

}  // namespace detail
}  // namespace ui
