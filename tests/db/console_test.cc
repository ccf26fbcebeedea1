// Standard output and the end of the program with a console installed, as the
// windowed program installs its console window: everything written, the
// engine's fatal errors too, reaches both the stream and the console, and only
// a failing end waits for Enter.
#include "base/console.h"

#include <fstream>
#include <string>

#include "db/engine.h"
#include "tests/db/test_support.h"

namespace db {
namespace {

using base::Console;
using base::end_program;
using base::set_console;
using base::write_standard_output;
using testing::run_in_child;

// Keeps what the console showed in a file, since it lives in the child, and
// marks where it waited. It answers at once: no test waits on a person.
class RecordingConsole : public Console {
 public:
  explicit RecordingConsole(std::string path) : path_(std::move(path)) {}
  void Show(std::string_view text) override { append(text); }
  void WaitForEnter() override { append("<waited for Enter>"); }
  void Close() override { append("<closed>"); }

 private:
  void append(std::string_view text) {
    std::ofstream(path_, std::ios::binary | std::ios::app) << text;
  }
  std::string path_;
};

std::string read_text(const std::string& path) {
  const std::vector<std::uint8_t> bytes = testing::file_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class ConsoleTest : public testing::EngineTest {
 protected:
  std::string shown() const { return path("console"); }
};

struct ConsoleCase {
  const char* what;
  void (*action)();
  int status;
  const char* out;      // on standard output
  const char* console;  // in the console
};

TEST_F(ConsoleTest, StandardOutputReachesStreamAndConsoleAndAFailingEndWaits) {
  const ConsoleCase cases[] = {
      {"text alone", [] { write_standard_output("two\nlines\n"); }, 0, "two\nlines\n",
       "two\nlines\n"},
      {"a failing end",
       [] {
         write_standard_output("line\n");
         end_program(1);
       },
       1, "line\n\n\nPress Enter...\n", "line\n\n\nPress Enter...\n<waited for Enter><closed>"},
      {"a failing end with nothing written before", [] { end_program(3); }, 3,
       "\n\nPress Enter...\n", "\n\nPress Enter...\n<waited for Enter><closed>"},
      {"a clean end",
       [] {
         write_standard_output("done");
         end_program(0);
       },
       0, "done", "done<closed>"},
      {"the engine's fatal error", [] { seek_or_fail(2147483648LL); }, 1,
       "Fatal Database Error: seek to position 2147483648 failed!\n\n\n\nPress Enter...\n",
       "Fatal Database Error: seek to position 2147483648 failed!\n\n\n\nPress Enter...\n"
       "<waited for Enter><closed>"},
  };
  ASSERT_EQ(create_database(path("book.vmb"), LOCKING_NONE), RESULT_OK);
  for (const ConsoleCase& c : cases) {
    std::filesystem::remove(shown());
    const testing::ChildResult r = run_in_child([&] {
      RecordingConsole console(shown());
      set_console(&console);
      c.action();
    });
    EXPECT_TRUE(r.exited) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(read_text(shown()), c.console) << c.what;
  }
}

TEST_F(ConsoleTest, APlatformFatalErrorGoesThroughTheConsoleToo) {
  const testing::ChildResult r = run_in_child([&] {
    RecordingConsole console(shown());
    set_console(&console);
    read_u8();  // no database is current
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Fatal Error: file number -1 is not open\n\n\nPress Enter...\n");
  EXPECT_EQ(read_text(shown()),
            "Fatal Error: file number -1 is not open\n\n\nPress Enter...\n<waited for Enter><closed>");
}

// A failing end that does not come from the engine, such as an exception
// that nothing caught, still leaves the book as the engine's own fatal path
// does: a book whose making was cut short is taken away by the next open.
TEST_F(ConsoleTest, AnyFailingEndWritesNothingOfTheCutShortOperation) {
  const std::string book = path("new.vmb");
  const testing::ChildResult r = run_in_child([&] {
    if (create_database(book, LOCKING_NONE) != RESULT_OK) return;
    base::end_on_fatal_error("the table was never made");
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Fatal Error: the table was never made\n");
  EXPECT_EQ(recover_database(book), RESULT_OK);
  EXPECT_FALSE(std::filesystem::exists(book));
}

TEST_F(ConsoleTest, WithoutAConsoleOrTerminalAFailingEndDoesNotWait) {
  const testing::ChildResult r = run_in_child([] {
    write_standard_output("message\n");
    end_program(1);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "message\n") << "standard output is a pipe here, not a terminal";
}

}  // namespace
}  // namespace db
