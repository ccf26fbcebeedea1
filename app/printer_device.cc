// Text-mode writing shared by every printer device.
#include "app/printer_device.h"

namespace quibo {

namespace {
constexpr char kNewline = '\n';
constexpr std::string_view kDeviceNewline = "\r\n";
}  // namespace

std::string ToTextMode(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == kNewline) {
      // A carriage return already in the text is kept, so 13, 10 going in comes out as 13, 13, 10.
      out += kDeviceNewline;
    } else {
      out += c;
    }
  }
  return out;
}

void PrinterDevice::write(std::string_view text) { put(ToTextMode(text)); }

void PrinterDevice::writeByte(unsigned char byte) {
  const char c = static_cast<char>(byte);
  // Text mode applies here too: 12 passes unchanged, but 10 would become 13, 10.
  write(std::string_view(&c, 1));
}

}  // namespace quibo
