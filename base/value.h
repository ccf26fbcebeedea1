// The program's universal data value: a number or a sequence of values.
// Texts are sequences of character codes; the engine keeps Values as the keys
// and data of its records, the toolkit shows and takes them as texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace base {

// Bounds of the integer range: a number whose value is whole and within them
// counts as an integer, however it was produced.
inline constexpr double kMinInteger = -1073741824.0;
inline constexpr double kMaxInteger = 1073741823.0;

// What a text shows for an element that is no character.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

class Value {
 public:
  using Sequence = std::vector<Value>;

  Value() : v_(0.0) {}
  Value(int n) : v_(static_cast<double>(n)) {}              // NOLINT: numbers convert freely
  Value(std::int64_t n) : v_(static_cast<double>(n)) {}     // NOLINT
  Value(std::uint32_t n) : v_(static_cast<double>(n)) {}    // NOLINT
  Value(double x) : v_(x) {}                                // NOLINT
  Value(Sequence elements) : v_(std::move(elements)) {}     // NOLINT
  Value(std::initializer_list<Value> elements) : v_(Sequence(elements)) {}

  // A text as the sequence of its Unicode code points. Invalid UTF-8 bytes
  // become U+FFFD.
  static Value FromUtf8(std::string_view text);
  static Value FromCodes(const std::u32string& codes);
  // A text the system hands over as bytes, such as a file path: UTF-8, but a
  // byte that is no part of a valid sequence becomes the code U+DC00 + byte
  // (U+DC80 to U+DCFF, which no valid text holds), and ToSystemText writes
  // that code back as the byte. So any bytes come back unchanged; shown to
  // the user, such a code is U+FFFD.
  static Value FromSystemText(std::string_view bytes);

  bool is_number() const { return std::holds_alternative<double>(v_); }
  bool is_sequence() const { return !is_number(); }
  // True for a number whose value is whole and in the integer range.
  bool is_integer() const;

  double number() const { return std::get<double>(v_); }
  const Sequence& elements() const { return std::get<Sequence>(v_); }
  Sequence& elements() { return std::get<Sequence>(v_); }
  std::size_t size() const { return is_sequence() ? elements().size() : 0; }

  // How the value shows as text, wherever it meets the user (a row of the
  // list, a field, a printed line, a box): a sequence as its elements read as
  // character codes, each element that is no valid code point (not whole,
  // negative, a surrogate, above U+10FFFF, or a nested sequence) as U+FFFD; a
  // number as NumberText gives it. A file may hold any value as a key or as
  // data, so nothing here assumes a text.
  std::u32string ToCodes() const;
  // Appends the value to a text, which then shows it as ToCodes does: a
  // sequence's elements as they stand, a number as the characters of its
  // NumberText.
  void AppendAsText(Sequence& text) const;
  // The same characters encoded as UTF-8.
  std::string ToUtf8() const;
  // The bytes FromSystemText read this text from: UTF-8, with the codes
  // U+DC80 to U+DCFF as single bytes and anything else ToUtf8 turns to
  // U+FFFD as U+FFFD.
  std::string ToSystemText() const;
  // The character an element of a text stands for: its code point, or U+FFFD
  // for anything that is not one. Inline: every character of every text shown
  // passes here.
  static char32_t CodeOf(const Value& element) {
    if (!element.is_number()) return kReplacementCharacter;
    const double x = element.number();
    if (!(x >= 0 && x <= 0x10FFFF)) return kReplacementCharacter;
    // A cast back tells a whole number more cheaply than floor does.
    const auto c = static_cast<char32_t>(x);
    if (static_cast<double>(c) != x || (c >= 0xD800 && c <= 0xDFFF)) return kReplacementCharacter;
    return c;
  }

  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<double, Sequence> v_;
};

// The key order: -1 when a sorts before b, 0 when equal, 1 when after.
// Numbers sort before sequences; numbers compare by value; sequences element by
// element, a proper prefix first.
int compare(const Value& a, const Value& b);
// The same order for two numbers.
inline int compare_numbers(double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); }

// A number as the user sees it: a whole number that a double holds exactly
// as its decimal digits (and a minus sign), never with an exponent; any other
// number in the shortest form that reads back as that number ("2.5",
// "1e+300", "inf", "nan").
std::string NumberText(double x);

// Debug form, used by test failure messages.
std::string describe(const Value& v);

}  // namespace base
