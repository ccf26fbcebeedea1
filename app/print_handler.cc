// Print_onClick writes every entry, in record order, as the listing on the
// printer while the progress bar shows how far it has come.
#include "app/print_handler.h"

#include "app/globals.h"
#include "app/listing.h"
#include "app/message_boxes.h"
#include "app/printer_cups.h"
#include "app/record_progress.h"
#include "db/engine.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace quibo {
namespace {

constexpr const char* kPrinterError = "could not access printer";

// The records, one line each; the bar moves once a record has been read.
void writeEntries(PrinterDevice& printer) {
  const int n = beginRecordProgress();
  for (int i = 1; i <= n; ++i) {
    const base::Value name = db::fetch_record_key(i);
    const base::Value number = db::fetch_record_data(i);
    ui::setProgressPosition(ProgressBar, i);
    WritePrintLine(printer, i, name, number);
  }
  endRecordProgress();
}

}  // namespace

std::unique_ptr<PrinterDevice> MakeCupsPrinter() { return std::make_unique<CupsPrinter>(); }

PrinterFactory MakePrinter = MakeCupsPrinter;

void Print_onClick(ui::ControlId /*self*/, int /*event*/, const base::Value& /*params*/) {
  if (!userAgrees("do you want to print?", "print")) return;
  // A printer that cannot be reached is told before anything is written.
  std::unique_ptr<PrinterDevice> printer = MakePrinter();
  if (!printer->open()) {
    showError(ui::text(kPrinterError));
    return;
  }
  WriteListingOpening(*printer);
  writeEntries(*printer);
  WriteListingClosing(*printer);
  // A job the print system refused is no printed listing.
  if (!printer->close()) showError(ui::text(kPrinterError));
}

}  // namespace quibo
