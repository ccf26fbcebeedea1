// The numbers the toolkit's callers use: control kinds, event codes, mouse
// messages, window styles and the placement markers.
#pragma once

#include <cstdint>

#include "base/value.h"

namespace ui {

using ControlId = int;

// Control kinds.
inline constexpr int KIND_WINDOW = 1;
inline constexpr int KIND_PUSH_BUTTON = 2;
inline constexpr int KIND_DEFAULT_BUTTON = 3;
inline constexpr int KIND_LIST_BOX = 8;
inline constexpr int KIND_EDIT_FIELD = 14;
inline constexpr int KIND_LABEL_LEFT = 16;
inline constexpr int KIND_LABEL_CENTRED = 18;
inline constexpr int KIND_GRAPHIC_BUTTON = 29;
inline constexpr int KIND_PROGRESS_BAR = 36;

// Event codes.
inline constexpr int EVENT_MOUSE = 3;
inline constexpr int EVENT_CLICK = 4;
inline constexpr int EVENT_OPEN = 13;

// The message numbers and key masks that mouse events carry to handlers, as
// {message, x, y, key mask, wheel turn}.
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

// Window styles.
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

inline constexpr std::uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr std::uint32_t BS_BITMAP = 0x80;
inline constexpr std::uint32_t LBS_NOTIFY = 0x1;
inline constexpr std::uint32_t LBS_USETABSTOPS = 0x80;
inline constexpr std::uint32_t LBS_NOINTEGRALHEIGHT = 0x100;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr std::uint32_t SS_LEFT = 0x0;
inline constexpr std::uint32_t SS_CENTER = 0x1;

// Message-box styles and the answers.
inline constexpr int MB_OK = 0x0;
inline constexpr int MB_OKCANCEL = 0x1;
inline constexpr int MB_YESNOCANCEL = 0x3;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONEXCLAMATION = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Font attributes of setControlFont.
inline constexpr int FONT_BOLD = 1;
inline constexpr int FONT_ITALIC = 2;
inline constexpr int FONT_UNDERLINE = 4;
inline constexpr int FONT_STRIKEOUT = 8;

// Placement markers: {EDGE_EXTENT, n} is a size reaching to n pixels from the
// parent's far edge, {EDGE_POSITION, n} a position n pixels from it.
inline const base::Value EDGE_EXTENT = base::Value(base::Value::Sequence{base::Value(-1)});
inline const base::Value EDGE_POSITION = base::Value(base::Value::Sequence{base::Value(-2)});

}  // namespace ui
