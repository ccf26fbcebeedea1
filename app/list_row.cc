/*
 * Builds a list row as one sequence of character codes, with a tab ahead of each column so that
 * name and number line up on the list's two tab stops.
 */
#include "app/list_row.h"

namespace quibo {

db::Value ListRow(const db::Value& name, const db::Value& number) {
  constexpr int kTab = 9;
  db::Value::Sequence row;
  row.reserve(name.size() + number.size() + 2);
  row.emplace_back(kTab);
  row.insert(row.end(), name.elements().begin(), name.elements().end());
  row.emplace_back(kTab);
  row.insert(row.end(), number.elements().begin(), number.elements().end());
  return db::Value(std::move(row));
}

}  // namespace quibo
