// Finding the program's directory from its full path.
#include "app/program_dir.h"

#include <algorithm>

#include "ui/toolkit.h"

namespace quibo {

db::Value directoryOf(const db::Value& path, char32_t separator) {
  // Element by element, so that every code of the path is kept as it is.
  static const db::Value::Sequence kNoPath;
  const db::Value::Sequence& p = path.is_sequence() ? path.elements() : kNoPath;
  const auto isSeparator = [separator](const db::Value& c) {
    return db::Value::CodeOf(c) == separator;
  };
  const auto last = std::find_if(p.rbegin(), p.rend(), isSeparator);
  db::Value::Sequence dir(p.begin(), last == p.rend() ? p.end() : last.base());
  if (dir.empty() || !isSeparator(dir.back())) dir.emplace_back(static_cast<double>(separator));
  return db::Value(std::move(dir));
}

db::Value getProgramDir() {
  const db::Value arguments = ui::programArguments();
  return directoryOf(arguments.elements()[1], kDirSeparator);
}

}  // namespace quibo
