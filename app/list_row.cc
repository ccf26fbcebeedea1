// A row of the phone list, from whatever the record holds.
#include "app/list_row.h"

namespace quibo {

base::Value ListRow(const base::Value& name, const base::Value& number) {
  constexpr int kTab = 9;
  base::Value::Sequence row;
  row.reserve(name.size() + number.size() + 2);
  // A record may hold any value: the row shows each as its text.
  row.emplace_back(kTab);
  name.AppendAsText(row);
  row.emplace_back(kTab);
  number.AppendAsText(row);
  return base::Value(std::move(row));
}

}  // namespace quibo
