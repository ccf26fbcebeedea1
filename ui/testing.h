// Seams for tests: where the program claims to live, and the widgets behind
// the ControlIds.
#pragma once

#include <string>

#include "ui/kinds.h"

class QWidget;

namespace ui::testing {

// The program path programArguments reports; empty gives the real one back.
void setProgramPath(const std::string& path);

// Makes the console window the program's console, as initToolkit does when
// standard output is no terminal (true); false closes it.
void useConsoleWindow(bool use);
// The console window; null while no text has opened it.
QWidget* consoleWindow();

// The widget of a control, or the frame of a window; null when unknown.
QWidget* widgetOf(ControlId id);
// A window's client area (the control itself for a control).
QWidget* clientOf(ControlId id);

// What WinMain does when it ends: destroys every window, forgets every handler.
void releaseAll();

}  // namespace ui::testing
