// Building and writing the printed listing.
#include "app/listing.h"

#include <cstdio>

#include "app/printer_device.h"

namespace quibo {

namespace {

constexpr std::string_view kHeaderStart = "\t ID #  Name";
constexpr std::size_t kHeaderGap = 40;
constexpr std::string_view kHeaderEnd = "Number\n";
constexpr std::string_view kNewline = "\n";
// Room for any int in decimal, its sign and the terminating zero.
constexpr std::size_t kPositionBuffer = 16;

std::string Fitted(const base::Value& text, std::size_t width, char32_t fill) {
  return base::Value::FromCodes(FitText(text.ToCodes(), width, fill)).ToUtf8();
}

}  // namespace

std::string PrintHeader() {
  std::string header(kHeaderStart);
  header.append(kHeaderGap, ' ');
  header += kHeaderEnd;
  return header;
}

std::u32string FitText(const std::u32string& text, std::size_t width, char32_t fill) {
  std::u32string out = text.substr(0, width);
  out.resize(width, fill);
  return out;
}

std::string FitName(const base::Value& name) { return Fitted(name, kNameWidth, kNameFill); }

std::string FitNumber(const base::Value& number) {
  return Fitted(number, kNumberWidth, kNumberFill);
}

std::string PrintLine(int position, const base::Value& name, const base::Value& number) {
  // "\t%5d  %s\t%s\n", put together by hand so that a text holding code 0
  // still reaches the line whole.
  char digits[kPositionBuffer];
  std::snprintf(digits, sizeof digits, "%5d", position);
  std::string line = "\t";
  line += digits;
  line += "  ";
  line += FitName(name);
  line += '\t';
  line += FitNumber(number);
  line += kNewline;
  return line;
}

void WriteListingOpening(PrinterDevice& device) {
  device.write(kNewline);
  device.write(PrintHeader());
}

void WritePrintLine(PrinterDevice& device, int position, const base::Value& name,
                    const base::Value& number) {
  device.write(PrintLine(position, name, number));
}

void WriteListingClosing(PrinterDevice& device) { device.writeByte(kFormFeed); }

}  // namespace quibo
