// Default styles per kind and the style flags of `create`.
#include "ui/style.h"

#include "ui/kinds.h"
#include "ui/text.h"

namespace ui {
namespace {

// Works out a control's style bits from its kind and the flags value, and reads a window's framing
// from such bits. resolveFlags starts from defaultStyle and then keeps, extends or replaces it
// according to the form of the flags. No state is kept between calls.
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;

std::uint32_t orOfList(const base::Value& flags) {
  std::uint32_t style = 0;
  for (const base::Value& e : flags.elements()) {
    // Going through int64 lets a negative number wrap to its 32-bit pattern, -1 to 0xFFFFFFFF;
    // converting a negative double straight to unsigned is undefined.
    if (e.is_number()) style |= static_cast<std::uint32_t>(static_cast<std::int64_t>(e.number()));
  }
  return style;
}

}  // namespace

std::uint32_t defaultStyle(int kind) {
  switch (kind) {
    case KIND_WINDOW: return WS_OVERLAPPEDWINDOW;
    case KIND_PUSH_BUTTON: return kChild | WS_TABSTOP | BS_PUSHBUTTON;
    case KIND_DEFAULT_BUTTON: return kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
    case KIND_LIST_BOX: return kChild | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOTIFY;
    case KIND_EDIT_FIELD: return kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    case KIND_LABEL_LEFT: return kChild | SS_LEFT;
    case KIND_LABEL_CENTRED: return kChild | SS_CENTER;
    case KIND_GRAPHIC_BUTTON: return kChild | WS_TABSTOP | BS_PUSHBUTTON;
    case KIND_PROGRESS_BAR: return kChild;
    default: return kChild;
  }
}

ResolvedFlags resolveFlags(int kind, const base::Value& flags) {
  ResolvedFlags r{defaultStyle(kind), false};
  // Tested first because a text is also a sequence: orOfList would combine its character codes as
  // flags. A graphic button given this text therefore gets no BS_BITMAP.
  if (flags.is_sequence() && flags == text("autoclose")) {
    r.autoclose = true;
  } else if (kind == KIND_GRAPHIC_BUTTON) {
    // Flags name the image; without one the face stays blank.
    r.style |= BS_BITMAP;
  } else if (flags.is_number()) {
    r.style |= static_cast<std::uint32_t>(static_cast<std::int64_t>(flags.number()));
  } else {
    // Replacement drops WS_CHILD and WS_VISIBLE too unless the list names them; an empty list
    // gives 0.
    r.style = orOfList(flags);
  }
  return r;
}

WindowLook windowLook(std::uint32_t style) {
  WindowLook look;
  // WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask must match; WS_BORDER alone
  // means a thin border.
  look.titleBar = (style & WS_CAPTION) == WS_CAPTION;
  look.thinBorder = !look.titleBar && (style & WS_BORDER) != 0;
  look.sizingFrame = (style & WS_THICKFRAME) != 0;
  look.systemMenu = look.titleBar && (style & WS_SYSMENU) != 0;
  // Both boxes need the system menu, which itself needs a title bar.
  look.minimizeBox = look.systemMenu && (style & WS_MINIMIZEBOX) != 0;
  look.maximizeBox = look.systemMenu && (style & WS_MAXIMIZEBOX) != 0;
  return look;
}

}  // namespace ui
