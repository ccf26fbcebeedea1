// The message numbers and key masks that mouse events carry to handlers.
#pragma once

#include <QEvent>
#include <Qt>

namespace ui {

inline constexpr int WM_MOUSEMOVE = 0x200;
inline constexpr int WM_LBUTTONDOWN = 0x201;
inline constexpr int WM_LBUTTONUP = 0x202;
inline constexpr int WM_LBUTTONDBLCLK = 0x203;
inline constexpr int WM_RBUTTONDOWN = 0x204;
inline constexpr int WM_RBUTTONUP = 0x205;
inline constexpr int WM_RBUTTONDBLCLK = 0x206;
inline constexpr int WM_MBUTTONDOWN = 0x207;
inline constexpr int WM_MBUTTONUP = 0x208;
inline constexpr int WM_MBUTTONDBLCLK = 0x209;
inline constexpr int WM_MOUSEWHEEL = 0x20A;

inline constexpr int MK_LBUTTON = 0x1;
inline constexpr int MK_RBUTTON = 0x2;
inline constexpr int MK_SHIFT = 0x4;
inline constexpr int MK_CONTROL = 0x8;
inline constexpr int MK_MBUTTON = 0x10;

// The message for a Qt mouse event of that type and button; 0 for none.
int mouseMessage(QEvent::Type type, Qt::MouseButton button);

// The key mask from the buttons held and the keyboard modifiers.
int mouseKeyMask(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

}  // namespace ui
