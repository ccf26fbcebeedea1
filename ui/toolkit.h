// The window toolkit's operations, for the application. Windows and controls
// are named by the ControlId that `create` returned; texts are base::Value texts.
#pragma once

#include <string>
#include <vector>

#include "base/value.h"
#include "ui/kinds.h"
#include "ui/registry.h"

namespace ui {

// Before any other operation: sets up the toolkit for the process. Qt is
// handed the program's name alone, so no argument changes how it looks or
// behaves; programArguments keeps them all. When standard output is no
// terminal, the console window shows what is written to it and holds the
// pause before a failing end (db/console.h).
void initToolkit(int& argc, char** argv);

// Windows and controls.
ControlId create(int kind, const base::Value& caption, ControlId parent, const base::Value& x,
                 const base::Value& y, const base::Value& width, const base::Value& height,
                 const base::Value& flags);
void registerHandler(ControlId id, int event, Handler handler);
void registerHandler(const std::vector<ControlId>& ids, int event, Handler handler);
// The click handler that "autoclose" attaches: closes the control's window.
void autoclose(ControlId self, int event, const base::Value& params);

void showControl(ControlId id, bool visible);
void enableControl(ControlId id, bool enabled);
// Gives the control the keyboard focus; in a window that is not active, the
// control gets it when the window next is.
void focusControl(ControlId id);
void setControlFont(const std::vector<ControlId>& ids, const base::Value& face, int points,
                    int attributes);
base::Value getText(ControlId id);
void setText(ControlId id, const base::Value& text);

// List boxes. Rows count from 1; getIndex is 0 when no row is selected.
void setListTabStops(ControlId id, const std::vector<int>& dialogUnits);
int appendListItem(ControlId id, const base::Value& text);
int insertListItem(ControlId id, const base::Value& text, int row);
int deleteListItem(ControlId id, int row);
void clearListItems(ControlId id);
int getIndex(ControlId id);
void setIndex(ControlId id, int row);
int getCount(ControlId id);

// Progress bars.
void setProgressRange(ControlId id, int low, int high);
void setProgressPosition(ControlId id, int position);

// Running. WinMain raises EVENT_OPEN on the window, shows it and runs the
// message loop until it has closed; then it destroys every window and forgets
// every handler, so that the toolkit can be used afresh.
void WinMain(ControlId window, int showMode);
void openModalAndWait(ControlId window);
void requestClose(ControlId id);
void closeMainWindow();

// A message box owned by the active window; the button pressed (IDOK ...).
int showMessageBox(const base::Value& text, const base::Value& title, int style);

// The mouse and window rectangles. Positions are {x, y} in pixels, rectangles
// {left, top, right, bottom} in screen pixels, border included.
void captureMouse(ControlId window);
void endMouseCapture();
base::Value pointerScreenPosition();
base::Value pointerClientPosition(ControlId window);
base::Value getRect(ControlId window);
void setRect(ControlId window, int x, int y, int width, int height, bool repaint);
void minimizeWindow(ControlId window);

// The process. runGuarded runs work; an exception that escapes it, as one
// that escapes a handler, ends the program as a fatal error does: "Fatal
// Error: " and its message, the pause, exit status 1.
void runGuarded(void (*work)());
// programArguments is {program path, program path, arguments...}.
base::Value programArguments();
// endProgram ends the process at once with that exit code; an open console
// window goes with it.
[[noreturn]] void endProgram(int code);
// -1 when nothing exists at the path, otherwise the list of its entries
// ({name, attributes, size} each; a file lists itself).
base::Value dir(const base::Value& path);

}  // namespace ui
