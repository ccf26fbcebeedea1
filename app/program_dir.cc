// Finding the program's directory from its full path.
#include "app/program_dir.h"

#include <algorithm>

#include "ui/toolkit.h"

namespace quibo {

base::Value directoryOf(const base::Value& path, char32_t separator) {
  // Element by element, so that every code of the path is kept as it is.
  static const base::Value::Sequence kNoPath;
  const base::Value::Sequence& p = path.is_sequence() ? path.elements() : kNoPath;
  const auto isSeparator = [separator](const base::Value& c) {
    return base::Value::CodeOf(c) == separator;
  };
  const auto last = std::find_if(p.rbegin(), p.rend(), isSeparator);
  base::Value::Sequence dir(p.begin(), last == p.rend() ? p.end() : last.base());
  if (dir.empty() || !isSeparator(dir.back())) dir.emplace_back(static_cast<double>(separator));
  return base::Value(std::move(dir));
}

base::Value getProgramDir() {
  const base::Value arguments = ui::programArguments();
  return directoryOf(arguments.elements()[1], kDirSeparator);
}

}  // namespace quibo
