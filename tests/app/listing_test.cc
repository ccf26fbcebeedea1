// The listing's exact bytes as they reach the printer: text mode, header,
// fitted lines and whole listings.
#include "app/listing.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/printer_fake.h"

namespace quibo {
namespace {

using testing::CapturingPrinter;

// Repeats a piece of any byte length, as the fill constructor of std::string cannot: it takes a
// single char, and a UTF-8 character such as é needs two. With n = 0 the result is empty.
std::string Repeat(std::size_t n, std::string_view piece) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// The header as it reaches the device.
const std::string kDeviceHeader = "\t ID #  Name" + std::string(40, ' ') + "Number\r\n";

TEST(TextMode, OnlyNewlinesChange) {
  struct Case {
    std::string_view text;
    std::string_view bytes;
  };
  // Both sides of the case holding a zero byte give their length, 3. Built from the bare literal,
  // a string_view would end at the zero and the case would compare "a" with "a".
  const Case cases[] = {
      {"", ""},
      {"\n", "\r\n"},
      {"a\nb\n\n", "a\r\nb\r\n\r\n"},
      {"\r", "\r"},  // a lone carriage return is no newline
      {"\t\f\x01 z", "\t\f\x01 z"},
      {"\xC3\xA9\n", "\xC3\xA9\r\n"},
      {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
  };
  for (const Case& c : cases) {
    CapturingPrinter device;
    device.write(c.text);
    EXPECT_EQ(device.bytes, c.bytes) << "text: " << ::testing::PrintToString(std::string(c.text));
  }
}

TEST(TextMode, SingleBytesGoThroughTextModeToo) {
  CapturingPrinter device;
  device.writeByte(10);
  device.writeByte(12);
  device.writeByte(13);
  device.writeByte(0xFF);
  // Four writes give five bytes: 10 becomes the pair, while 13 written by itself stays single.
  EXPECT_EQ(device.bytes, "\r\n\f\r\xFF");
}

TEST(Listing, HeaderIsFiftyNineCharacters) {
  const std::string header = PrintHeader();
  // The 59 are the tab, 11 characters up to the end of "Name", 40 blanks, 6 for "Number" and the
  // newline. The newline is still a bare \n here; it becomes \r\n only when written to a device.
  EXPECT_EQ(header, "\t ID #  Name                                        Number\n");
  EXPECT_EQ(header.size(), 59u);
}

// A line is a tab, the position right-aligned in 5 columns, two blanks, the name in 40 characters,
// a tab and the number in 16. Short names are filled with dots and short numbers with blanks; what
// is too long loses its end. "Smith" has 5 characters and so gets 35 dots, and "555-1234" gets 8
// blanks.
TEST(Listing, LinesAreFittedByCharacters) {
  struct Case {
    const char* what;
    int position;
    std::string name;    // UTF-8
    std::string number;  // UTF-8
    std::string bytes;   // on the device
  };
  const std::string a39 = std::string(39, 'a');
  const std::string a40 = std::string(40, 'a');
  const std::string digits16 = "0123456789012345";
  // The expected padding follows characters: "Müller" is 7 bytes but 6 characters, so 34 dots
  // follow, and "+49 €" is 7 bytes but 5 characters, so 11 blanks follow. With 39 four-byte
  // characters before "xy", the x is the 40th and stays while the y is cut.
  const Case cases[] = {
      {"short name and number", 1, "Smith", "555-1234",
       "\t    1  Smith" + std::string(35, '.') + "\t555-1234        \r\n"},
      {"39-character name gets one dot", 2, a39, "1", "\t    2  " + a39 + ".\t1" +
                                                         std::string(15, ' ') + "\r\n"},
      {"40-character name is whole", 3, a40, "1",
       "\t    3  " + a40 + "\t1" + std::string(15, ' ') + "\r\n"},
      {"41-character name loses its last", 4, a40 + "Z", "1",
       "\t    4  " + a40 + "\t1" + std::string(15, ' ') + "\r\n"},
      {"16-character number is whole", 5, "N", digits16,
       "\t    5  N" + std::string(39, '.') + "\t" + digits16 + "\r\n"},
      {"17-character number loses its last", 6, "N", digits16 + "9",
       "\t    6  N" + std::string(39, '.') + "\t" + digits16 + "\r\n"},
      {"empty number is 16 blanks", 7, "N", "",
       "\t    7  N" + std::string(39, '.') + "\t" + std::string(16, ' ') + "\r\n"},
      {"empty name is 40 dots", 8, "", "1",
       "\t    8  " + std::string(40, '.') + "\t1" + std::string(15, ' ') + "\r\n"},
      {"five digits fill the column", 99999, "N", "1",
       "\t99999  N" + std::string(39, '.') + "\t1" + std::string(15, ' ') + "\r\n"},
      {"six digits widen the column", 123456, "N", "1",
       "\t123456  N" + std::string(39, '.') + "\t1" + std::string(15, ' ') + "\r\n"},
      {"non-ASCII name counts characters, not bytes", 9, "M\xC3\xBCller", "+49 \xE2\x82\xAC",
       "\t    9  M\xC3\xBCller" + std::string(34, '.') + "\t+49 \xE2\x82\xAC" +
           std::string(11, ' ') + "\r\n"},
      {"long non-ASCII name is cut at a character", 10, Repeat(41, "\xC3\xA9"), "1",
       "\t   10  " + Repeat(40, "\xC3\xA9") + "\t1" + std::string(15, ' ') + "\r\n"},
      {"four-byte characters count once", 11, Repeat(39, "\xF0\x9F\x93\x9E") + "xy", "1",
       "\t   11  " + Repeat(39, "\xF0\x9F\x93\x9E") + "x\t1" + std::string(15, ' ') + "\r\n"},
  };
  for (const Case& c : cases) {
    // A new device for each case, so that its bytes hold that one line and nothing from the case
    // before.
    CapturingPrinter device;
    WritePrintLine(device, c.position, base::Value::FromUtf8(c.name),
                   base::Value::FromUtf8(c.number));
    EXPECT_EQ(device.bytes, c.bytes) << c.what;
  }
}

TEST(Listing, AsciiLineIsSixtySixCharacters) {
  // 1 + 5 + 2 + 40 + 1 + 16 + 1 = 66, the last being the bare newline. size() counts bytes, so the
  // sum holds only for ASCII text and positions of at most five digits.
  EXPECT_EQ(PrintLine(1, base::Value::FromUtf8("x"), base::Value::FromUtf8("y")).size(), 66u);
}

TEST(Listing, CodeZeroInATextIsKept) {
  // The zero counts as a character like the others: three characters leave 37 dots. The expected
  // prefix is given its length, 8 + 3 = 11, or it would end at the zero.
  const std::u32string name = {U'a', U'\0', U'b'};
  const std::string line = PrintLine(1, base::Value::FromCodes(name), base::Value::FromUtf8("1"));
  EXPECT_EQ(line, std::string("\t    1  a\0b", 11) + std::string(37, '.') + "\t1" +
                      std::string(15, ' ') + "\n");
}

// Writes a whole listing the way the print command does.
std::string DeviceListing(const std::vector<std::pair<std::string, std::string>>& entries) {
  CapturingPrinter device;
  WriteListingOpening(device);
  int position = 0;
  for (const auto& [name, number] : entries) {
    // Incremented before use, so the first entry is numbered 1.
    WritePrintLine(device, ++position, base::Value::FromUtf8(name), base::Value::FromUtf8(number));
  }
  WriteListingClosing(device);
  return device.bytes;
}

TEST(Listing, WholeListings) {
  EXPECT_EQ(DeviceListing({}), "\r\n" + kDeviceHeader + "\f") << "empty phone book";

  // The opening's newline stands apart from kDeviceHeader, and the form feed comes once, after the
  // last line.
  const std::string expected = "\r\n" + kDeviceHeader +
                               "\t    1  Adams" + std::string(35, '.') + "\t12              \r\n" +
                               "\t    2  Baker" + std::string(35, '.') + "\t                \r\n" +
                               "\f";
  EXPECT_EQ(DeviceListing({{"Adams", "12"}, {"Baker", ""}}), expected) << "two entries";
}

}  // namespace
}  // namespace quibo
