#include "app/list_row.h"

namespace quibo {

base::Value ListRow(const base::Value& name, const base::Value& number) {
  constexpr int kTab = 9;
  base::Value::Sequence row;
  row.reserve(name.size() + number.size() + 2);
  row.emplace_back(kTab);
  row.insert(row.end(), name.elements().begin(), name.elements().end());
  row.emplace_back(kTab);
  row.insert(row.end(), number.elements().begin(), number.elements().end());
  return base::Value(std::move(row));
}

}  // namespace quibo
