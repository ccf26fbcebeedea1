// The message number and key mask of a Qt mouse event, as mouse handlers get
// them (the numbers are in kinds.h).
#pragma once

#include <QEvent>
#include <Qt>

#include "ui/kinds.h"

namespace ui {

// The message for a Qt mouse event of that type and button; 0 for none.
int mouseMessage(QEvent::Type type, Qt::MouseButton button);

// The key mask from the buttons held and the keyboard modifiers.
int mouseKeyMask(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

}  // namespace ui
