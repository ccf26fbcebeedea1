// Controls are numbered from 1 in the order they are created; a window owns
// the widgets of its controls, so destroying the windows destroys them all.
#include "ui/registry.h"

#include <map>
#include <utility>

#include <QWidget>

#include "ui/guard.h"

namespace ui::detail {
namespace {

// Stores controls in a vector, where id n sits at index n - 1, and handlers in a map keyed by id
// and event. Parent links join the two levels of lookup: windowOf follows them up to a control
// whose parent is 0, and childrenOf scans the table for them. Entries leave only through
// releaseAll, after which numbering restarts at 1.
std::vector<Control>& controls() {
  static std::vector<Control> table;
  return table;
}

std::map<std::pair<ControlId, int>, Handler>& handlers() {
  static std::map<std::pair<ControlId, int>, Handler> table;
  return table;
}

}  // namespace

ControlId nextControlId() { return static_cast<ControlId>(controls().size() + 1); }

ControlId addControl(const Control& control) {
  controls().push_back(control);
  return static_cast<ControlId>(controls().size());
}

// The pointer goes into the vector, so a later addControl may invalidate it; keep the id instead.
const Control* findControl(ControlId id) {
  if (id < 1 || id > static_cast<ControlId>(controls().size())) return nullptr;
  return &controls()[static_cast<std::size_t>(id - 1)];
}

ControlId windowOf(ControlId id) {
  const Control* c = findControl(id);
  while (c && c->parent != 0) {
    id = c->parent;
    c = findControl(id);
  }
  // An unknown id, or a parent link that leads to none, gives 0.
  return c ? id : 0;
}

std::vector<ControlId> childrenOf(ControlId window) {
  std::vector<ControlId> children;
  for (std::size_t i = 0; i < controls().size(); ++i) {
    if (controls()[i].parent == window) children.push_back(static_cast<ControlId>(i + 1));
  }
  return children;
}

void setHandler(ControlId id, int event, Handler handler) { handlers()[{id, event}] = handler; }

void raiseEvent(ControlId id, int event, const base::Value& params) {
  auto it = handlers().find({id, event});
  // find() adds no entry for events without a handler, and a null handler is skipped like a
  // missing one.
  if (it != handlers().end() && it->second) guarded([&] { it->second(id, event, params); });
}

void releaseAll() {
  handlers().clear();
  // Both tables are emptied before any widget is deleted, so events raised during destruction find
  // neither control nor handler.
  std::vector<Control> old = std::move(controls());
  controls().clear();
  for (const Control& c : old) {
    if (c.parent == 0) delete c.widget;
  }
}

}  // namespace ui::detail
