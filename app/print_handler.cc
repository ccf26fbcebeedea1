// Print_onClick writes every entry, in record order, as the listing on the
// printer while the progress bar shows how far it has come; Purge_onClick
// deletes the table, empties the list and creates the table again.
#include "app/print_handlers.h"

#include "app/globals.h"
#include "app/listing.h"
#include "app/printer_cups.h"
#include "app/prompt.h"
#include "db/engine.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace quibo {
namespace {

constexpr int kQuestionStyle = ui::MB_YESNO | ui::MB_ICONQUESTION;
constexpr const char* kPrinterError = "could not access printer";

// True unless the user answered No; any other answer goes ahead.
bool userAgrees(const char* question, const char* title) {
  Status = ui::showMessageBox(ui::text(question), ui::text(title), kQuestionStyle);
  return Status.number() != ui::IDNO;
}

// The records, one line each, with the bar moving before each line.
void writeEntries(PrinterDevice& printer) {
  // 4.
  const auto n = static_cast<int>(db::record_count());
  ui::setProgressRange(ProgressBar, 1, n);
  ui::showControl(ProgressBar, true);
  // 5.
  for (int i = 1; i <= n; ++i) {
    const base::Value name = db::fetch_record_key(i);
    const base::Value number = db::fetch_record_data(i);
    ui::setProgressPosition(ProgressBar, i);
    WritePrintLine(printer, i, name, number);
  }
  // 6.
  ui::setProgressPosition(ProgressBar, 0);
  ui::showControl(ProgressBar, false);
}

}  // namespace

std::unique_ptr<PrinterDevice> MakeCupsPrinter() { return std::make_unique<CupsPrinter>(); }

PrinterFactory MakePrinter = MakeCupsPrinter;

void Print_onClick(ui::ControlId /*self*/, int /*event*/, const base::Value& /*params*/) {
  // 1.
  if (!userAgrees("do you want to print?", "print")) return;
  // 2.
  std::unique_ptr<PrinterDevice> printer = MakePrinter();
  if (!printer->open()) {
    showError(ui::text(kPrinterError));
    return;
  }
  // 3.
  WriteListingOpening(*printer);
  writeEntries(*printer);
  // 7. A job the print system refused is no printed listing.
  WriteListingClosing(*printer);
  if (!printer->close()) showError(ui::text(kPrinterError));
}

void Purge_onClick(ui::ControlId /*self*/, int /*event*/, const base::Value& /*params*/) {
  // 1.
  if (!userAgrees("do you want to purge the phonebook?", "purge")) return;
  // 2. The freed blocks stay in the file for later entries.
  db::remove_table(TableName);
  // 3.
  ui::clearListItems(PhoneList);
  // 4.
  Status = db::add_table(TableName);
  if (Status.number() != 0) showError(ui::text("error purging file"));
}

}  // namespace quibo
