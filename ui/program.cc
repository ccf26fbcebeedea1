// The process: start, arguments, end, and the existence test for paths.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <QApplication>

#include "ui/application.h"
#include "ui/standard_output.h"
#include "ui/testing.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace ui {
namespace {

constexpr int kAbsent = -1;
// Qt's name for the program when the system gave none.
constexpr const char* kProgramName = "quibo";

// The application the toolkit made, if it made one.
QApplication*& ownApplication() {
  static QApplication* app = nullptr;
  return app;
}

// The arguments the program was started with, as the system gave them.
std::vector<std::string>& givenArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

// What Qt is handed: the program's name alone. Qt acts on options of its own
// (-style, -reverse, -platform, ...), and the program takes none. Qt keeps
// referring to these, so they live as long as the process.
struct QtArguments {
  int argc = 1;
  std::string name;
  char* argv[2] = {nullptr, nullptr};
};

QtArguments& qtArguments() {
  static QtArguments arguments;
  return arguments;
}

std::string& programPathOverride() {
  static std::string path;
  return path;
}

std::string systemProgramPath() {
  std::error_code error;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : p.string();
}

base::Value entryOf(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  bool isDirectory = entry.is_directory(error);
  std::uintmax_t size = isDirectory ? 0 : entry.file_size(error);
  if (error) size = 0;
  return base::Value{base::Value::FromSystemText(entry.path().filename().string()),
                     text(isDirectory ? "d" : ""), static_cast<std::int64_t>(size)};
}

}  // namespace

void initToolkit(int& argc, char** argv) {
  givenArguments().clear();
  for (int i = 0; i < argc && argv[i]; ++i) givenArguments().emplace_back(argv[i]);
  if (!QApplication::instance()) {
    QtArguments& qt = qtArguments();
    qt.name = givenArguments().empty() ? std::string(kProgramName) : givenArguments()[0];
    qt.argv[0] = qt.name.data();
    ownApplication() = new QApplication(qt.argc, qt.argv);
  }
  // Started from a desktop, the program's standard output reaches no one.
  if (!::isatty(STDOUT_FILENO)) detail::useConsoleWindow(true);
}

base::Value programArguments() {
  const std::string& forced = programPathOverride();
  // Bytes that are no UTF-8 survive, so the path leads back to the program.
  base::Value path = base::Value::FromSystemText(forced.empty() ? systemProgramPath() : forced);
  base::Value::Sequence args{path, path};
  const std::vector<std::string>& given = givenArguments();
  for (std::size_t i = 1; i < given.size(); ++i) {
    args.push_back(base::Value::FromSystemText(given[i]));
  }
  return base::Value(std::move(args));
}

void endProgram(int code) {
  detail::releaseApplication();
  std::fflush(nullptr);
  std::exit(code);
}

base::Value dir(const base::Value& path) {
  namespace fs = std::filesystem;
  fs::path p(path.ToSystemText());
  std::error_code error;
  fs::file_status status = fs::symlink_status(p, error);
  if (error || !fs::exists(status)) return base::Value(kAbsent);
  base::Value::Sequence entries;
  if (fs::is_directory(fs::status(p, error))) {
    for (const fs::directory_entry& e : fs::directory_iterator(p, error)) entries.push_back(entryOf(e));
  } else {
    entries.push_back(entryOf(fs::directory_entry(p, error)));
  }
  return base::Value(std::move(entries));
}

namespace detail {

void releaseApplication() {
  useConsoleWindow(false);
  delete ownApplication();
  ownApplication() = nullptr;
}

}  // namespace detail

namespace testing {

void setProgramPath(const std::string& path) { programPathOverride() = path; }

void useConsoleWindow(bool use) { detail::useConsoleWindow(use); }

QWidget* consoleWindow() { return detail::consoleWindow(); }

QWidget* widgetOf(ControlId id) {
  const detail::Control* c = detail::findControl(id);
  return c ? c->widget : nullptr;
}

QWidget* clientOf(ControlId id) {
  const detail::Control* c = detail::findControl(id);
  return c ? c->client : nullptr;
}

}  // namespace testing
}  // namespace ui
