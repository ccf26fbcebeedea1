// Value construction, text conversion and the key order.
#include "base/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace base {
namespace {


// Turns bytes into sequences of character codes and back, and orders and prints values. Both byte
// readers step through their input with decode_utf8 and differ in how they take an invalid
// sequence: FromUtf8 stores one U+FFFD for the decoded length, FromSystemText one escape code for
// a single byte. On the way out CodeOf replaces whatever is no code point before append_utf8
// encodes it, so append_utf8 checks nothing itself. Equality rests on compare, so it cannot drift
// from the key order.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A byte that is no part of a valid sequence stands in a system text as the
// code kByteEscape + byte, from kFirstByteEscape to kLastByteEscape.
constexpr char32_t kByteEscape = 0xDC00;
constexpr char32_t kFirstByteEscape = 0xDC80;
constexpr char32_t kLastByteEscape = 0xDCFF;

// One UTF-8 sequence at text[i]: its code point and its length in bytes.
// Bytes that are no valid sequence give U+FFFD, not valid, with the length
// that FromUtf8 takes for that one U+FFFD.
struct Decoded {
  char32_t code;
  std::size_t length;
  bool valid;
};

Decoded decode_utf8(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  int extra;
  char32_t c;
  // The smallest code that needs this many bytes; anything below it was encoded longer than
  // necessary.
  char32_t min;
  if (b0 < 0x80) {
    return {b0, 1, true};
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    return {kReplacementCharacter, 1, false};
  }
  // The last byte read below is at i + extra, so it must lie inside the text. With E2 82 at the
  // very end, E2 fails here with length 1, then 82 fails as a lead byte, which makes two U+FFFD in
  // FromUtf8.
  if (i + extra >= text.size()) return {kReplacementCharacter, 1, false};
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {kReplacementCharacter, 1, false};
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  const std::size_t length = static_cast<std::size_t>(extra) + 1;
  // The bytes are well formed here but the code is not allowed, so the whole sequence is taken as
  // one error. C0 80 decodes to 0, below the minimum 0x80: FromUtf8 gives one U+FFFD for both
  // bytes.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return {kReplacementCharacter, length, false};
  }
  return {c, length, true};
}

}  // namespace

Value Value::FromUtf8(std::string_view text) {
  Sequence codes;
  // Each step takes at least one byte, so the byte count is an upper bound for the number of
  // codes.
  codes.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_utf8(text, i);
    codes.emplace_back(static_cast<double>(d.code));
    i += d.length;
  }
  return Value(std::move(codes));
}

Value Value::FromSystemText(std::string_view bytes) {
  Sequence codes;
  codes.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = decode_utf8(bytes, i);
    if (d.valid) {
      codes.emplace_back(static_cast<double>(d.code));
      i += d.length;
    } else {
      // Bytes below 0x80 always decode as valid, so the code lands in U+DC80 to U+DCFF: FF becomes
      // U+DCFF. Only one byte is taken, whatever d.length says, because each byte needs its own
      // code to be restored; C0 80 becomes U+DCC0 and U+DC80.
      codes.emplace_back(static_cast<double>(kByteEscape + static_cast<unsigned char>(bytes[i])));
      ++i;
    }
  }
  return Value(std::move(codes));
}

Value Value::FromCodes(const std::u32string& codes) {
  Sequence out;
  out.reserve(codes.size());
  // Codes are stored unchecked; one that is no valid code point is replaced only when the value is
  // read as text.
  for (char32_t c : codes) out.emplace_back(static_cast<double>(c));
  return Value(std::move(out));
}

bool Value::is_integer() const {
  if (!is_number()) return false;
  const double x = number();
  // NaN fails the comparisons and infinity the bounds, so neither counts as an integer.
  return x >= kMinInteger && x <= kMaxInteger && x == std::floor(x);
}

