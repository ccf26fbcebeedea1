// Texts as db::Value, converted to and from QString through UTF-32 so that
// characters outside the Basic Multilingual Plane survive.
#include "ui/text.h"

namespace ui {

db::Value text(std::string_view utf8) { return db::Value::FromUtf8(utf8); }

db::Value concat(const db::Value& a, const db::Value& b) {
  db::Value::Sequence joined = a.is_sequence() ? a.elements() : db::Value::Sequence{};
  if (b.is_sequence()) joined.insert(joined.end(), b.elements().begin(), b.elements().end());
  return db::Value(std::move(joined));
}

QString toQString(const db::Value& text) {
  if (!text.is_sequence()) return QString::number(text.number());
  // At most two UTF-16 units a character, written in place.
  QString out(2 * static_cast<qsizetype>(text.elements().size()), Qt::Uninitialized);
  QChar* at = out.data();
  for (const db::Value& e : text.elements()) {
    const char32_t c = db::Value::CodeOf(e);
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

db::Value fromQString(const QString& text) { return db::Value::FromCodes(text.toStdU32String()); }

}  // namespace ui
