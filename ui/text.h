// Texts as they cross the toolkit: base::Value sequences of character codes,
// and their conversion to and from Qt's strings.
#pragma once

#include <string_view>

#include <QString>

#include "base/value.h"

namespace ui {

// A text Value from UTF-8.
base::Value text(std::string_view utf8);

// The two texts joined, b after a; a number joins as its digits.
base::Value concat(const base::Value& a, const base::Value& b);

QString toQString(const base::Value& text);
base::Value fromQString(const QString& text);

}  // namespace ui
