// The click handlers of "&print" and "p&urge": the whole phone book as a
// listing on the printer, and emptying the phone book.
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
void Purge_onClick(ui::ControlId self, int event, const base::Value& params);

}  // namespace quibo
