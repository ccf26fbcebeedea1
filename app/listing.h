// The printed phone-book listing: a blank line, the header, one line per
// entry and a closing form feed. The texts are built here; the device's text
// mode turns each newline into 13, 10.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/value.h"

namespace quibo {

class PrinterDevice;

inline constexpr std::size_t kNameWidth = 40;
inline constexpr std::size_t kNumberWidth = 16;
inline constexpr char32_t kNameFill = U'.';
inline constexpr char32_t kNumberFill = U' ';
inline constexpr unsigned char kFormFeed = 12;

// "\t ID #  Name", 40 blanks, "Number\n".
std::string PrintHeader();

// A text fitted to width characters: filled up with fill, or cut to its
// first width characters. Characters are code points, not bytes.
std::u32string FitText(const std::u32string& text, std::size_t width, char32_t fill);

// The name and number fitted for a line, encoded as UTF-8.
std::string FitName(const base::Value& name);
std::string FitNumber(const base::Value& number);

// "\t%5d  %s\t%s\n" of the record position, the fitted name and number.
std::string PrintLine(int position, const base::Value& name, const base::Value& number);

// The listing written piece by piece, so the caller can show progress between
// the lines: the opening (newline and header), one line per record in record
// order, then the closing form feed.
void WriteListingOpening(PrinterDevice& device);
void WritePrintLine(PrinterDevice& device, int position, const base::Value& name,
                    const base::Value& number);
void WriteListingClosing(PrinterDevice& device);

}  // namespace quibo
