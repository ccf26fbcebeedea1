// Storage of the application's global values.
#include "app/globals.h"

namespace quibo {

// Every identifier below stays 0 until setUpApplication stores what ui::create returns, so no
// handler or toolkit call may use one before the windows have been built.
base::Value DbFile;
base::Value TableName;
base::Value AppTitle;
base::Value Status;
base::Value DragOffset;
int Dragging = 0;

ui::ControlId Main = 0, TitleLabel = 0, MinimizeButton = 0, AddButton = 0, DeleteButton = 0,
              EditButton = 0, PrintButton = 0, PurgeButton = 0, QuitButton = 0, ProgressBar = 0,
              PhoneList = 0;
ui::ControlId PromptWin = 0, NameLabel = 0, NameField = 0, NumberLabel = 0, NumberField = 0,
              OkButton = 0, CancelButton = 0;

}  // namespace quibo
