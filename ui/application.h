// The Qt application that the toolkit made for the program.
#pragma once

namespace ui::detail {

// Closes the console window and deletes the application the toolkit made,
// if it made one. Every end of the process comes here first: left to the
// static destructors, the application would meet Qt's own globals gone.
void releaseApplication();

}  // namespace ui::detail
