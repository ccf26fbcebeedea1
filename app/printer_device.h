// The printer device the listing is written to: opened, written as text and
// closed within one print. Text mode lives here, so every device turns each
// newline into the two bytes 13, 10 the same way.
#pragma once

#include <string>
#include <string_view>

namespace quibo {

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;

  // False when the device cannot be reached; nothing has been sent then.
  virtual bool open() = 0;
  // False when what was written did not reach the printer.
  virtual bool close() = 0;

  // Text mode: each newline becomes 13, 10; every other byte passes unchanged.
  void write(std::string_view text);
  void writeByte(unsigned char byte);

 protected:
  // Receives the bytes exactly as they are to reach the printer.
  virtual void put(std::string_view bytes) = 0;
};

// The bytes a text written in text mode turns into.
std::string ToTextMode(std::string_view text);

}  // namespace quibo
