// The program's values: the key order, texts to and from UTF-8 and the
// system's bytes, and how any value shows as text.
#include "base/value.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

// Numbers compare by value across integer and floating literals, and a number sorts before a
// sequence, so -5 precedes even a nested one. Sequences compare element by element: "Zoe" precedes
// "adam" because 'Z' is 90 and 'a' is 97, and "Ann" precedes "Anna" because a prefix comes first.
TEST(Compare, KeyOrder) {
  const Value t = Value::FromUtf8("");
  struct Case {
    Value a, b;
    int want;
  } cases[] = {
      {3, 3.0, 0},
      {2, 2.5, -1},
      {1e9, Value::FromUtf8(""), -1},
      {Value{Value{}}, -5, 1},
      {Value::FromUtf8("Zoe"), Value::FromUtf8("adam"), -1},
      {Value::FromUtf8("Ann"), Value::FromUtf8("Anna"), -1},
      {Value::FromUtf8("Anna"), Value::FromUtf8("Bob"), -1},
      {Value{1, Value{2, 3}}, Value{1, Value{2, 3}}, 0},
      {Value{1, Value{2, 3}}, Value{1, Value{2, 4}}, -1},
      {t, t, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare(c.a, c.b), c.want) << describe(c.a) << " vs " << describe(c.b);
    // Swapping the operands must flip the sign exactly, so compare has to return -1, 0 or 1 and
    // not just a negative or positive number.
    EXPECT_EQ(compare(c.b, c.a), -c.want) << describe(c.b) << " vs " << describe(c.a);
  }
}

TEST(Text, AnyUnicodeTextComesBackUnchanged) {
  for (const char* s : {"", "alice", "Ünïcödé 名前", "emoji \xF0\x9F\x98\x80 end", "\t tab "}) {
    const Value v = Value::FromUtf8(s);
    EXPECT_EQ(v.ToUtf8(), s);
  }
  EXPECT_EQ(Value::FromUtf8("\xF0\x9F\x98\x80").size(), 1u);  // one element per code point
  // The two bytes carry the bits 0x03 and 0x29, and 0x03 * 64 + 0x29 is 0xE9.
  EXPECT_EQ(Value::FromUtf8("\xC3\xA9").elements()[0].number(), 0xE9);
  EXPECT_EQ(Value::FromUtf8("a\xFF").ToUtf8(), "a\xEF\xBF\xBD");  // bad bytes become U+FFFD
}

// A byte that is not part of valid UTF-8 becomes the code 0xDC00 plus the byte, so 0xFF reads as
// 0xDCFF and can be written back. An encoded surrogate has to be split the same way: ED B2 80
// decoded whole would give 0xDC80, the code a stray byte 0x80 already has, and the three bytes
// could not be restored.
TEST(Text, SystemTextsComeBackByteForByte) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<double> codes;
  } cases[] = {
      {"empty", "", {}},
      {"ASCII", "/opt/quibo", {'/', 'o', 'p', 't', '/', 'q', 'u', 'i', 'b', 'o'}},
      {"valid UTF-8", "Zo\xC3\xAB \xF0\x9F\x98\x80", {'Z', 'o', 0xEB, ' ', 0x1F600}},
      {"a lone byte 0xFF", "/\xFF/", {'/', 0xDCFF, '/'}},
      {"a lead byte cut off", "a\xC3", {'a', 0xDCC3}},
      {"a lead byte without its continuation", "\xC3(", {0xDCC3, '('}},
      {"a stray continuation byte", "\x80\xBF", {0xDC80, 0xDCBF}},
      {"an overlong encoding", "\xC0\xAF", {0xDCC0, 0xDCAF}},
      {"an encoded surrogate", "\xED\xB2\x80", {0xDCED, 0xDCB2, 0xDC80}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xDCF4, 0xDC90, 0xDC80, 0xDC80}},
  };
  for (const Case& c : cases) {
    const Value v = Value::FromSystemText(c.bytes);
    Value::Sequence codes;
    for (double code : c.codes) codes.emplace_back(code);
    EXPECT_EQ(v, Value(codes)) << c.what;
    EXPECT_EQ(v.ToSystemText(), c.bytes) << c.what;
  }
  // Valid text reads as FromUtf8 reads it; what is shown has U+FFFD for a byte.
  EXPECT_EQ(Value::FromSystemText("Zo\xC3\xAB"), Value::FromUtf8("Zo\xC3\xAB"));
  EXPECT_EQ(Value::FromSystemText("a\xFF").ToUtf8(), "a\xEF\xBF\xBD");
  // Codes no system text holds are written as U+FFFD, as ToUtf8 writes them.
  EXPECT_EQ((Value{0xD800, 0xDC7F, 1.5, Value(Value::Sequence{})}).ToSystemText(),
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// A number shows as its decimal digits, while a sequence shows one character for each element. An
// element that is no valid code point gives a single U+FFFD, and so does a nested sequence
// whatever its length: {'A', {1, 2}, 'B'} has one between the letters.
TEST(Text, AnyValueShowsAsTextOneWay) {
  const std::string no_character = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    Value value;
    std::string shown;
  } cases[] = {
      {0, "0"},
      {42, "42"},
      {-1073741824, "-1073741824"},
      {1e9 * 1e6, "1000000000000000"},
      {9007199254740992.0, "9007199254740992"},
      {2.5, "2.5"},
      {-0.1, "-0.1"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {Value::FromUtf8("Ann"), "Ann"},
      {Value{'A', Value{1, 2}, 'B'}, "A" + no_character + "B"},
      {Value{-1, 1.5, 0xD800, 0x110000, 0x10FFFF}, no_character + no_character + no_character +
                                                       no_character + "\xF4\x8F\xBF\xBF"},
      {Value{Value::FromUtf8("nested")}, no_character},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.ToUtf8(), c.shown) << describe(c.value);
    // Only the shown text must survive the trip through codes; the rebuilt value is not compared
    // with the original.
    EXPECT_EQ(Value::FromCodes(c.value.ToCodes()).ToUtf8(), c.shown) << describe(c.value);
    // Starting from a non-empty sequence proves that AppendAsText keeps what is already there: 42
    // must give ">42".
    Value::Sequence text{'>'};
    c.value.AppendAsText(text);
    EXPECT_EQ(Value(text).ToUtf8(), ">" + c.shown) << describe(c.value);
  }
}

}  // namespace
}  // namespace base
