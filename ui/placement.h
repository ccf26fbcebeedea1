// Where a new window or control goes: the placement values of `create`
// resolved against the parent's client area. Pure, so it is testable alone.
#pragma once

#include "base/value.h"

namespace ui {

// A rectangle in pixels: the parent's usable client area, or the result.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Each value is a pixel count, a fraction of the area, {fraction, offset},
// {EDGE_EXTENT, n}, {EDGE_POSITION, n} or the text "center". Positions come
// out in the area's coordinates (its origin added).
Rect resolvePlacement(const Rect& area, const base::Value& x, const base::Value& y,
                      const base::Value& width, const base::Value& height);

}  // namespace ui
