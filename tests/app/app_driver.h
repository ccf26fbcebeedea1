// Running the application inside a test process: a fresh program folder,
// start-up up to the main routine, steps that act as the user, and answers
// for the prompt.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QString>

class QWidget;

namespace apptest {

// A temporary folder that stands for the program's own, removed at the end.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  const std::filesystem::path& path() const { return path_; }
  // The program file the toolkit reports, inside the folder.
  std::string programPath() const { return (path_ / "quibo").string(); }

 private:
  std::filesystem::path path_;
};

// Start-up up to the main routine with the program in folder, then the main
// routine; steps run once Main is shown, and Main is closed after them.
void runApplication(const ProgramFolder& folder, const std::function<void()>& steps);

// How the user leaves the prompt.
enum class Finish { OkClick, EnterInName, EnterInNumber, CancelClick, SystemClose };

// Answers the next prompt: types name and number into its fields, then
// finishes it so.
void answerPrompt(const QString& name, const QString& number, Finish finish);

// Leaves the open prompt so, with whatever its fields hold.
void finishPrompt(QWidget* prompt, Finish finish);

}  // namespace apptest
