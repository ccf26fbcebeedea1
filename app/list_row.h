// ListRow: the text of one row of the phone list.
#pragma once

#include "db/value.h"

namespace quibo {

// A tab, the name, a tab, the number.
db::Value ListRow(const db::Value& name, const db::Value& number);

}  // namespace quibo
