// ListRow: the text of one row of the phone list.
#pragma once

#include "base/value.h"

namespace quibo {

// A tab, the name, a tab, the number, each value shown as
// base::Value::ToCodes shows it.
base::Value ListRow(const base::Value& name, const base::Value& number);

}  // namespace quibo
