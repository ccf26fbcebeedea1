// Placement along one axis at a time: the position first, then the size that
// may depend on it, except for centring, which needs the size first.
#include "ui/placement.h"

#include <cmath>

#include "ui/kinds.h"
#include "ui/text.h"

namespace ui {
namespace {

struct Axis {
  int origin;  // the area's left or top
  int extent;  // the area's width or height
};

bool isCenter(const base::Value& v) { return v.is_sequence() && v == text("center"); }

// Whole part, towards zero.
int whole(double x) { return static_cast<int>(std::trunc(x)); }

bool isWhole(const base::Value& v) { return v.is_number() && v.number() == std::trunc(v.number()); }

// A lone number: whole numbers are pixels, 0 < f < 1 is a fraction of the extent.
int numberPart(const base::Value& v, int extent) {
  double n = v.number();
  if (n > 0 && n < 1) return whole(n * extent);
  return whole(n);
}

enum class PairKind { Fraction, EdgeExtent, EdgePosition };

struct Pair {
  PairKind kind = PairKind::Fraction;
  int fractionPixels = 0;  // the fraction's share of the extent
  int offset = 0;
};

bool isPair(const base::Value& v) { return v.is_sequence() && v.size() == 2; }

// In {f, n} the whole number is the offset and the other element the fraction,
// in whichever order they come.
Pair readPair(const base::Value& v, int extent) {
  const base::Value& a = v.elements()[0];
  const base::Value& b = v.elements()[1];
  Pair p;
  if (a == EDGE_EXTENT || a == EDGE_POSITION) {
    p.kind = a == EDGE_EXTENT ? PairKind::EdgeExtent : PairKind::EdgePosition;
    p.offset = b.is_number() ? whole(b.number()) : 0;
    return p;
  }
  if (!a.is_number() || !b.is_number()) return p;
  bool aIsFraction = !isWhole(a) || isWhole(b);
  const base::Value& fraction = aIsFraction ? a : b;
  const base::Value& offset = aIsFraction ? b : a;
  p.fractionPixels = whole(fraction.number() * extent);
  p.offset = whole(offset.number());
  return p;
}

int resolvePosition(const Axis& axis, const base::Value& v) {
  if (v.is_number()) return axis.origin + numberPart(v, axis.extent);
  if (!isPair(v)) return axis.origin;
  Pair p = readPair(v, axis.extent);
  if (p.kind == PairKind::Fraction) return axis.origin + p.fractionPixels + p.offset;
  return axis.origin + axis.extent + p.offset;
}

int resolveSize(const Axis& axis, const base::Value& v, int position) {
  if (v.is_number()) return numberPart(v, axis.extent);
  if (!isPair(v)) return 0;
  Pair p = readPair(v, axis.extent);
  switch (p.kind) {
    case PairKind::Fraction: return p.fractionPixels + p.offset;
    case PairKind::EdgeExtent: return axis.origin + axis.extent + p.offset - position;
    case PairKind::EdgePosition: return axis.extent + p.offset;
  }
  return 0;
}

struct Span {
  int position;
  int size;
};

Span resolveAxis(const Axis& axis, const base::Value& position, const base::Value& size) {
  if (isCenter(position)) {
    int s = resolveSize(axis, size, axis.origin);
    return {axis.origin + axis.extent / 2 - s / 2, s};
  }
  int p = resolvePosition(axis, position);
  return {p, resolveSize(axis, size, p)};
}

}  // namespace

Rect resolvePlacement(const Rect& area, const base::Value& x, const base::Value& y,
                      const base::Value& width, const base::Value& height) {
  Span h = resolveAxis({area.x, area.width}, x, width);
  Span v = resolveAxis({area.y, area.height}, y, height);
  return {h.position, v.position, h.size, v.size};
}

}  // namespace ui
