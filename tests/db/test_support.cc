/*
 * Gives each engine test its own temporary folder and a reset engine, and handles database files
 * as byte images. Expected images start from initial_layout and are patched with put32, then
 * compared with what file_bytes reads back. Code that may end the process runs in a forked child,
 * its output collected through a pipe.
 */
#include "tests/db/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "db/coding.h"
#include "db/primitives.h"

namespace db::testing {

void EngineTest::SetUp() {
  char templ[] = "/tmp/quibo-test-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  dir_ = templ;
  init_engine_state();
}

void EngineTest::TearDown() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

Bytes file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  Bytes bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

void require_u32_inside(const Bytes& b, std::size_t at) {
  // The first test keeps the unsigned subtraction from wrapping. In a 10-byte image offset 6
  // passes and 7 throws, with 3 bytes left.
  if (at > b.size() || b.size() - at < kU32Bytes) {
    throw std::out_of_range("no 32-bit number at offset " + std::to_string(at) +
                            " of an image of " + std::to_string(b.size()) + " bytes");
  }
}

}  // namespace

std::uint32_t get32(const Bytes& b, std::size_t at) {
  require_u32_inside(b, at);
  return decode_u32(b.data() + at);
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  require_u32_inside(b, at);
  encode_u32(b.data() + at, v);
}

ChildResult run_in_child(const std::function<void()>& fn) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) std::abort();
  // Text still buffered here would be copied into the child and turn up in its captured output.
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[1]);
    fn();
    std::fflush(stdout);
    std::_Exit(0);
  }
  ::close(pipe_fds[1]);
  ChildResult result;
  char buf[4096];
  // Drained before waiting, since a child that fills the pipe would block and never exit.
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) result.out.append(buf, n);
  ::close(pipe_fds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  result.exited = WIFEXITED(wstatus);
  result.status = result.exited ? WEXITSTATUS(wstatus) : -1;
  return result;
}

Bytes initial_layout() {
  Bytes b = {0x4D, 0x02, 0x04, 0x13, 0, 0, 0, 0, 0, 0, 0, 0x6B, 0, 0, 0,
                                 0x58, 0,    0,    0,    0, 0, 0, 0};
  b.resize(b.size() + 80, 0);
  // Both block sizes count their own 4 bytes: 44 is 4 + 40 here, and 88 at offset 15 is 4 + 84.
  b.insert(b.end(), {0x2C, 0, 0, 0});
  b.resize(b.size() + 40, 0);
  return b;
}

}  // namespace db::testing
