// The program directory rule, with either separator, on paths as the system
// gives them: bytes that are no UTF-8 come back unchanged.
#include <gtest/gtest.h>

#include "app/program_dir.h"
#include "base/value.h"

namespace {

struct Case {
  const char* path;
  const char* directory;
};

std::string dirOf(const std::string& path, char32_t separator) {
  return quibo::directoryOf(base::Value::FromSystemText(path), separator).ToSystemText();
}

TEST(ProgramDir, BackslashRule) {
  // A path without the separator is kept whole and gets one appended: "prog.exe" gives
  // "prog.exe\", and the empty path gives "\" alone.
  const Case cases[] = {
      {"C:\\Apps\\Phone\\prog.exe", "C:\\Apps\\Phone\\"},
      {"C:\\prog.exe", "C:\\"},
      {"prog.exe", "prog.exe\\"},
      {"/usr/local/bin/prog", "/usr/local/bin/prog\\"},
      {"C:\\Ünï\\😀\\prog.exe", "C:\\Ünï\\😀\\"},
      {"", "\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(dirOf(c.path, U'\\'), c.directory) << c.path;
}

TEST(ProgramDir, SlashRule) {
  const Case cases[] = {
      {"/Apps/Phone/prog", "/Apps/Phone/"},
      {"/prog", "/"},
      {"prog", "prog/"},
      {"C:\\Apps\\prog.exe", "C:\\Apps\\prog.exe/"},
      {"/home/ünï/😀/quibo", "/home/ünï/😀/"},
      {"/tmp/\xFF/\xC3(\xE9/quibo", "/tmp/\xFF/\xC3(\xE9/"},
      {"\xFF", "\xFF/"},
  };
  for (const Case& c : cases) EXPECT_EQ(dirOf(c.path, U'/'), c.directory) << c.path;
}

}  // namespace
