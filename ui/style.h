// What the flags argument of `create` makes of a kind's default style, and
// how a top-level window looks with a given style. Pure.
#pragma once

#include <cstdint>

#include "base/value.h"

namespace ui {

struct ResolvedFlags {
  std::uint32_t style = 0;
  bool autoclose = false;  // the toolkit's close handler goes on the control
};

std::uint32_t defaultStyle(int kind);

// A number adds to the default style, a list of numbers replaces it, the
// text "autoclose" keeps it. A graphic button's flags name its image.
ResolvedFlags resolveFlags(int kind, const base::Value& flags);

// How a top-level window is framed.
struct WindowLook {
  bool titleBar = false;
  bool thinBorder = false;
  bool sizingFrame = false;
  bool minimizeBox = false;
  bool maximizeBox = false;
  bool systemMenu = false;
};

WindowLook windowLook(std::uint32_t style);

// The width of the border drawn around a window without a title bar.
inline constexpr int kThinBorder = 1;

}  // namespace ui
