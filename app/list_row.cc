// A row of the phone list, from whatever the record holds.
#include "app/list_row.h"

namespace quibo {

base::Value ListRow(const base::Value& name, const base::Value& number) {
  constexpr char32_t kTab = 9;
  // A record may hold any value: the row shows each as its text.
  return base::Value::FromCodes(kTab + name.ToCodes() + kTab + number.ToCodes());
}

}  // namespace quibo
