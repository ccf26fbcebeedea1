// Dialog units: a horizontal unit is a quarter of the font's average
// character width, measured over the Latin letters.
#pragma once

class QFont;

namespace ui {

// Width of "A".."Z" and "a".."z" over 26, halved with rounding.
int averageCharWidth(const QFont& font);

int dialogUnitsToPixels(int units, int averageWidth);

}  // namespace ui
