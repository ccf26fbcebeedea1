// A printer device that keeps in memory what would reach the printer.
#pragma once

#include <string>
#include <string_view>

#include "app/printer_device.h"

namespace quibo::testing {

class CapturingPrinter final : public PrinterDevice {
 public:
  bool open() override {
    opened = true;
    return true;
  }
  bool close() override {
    closed = true;
    return true;
  }

  std::string bytes;
  bool opened = false;
  bool closed = false;

 protected:
  void put(std::string_view b) override { bytes += b; }
};

}  // namespace quibo::testing
