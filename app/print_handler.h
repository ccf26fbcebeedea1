// The click handler of "&print": the whole phone book as a listing on the
// printer.
#pragma once

#include <memory>

#include "app/printer_device.h"
#include "base/value.h"
#include "ui/kinds.h"

namespace quibo {

// Makes the device one print goes to. The program's own makes the CUPS
// printer; tests put a device of their own in its place.
using PrinterFactory = std::unique_ptr<PrinterDevice> (*)();
extern PrinterFactory MakePrinter;
std::unique_ptr<PrinterDevice> MakeCupsPrinter();

void Print_onClick(ui::ControlId self, int event, const base::Value& params);

}  // namespace quibo
