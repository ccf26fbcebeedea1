/*
 * Sizes and shows the progress bar before a pass over the records, and resets and hides it once
 * the caller's loop is done.
 */
#include "app/record_progress.h"

#include "app/globals.h"
#include "db/engine.h"
#include "ui/toolkit.h"

namespace quibo {

int beginRecordProgress() {
  const auto n = static_cast<int>(db::record_count());
  ui::setProgressRange(ProgressBar, 1, n);
  ui::showControl(ProgressBar, true);
  return n;
}

void endRecordProgress() {
  ui::setProgressPosition(ProgressBar, 0);
  ui::showControl(ProgressBar, false);
}

}  // namespace quibo
