// Finding the program's directory from its full path.
#include "app/program_dir.h"

#include <algorithm>
#include <string>

#include "ui/toolkit.h"

namespace quibo {

db::Value directoryOf(const db::Value& path, char32_t separator) {
  std::u32string reversed = path.ToCodes();
  std::reverse(reversed.begin(), reversed.end());
  // The first separator of the reversed path is the last of the real one: "/opt/q/app" turns into
  // "ppa/q/tpo/", the cut at 3 leaves "/q/tpo/", and that reverses to "/opt/q/".
  std::size_t i = reversed.find(separator);
  if (i == std::u32string::npos) i = 0;
  std::u32string dir = reversed.substr(i);
  std::reverse(dir.begin(), dir.end());
  if (dir.empty() || dir.back() != separator) dir.push_back(separator);
  return db::Value::FromCodes(dir);
}

db::Value getProgramDir() {
  const db::Value arguments = ui::programArguments();
  // The program's path is read from the second element, so the arguments must hold at least two.
  return directoryOf(arguments.elements()[1], kDirSeparator);
}

}  // namespace quibo
