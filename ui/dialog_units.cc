// Average character width and dialog units.
#include "ui/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace ui {
namespace {
// Measures a font's average letter width and scales dialog units by it.
constexpr int kHorizontalUnitsPerChar = 4;
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
}  // namespace

int averageCharWidth(const QFont& font) {
  int width = QFontMetrics(font).horizontalAdvance(QString::fromLatin1(kLetters));
  return (width / 26 + 1) / 2;
}

int dialogUnitsToPixels(int units, int averageWidth) {
  // Multiplied before dividing, so 3 units at width 7 give 21 / 4 = 5 pixels.
  return units * averageWidth / kHorizontalUnitsPerChar;
}

}  // namespace ui
