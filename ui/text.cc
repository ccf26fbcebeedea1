// Texts as base::Value, converted to and from QString through UTF-32 so that
// characters outside the Basic Multilingual Plane survive.
#include "ui/text.h"

namespace ui {

base::Value text(std::string_view utf8) { return base::Value::FromUtf8(utf8); }

base::Value concat(const base::Value& a, const base::Value& b) {
  base::Value::Sequence joined;
  joined.reserve(a.size() + b.size());
  a.AppendAsText(joined);
  b.AppendAsText(joined);
  return base::Value(std::move(joined));
}

QString toQString(const base::Value& text) {
  if (text.is_number()) return QString::fromStdString(base::NumberText(text.number()));
  // At most two UTF-16 units a character, written in place.
  QString out(2 * static_cast<qsizetype>(text.elements().size()), Qt::Uninitialized);
  QChar* at = out.data();
  for (const base::Value& e : text.elements()) {
    const char32_t c = base::Value::CodeOf(e);
    if (QChar::requiresSurrogates(c)) {
      *at++ = QChar(QChar::highSurrogate(c));
      *at++ = QChar(QChar::lowSurrogate(c));
    } else {
      *at++ = QChar(static_cast<char16_t>(c));
    }
  }
  out.truncate(at - out.constData());
  return out;
}

base::Value fromQString(const QString& text) { return base::Value::FromCodes(text.toStdU32String()); }

}  // namespace ui
