// The progress bar over one pass through the table's records, as loading the
// list and printing show it.
#pragma once

namespace quibo {

// Sets the bar's range to 1 to the record count and shows it; returns the
// record count. The pass moves the bar to each record itself.
int beginRecordProgress();
// The bar back at 0, and hidden.
void endRecordProgress();

}  // namespace quibo
