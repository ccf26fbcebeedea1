// The application's two message boxes: the error box and the question box.
#pragma once

#include "base/value.h"

namespace quibo {

// The error box: the message, titled "Error", with the exclamation icon and
// one OK button.
void showError(const base::Value& message);

// The question box, with Yes and No and the question icon. True unless the
// user answered No: any other answer goes ahead.
bool userAgrees(const char* question, const char* title);

}  // namespace quibo
