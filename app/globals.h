// The application's global values: paths and names, the scratch status, the
// drag state, and the identifiers of its windows and controls.
#pragma once

#include "base/value.h"
#include "ui/kinds.h"

namespace quibo {

extern base::Value DbFile;      // full path of the phone-book database file
extern base::Value TableName;   // "phonebook"
extern base::Value AppTitle;    // window text of Main and caption of TitleLabel
extern base::Value Status;      // result of the last message box, engine call or list operation
extern base::Value DragOffset;  // pointer position in Main's client area when a drag began
extern int Dragging;            // while Main is being dragged: 1, otherwise 0

extern ui::ControlId Main, TitleLabel, MinimizeButton, AddButton, DeleteButton, EditButton,
    PrintButton, PurgeButton, QuitButton, ProgressBar, PhoneList;
extern ui::ControlId PromptWin, NameLabel, NameField, NumberLabel, NumberField, OkButton,
    CancelButton;

}  // namespace quibo
