// The serialised form of values: every encoding, decoding it back, round
// trips, damaged, cut-short and too deeply nested encodings, and comparing a key with a stored
// value as it is read.
#include <cmath>
#include <limits>

#include "db/engine.h"
#include "db/format.h"
#include "tests/db/test_support.h"

namespace db {
namespace {

using Bytes = std::vector<std::uint8_t>;

Value zeros(std::size_t n) { return Value(Value::Sequence(n, Value(0))); }

Bytes with_tail(Bytes head, std::size_t n, std::uint8_t fill) {
  head.insert(head.end(), n, fill);
  return head;
}

struct EncodingCase {
  const char* name;
  Value value;
  Bytes bytes;
};

const std::vector<EncodingCase>& encoding_cases() {
  const double inf = std::numeric_limits<double>::infinity();
  static const std::vector<EncodingCase> cases = {
      {"0", 0, {0x09}},
      {"-9", -9, {0x00}},
      {"239", 239, {0xF8}},
      {"240", 240, {0xF9, 0xF0, 0x80}},
      {"-10", -10, {0xF9, 0xF6, 0x7F}},
      {"255", 255, {0xF9, 0xFF, 0x80}},
      {"32767", 32767, {0xF9, 0xFF, 0xFF}},
      {"32768", 32768, {0xFA, 0x00, 0x80, 0x80}},
      {"-32768", -32768, {0xF9, 0x00, 0x00}},
      {"-32769", -32769, {0xFA, 0xFF, 0x7F, 0x7F}},
      {"8388607", 8388607, {0xFA, 0xFF, 0xFF, 0xFF}},
      {"8388608", 8388608, {0xFB, 0x00, 0x00, 0x80, 0x80}},
      {"-8388608", -8388608, {0xFA, 0x00, 0x00, 0x00}},
      {"-8388609", -8388609, {0xFB, 0xFF, 0xFF, 0x7F, 0x7F}},
      {"1073741823", 1073741823, {0xFB, 0xFF, 0xFF, 0xFF, 0xBF}},
      {"-1073741824", -1073741824, {0xFB, 0x00, 0x00, 0x00, 0x40}},
      {"1073741824", 1073741824.0, {0xFC, 0x00, 0x00, 0x80, 0x4E}},
      {"-1073741825", -1073741825.0, {0xFD, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xD0, 0xC1}},
      {"3000000000", 3000000000.0, {0xFC, 0x5E, 0xD0, 0x32, 0x4F}},
      {"0.5", 0.5, {0xFC, 0x00, 0x00, 0x00, 0x3F}},
      {"-0.5", -0.5, {0xFC, 0x00, 0x00, 0x00, 0xBF}},
      {"1.5", 1.5, {0xFC, 0x00, 0x00, 0xC0, 0x3F}},
      {"0.1", 0.1, {0xFD, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},
      {"1e300", 1e300, {0xFD, 0x9C, 0x75, 0x00, 0x88, 0x3C, 0xE4, 0x37, 0x7E}},
      {"infinity", inf, {0xFC, 0x00, 0x00, 0x80, 0x7F}},
      {"100.0", 100.0, {0x6D}},
      {"negative zero", -0.0, {0x09}},
      {"empty sequence", Value(Value::Sequence{}), {0xFE, 0x00}},
      {"Bob", Value::FromUtf8("Bob"), {0xFE, 0x03, 0x4B, 0x78, 0x6B}},
      {"{1, {2}}", Value{1, Value{2}}, {0xFE, 0x02, 0x0A, 0xFE, 0x01, 0x0B}},
      {"255 zeros", zeros(255), with_tail({0xFE, 0xFF}, 255, 0x09)},
      {"256 zeros", zeros(256), with_tail({0xFF, 0x00, 0x01, 0x00, 0x00}, 256, 0x09)},
  };
  return cases;
}

class ValueFileTest : public testing::EngineTest {
 protected:
  // Decodes one value from bytes placed in a database file after its signature.
  Value decode(const Bytes& bytes) {
    Bytes file = {static_cast<std::uint8_t>(FILE_SIGNATURE)};
    file.insert(file.end(), bytes.begin(), bytes.end());
    testing::write_file(path("v.vmb"), file);
    EXPECT_EQ(open_database(path("v.vmb"), LOCKING_NONE), RESULT_OK);
    seek_or_fail(1);
    Value v = decode_value(0);
    last_end_ = current_position();
    return v;
  }
  std::int64_t last_end_ = 0;
};

TEST(Encoding, MatchesTheFormatTable) {
  for (const EncodingCase& c : encoding_cases()) {
    EXPECT_EQ(encode_value(c.value), c.bytes) << c.name;
  }
}

TEST_F(ValueFileTest, DecodingTheTableGivesTheValuesBackAndStopsAtTheirEnd) {
  for (const EncodingCase& c : encoding_cases()) {
    Bytes stale = c.bytes;
    stale.insert(stale.end(), {0xFF, 0xFF, 0xFF});  // bytes after a value are never read
    const Value v = decode(stale);
    EXPECT_EQ(compare(v, c.value), 0) << c.name << " gave " << describe(v);
    EXPECT_EQ(last_end_, 1 + static_cast<std::int64_t>(c.bytes.size())) << c.name;
  }
}

TEST_F(ValueFileTest, RoundTripsKeepValueAndKind) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Value> values = {
      Value{Value{}, Value{Value{Value{1.25}}}, Value::FromUtf8("x")},
      Value::FromCodes(U"\u00e9\u4e2d\U0001F600 \u00ff\u00f0"),  // codes above 255 and 240..255
      Value(12.0), Value(-0.0), Value(inf), Value(-inf), Value(1e-45), Value(-2147483648.0),
      Value(4294967296.0), zeros(70000)};
  for (const Value& x : values) {
    const Value back = decode(encode_value(x));
    EXPECT_EQ(compare(back, x), 0) << describe(x);
    EXPECT_EQ(back.is_integer(), x.is_integer()) << describe(x);
  }
  EXPECT_TRUE(std::isnan(decode(encode_value(std::nan(""))).number()));
}

TEST_F(ValueFileTest, DamagedAndTruncatedValuesDecodeAsTheFormatSays) {
  // TAG_INT32 outside the integer range comes back as a floating number.
  const Value low = decode({0xFB, 0x00, 0x00, 0x00, 0x00});
  EXPECT_EQ(low.number(), -2147483648.0);
  EXPECT_FALSE(low.is_integer());
  const Value high = decode({0xFB, 0x00, 0x00, 0x00, 0xC0});
  EXPECT_EQ(high.number(), 1073741824.0);
  EXPECT_FALSE(high.is_integer());
  // The end of the file: a missing first byte is -10, missing bytes enter as -1 or FF.
  EXPECT_EQ(decode({}).number(), -10);
  EXPECT_EQ(decode({0xF9, 0x05}).number(), 5 + 256 * -1 - 32768);
  EXPECT_EQ(decode({0xFB, 0x00}).number(), 0xFFFFFF00 - 2147483648.0);
}

// Sequences each holding the next, depth of them, around an empty one.
Bytes nested(std::size_t depth) {
  Bytes bytes;
  for (std::size_t k = 1; k < depth; ++k) bytes.insert(bytes.end(), {0xFE, 0x01});
  bytes.insert(bytes.end(), {0xFE, 0x00});
  return bytes;
}

// Nesting only a damaged file holds ends on the fatal path, long before it
// could exhaust the stack in reading or freeing the value.
TEST_F(ValueFileTest, ValuesNestedDeeperThanAThousandLevelsAreDamage) {
  const Value deepest_allowed = decode(nested(1000));
  EXPECT_EQ(last_end_, 1 + 2000);
  EXPECT_EQ(deepest_allowed.size(), 1u);
  for (const std::size_t depth : {1001, 500000}) {
    const Bytes bytes = nested(depth);
    const testing::ChildResult r = testing::run_in_child([&] { decode(bytes); });
    EXPECT_TRUE(r.exited) << depth;
    EXPECT_EQ(r.status, 1) << depth;
    EXPECT_EQ(r.out, "Fatal Database Error: damaged value: sequences nested more than 1000 deep\n")
        << depth;
  }
}

// Comparing with a stored value as it is read agrees with comparing with the
// decoded value, for every pair of a set that mixes the kinds and encodings.
TEST_F(ValueFileTest, ComparingWithAStoredValueAgreesWithComparingDecodedOnes) {
  const Value values[] = {
      -5, 0, 239, 240, 70000, -9000000, 2.5, 1e30,
      Value::FromUtf8(""), Value::FromUtf8("Ann"), Value::FromUtf8("Anna"),
      Value::FromUtf8("Zoë 😀"), Value{Value{}}, Value{1, Value{2, 3}}, Value{1, Value{2, 4}},
      Value{1, 2.5}, Value{Value::FromUtf8("x"), 7},
  };
  for (const Value& stored : values) {
    const Bytes encoding = encode_value(stored);
    for (const Value& key : values) {
      decode(encoding);  // places the encoding in the file
      seek_or_fail(1);
      EXPECT_EQ(compare_with_stored(key, 0), compare(key, stored))
          << describe(key) << " vs stored " << describe(stored);
    }
  }
}

}  // namespace
}  // namespace db
