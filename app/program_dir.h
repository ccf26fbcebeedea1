// The directory of the program file, where the phone book lives.
#pragma once

#include "base/value.h"

namespace quibo {

// The directory separator of this platform.
#ifdef _WIN32
inline constexpr char32_t kDirSeparator = U'\\';
#else
inline constexpr char32_t kDirSeparator = U'/';
#endif

// path up to and including its last separator, or the whole path when it has
// none; always ending in a separator.
base::Value directoryOf(const base::Value& path, char32_t separator);

// The program's own directory, ending in the separator.
base::Value getProgramDir();

}  // namespace quibo
