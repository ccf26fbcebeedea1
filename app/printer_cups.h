// The printer on Linux: the system's default print destination, reached
// through CUPS. The whole listing goes out as one job when the device closes.
#pragma once

#include <string>
#include <string_view>

#include "app/printer_device.h"

// Declared here so that users of the device need not include CUPS.
typedef struct cups_dest_s cups_dest_t;

namespace quibo {

class CupsPrinter final : public PrinterDevice {
 public:
  CupsPrinter() = default;
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  // Finds the default destination. Fails at once, sending nothing, when there
  // is none or the print system cannot be reached.
  bool open() override;
  // Sends everything written since open() as one job. False when the device
  // was not open or the print system did not take the whole job.
  bool close() override;

 protected:
  void put(std::string_view bytes) override;

 private:
  bool send_job();
  void release();

  cups_dest_t* dest_ = nullptr;
  std::string job_;
};

}  // namespace quibo
