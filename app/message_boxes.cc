// Both boxes keep the button pressed in Status.
#include "app/message_boxes.h"

#include "app/globals.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace quibo {
namespace {

constexpr int kErrorBoxStyle = ui::MB_OK | ui::MB_ICONEXCLAMATION;
constexpr int kQuestionStyle = ui::MB_YESNO | ui::MB_ICONQUESTION;

}  // namespace

void showError(const base::Value& message) {
  // This overwrites Status, so a caller has to test an engine result kept there before it shows
  // the box, as Add_onClick does.
  Status = ui::showMessageBox(message, ui::text("Error"), kErrorBoxStyle);
}

bool userAgrees(const char* question, const char* title) {
  Status = ui::showMessageBox(ui::text(question), ui::text(title), kQuestionStyle);
  // Comparing with IDYES instead would turn any other result into a refusal.
  return Status.number() != ui::IDNO;
}

}  // namespace quibo
