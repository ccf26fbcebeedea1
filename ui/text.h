// Texts as they cross the toolkit: db::Value sequences of character codes,
// and their conversion to and from Qt's strings.
#pragma once

#include <string_view>

#include <QString>

#include "db/value.h"

namespace ui {

// A text Value from UTF-8.
db::Value text(std::string_view utf8);

// The two texts joined, a after b.
db::Value concat(const db::Value& a, const db::Value& b);

QString toQString(const db::Value& text);
db::Value fromQString(const QString& text);

}  // namespace ui
