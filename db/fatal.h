// The engine's fatal path: misuse and damage in the file end the program
// through the fatal handler.
#pragma once

#include <string>

namespace db {

using FatalHandler = void (*)(const std::string& message);

// Hands the message to fatal_handler; never returns, since every handler ends
// the program. What the operation cut short has changed is not written.
[[noreturn]] void report_fatal(const std::string& message);
// The handler at start: "Fatal Database Error: ", the message and a newline on
// standard output, then the end of the program with status 1.
void default_fatal(const std::string& message);

}  // namespace db
