// Standard output of the windowed program. When it is no terminal nobody
// would see it, so the console window shows it too: the window opens at the
// first text and holds the pause before a failing end.
#pragma once

class QWidget;

namespace ui::detail {

// Makes the console window the program's console (true), or gives standard
// output back to its stream alone and closes the window (false).
void useConsoleWindow(bool use);

// The console window; null while no text has opened it.
QWidget* consoleWindow();

}  // namespace ui::detail