std::u32string Value::ToCodes() const {
  if (is_number()) {
    const std::string digits = NumberText(number());
    return std::u32string(digits.begin(), digits.end());
  }
  std::u32string out;
  out.reserve(elements().size());
  for (const Value& e : elements()) out += CodeOf(e);
  return out;
}

void Value::AppendAsText(Sequence& text) const {
  if (is_number()) {
    // A char converts to a number as its character code, so 25 appends 50 and 53, not 2 and 5.
    for (const char c : NumberText(number())) text.emplace_back(c);
  } else {
    text.insert(text.end(), elements().begin(), elements().end());
  }
}

std::string Value::ToUtf8() const {
  if (is_number()) return NumberText(number());
  std::string out;
  out.reserve(elements().size());
  for (const Value& e : elements()) append_utf8(out, CodeOf(e));
  return out;
}

std::string Value::ToSystemText() const {
  std::string out;
  // A number has no bytes to restore and gives an empty string, unlike in ToUtf8.
  if (!is_sequence()) return out;
  out.reserve(elements().size());
  for (const Value& e : elements()) {
    const double x = e.is_number() ? e.number() : 0;
    // The range is tested before the cast, which keeps the cast defined. A fraction such as
    // 56448.5 lies in the range but fails the last test, and so is written as U+FFFD like a nested
    // sequence.
    if (x >= kFirstByteEscape && x <= kLastByteEscape && x == static_cast<char32_t>(x)) {
      out += static_cast<char>(static_cast<char32_t>(x) - kByteEscape);
    } else {
      append_utf8(out, CodeOf(e));
    }
  }
  return out;
}

std::string NumberText(double x) {
  // Every whole number up to 2^53 is held exactly; above it the digits in
  // fixed form would only spell out rounding.
  constexpr double kLargestExactWhole = 9007199254740992.0;
  const bool whole = std::isfinite(x) && x == std::trunc(x) && std::fabs(x) <= kLargestExactWhole;
  // The shortest form of any double takes at most 24 characters.
  char text[32];
  // Fixed form has to be asked for: left to choose the shortest, to_chars would write 100000 as
  // "1e+05". A whole number here has at most 16 digits and a sign, so it fits the buffer as well.
  char* const end = whole ? std::to_chars(text, std::end(text), x, std::chars_format::fixed).ptr
                          : std::to_chars(text, std::end(text), x).ptr;
  return std::string(text, end);
}

bool operator==(const Value& a, const Value& b) { return compare(a, b) == 0; }

int compare(const Value& a, const Value& b) {
  // The kind decides before any content, so even an empty sequence sorts after every number.
  if (a.is_number() != b.is_number()) return a.is_number() ? -1 : 1;
  if (a.is_number()) {
    return compare_numbers(a.number(), b.number());
  }
  const Value::Sequence& s = a.elements();
  const Value::Sequence& t = b.elements();
  const std::size_t common = s.size() < t.size() ? s.size() : t.size();
  for (std::size_t i = 0; i < common; ++i) {
    // The first difference decides, whatever the lengths: {1, 3} sorts after {1, 2, 9}. Lengths
    // count only when all common elements are equal, which puts {1, 2} before {1, 2, 0}.
    if (const int c = compare(s[i], t[i]); c != 0) return c;
  }
  return s.size() < t.size() ? -1 : (s.size() > t.size() ? 1 : 0);
}

std::string describe(const Value& v) {
  if (v.is_number()) {
    if (v.is_integer()) return std::to_string(static_cast<std::int64_t>(v.number()));
    char buf[40];
    // Seventeen significant digits tell any two different finite doubles apart, at the price of
    // output such as 0.10000000000000001 for 0.1.
    std::snprintf(buf, sizeof buf, "%.17g", v.number());
    return buf;
  }
  std::string out = "{";
  for (std::size_t i = 0; i < v.elements().size(); ++i) {
    if (i) out += ", ";
    out += describe(v.elements()[i]);
  }
  return out + "}";
}

}  // namespace base
