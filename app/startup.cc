// Start-up, in its fixed order: nothing of the application runs before the
// main routine raises the open event.
#include "app/startup.h"

#include "app/entry_handlers.h"
#include "app/globals.h"
#include "app/open_handler.h"
#include "app/print_handler.h"
#include "app/purge_handler.h"
#include "app/program_dir.h"
#include "app/prompt.h"
#include "app/window_handlers.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace quibo {
namespace {

using ui::EDGE_EXTENT;
using ui::EDGE_POSITION;
using ui::text;
using V = base::Value;

constexpr int kFontPoints = 10;
constexpr int kNoFontAttributes = 0;
// ListRow puts a tab before the name and before the number; LBS_USETABSTOPS makes the list box
// expand them to the stops set in setUpApplication.
constexpr int kListFlags = ui::LBS_USETABSTOPS | ui::LBS_NOINTEGRALHEIGHT;

// A window without a title bar: a popup with a thin border.
V popupStyle() { return V{static_cast<double>(ui::WS_POPUP), static_cast<double>(ui::WS_BORDER)}; }

// Main has to be created first, because its identifier is passed as the parent of every control
// below. The button row steps by 70, a width of 60 and a gap of 10: add starts at 10, delete at
// 80, and so on to quit at 360, which ends at 420 and leaves the progress bar its start at 430.
void createMainWindow() {
  const V center = text("center");
  Main = ui::create(ui::KIND_WINDOW, AppTitle, 0, center, center, 0.75, 0.75, popupStyle());
  TitleLabel = ui::create(ui::KIND_LABEL_CENTRED, AppTitle, Main, 10, 0, V{EDGE_EXTENT, -10}, 20, 0);
  MinimizeButton =
      ui::create(ui::KIND_GRAPHIC_BUTTON, text(""), Main, V{EDGE_POSITION, -10}, 0, 10, 10, 0);
  AddButton = ui::create(ui::KIND_PUSH_BUTTON, text("&add"), Main, 10, 30, 60, 20, 0);
  DeleteButton = ui::create(ui::KIND_PUSH_BUTTON, text("&delete"), Main, 80, 30, 60, 20, 0);
  EditButton = ui::create(ui::KIND_PUSH_BUTTON, text("&edit"), Main, 150, 30, 60, 20, 0);
  PrintButton = ui::create(ui::KIND_PUSH_BUTTON, text("&print"), Main, 220, 30, 60, 20, 0);
  PurgeButton = ui::create(ui::KIND_PUSH_BUTTON, text("p&urge"), Main, 290, 30, 60, 20, 0);
  QuitButton =
      ui::create(ui::KIND_PUSH_BUTTON, text("&quit"), Main, 360, 30, 60, 20, text("autoclose"));
  ProgressBar =
      ui::create(ui::KIND_PROGRESS_BAR, text(""), Main, 430, 30, V{EDGE_EXTENT, -10}, 20, 0);
  PhoneList = ui::create(ui::KIND_LIST_BOX, text(""), Main, 10, 60, V{EDGE_EXTENT, -10},
                         V{EDGE_EXTENT, -10}, kListFlags);
}

void createPromptWindow() {
  const V center = text("center");
  PromptWin = ui::create(ui::KIND_WINDOW, text("prompt"), 0, center, center, 320, 100, popupStyle());
  NameLabel = ui::create(ui::KIND_LABEL_LEFT, text("Name:"), PromptWin, 10, 10, 60, 20, 0);
  NameField = ui::create(ui::KIND_EDIT_FIELD, text(""), PromptWin, 80, 10, V{EDGE_EXTENT, -10}, 20, 0);
  NumberLabel = ui::create(ui::KIND_LABEL_LEFT, text("Number:"), PromptWin, 10, 40, 60, 20, 0);
  NumberField =
      ui::create(ui::KIND_EDIT_FIELD, text(""), PromptWin, 80, 40, V{EDGE_EXTENT, -10}, 20, 0);
  // Both buttons are placed from the same half-way mark: OK runs from -65 to -5 and Cancel from 5
  // to 65, so the gap of 10 sits in the middle.
  OkButton = ui::create(ui::KIND_DEFAULT_BUTTON, text("OK"), PromptWin, V{0.5, -65}, 70, 60, 20, 0);
  CancelButton =
      ui::create(ui::KIND_PUSH_BUTTON, text("Cancel"), PromptWin, V{0.5, 5}, 70, 60, 20, 0);
}

// Runs after both windows are built, since the identifiers are still 0 before that.
void setFonts() {
  ui::setControlFont({TitleLabel, AddButton, DeleteButton, EditButton, PrintButton, PurgeButton,
                      QuitButton, PhoneList, NameLabel, NameField, NumberLabel, NumberField,
                      OkButton, CancelButton},
                     text("Arial"), kFontPoints, kNoFontAttributes);
}

}  // namespace

// The names come first: createMainWindow reads AppTitle, and Main_onOpen later reads DbFile and
// TableName.
void setUpApplication() {
  DbFile = ui::concat(getProgramDir(), text("quibo.vmb"));
  TableName = text("phonebook");
  AppTitle = text("quibo phonebook utility");
  createMainWindow();
  createPromptWindow();
  ui::showControl(ProgressBar, false);
  ui::setListTabStops(PhoneList, {20, 260});
  // Main is no dialog: no push button may hold the focus when it comes up,
  // or the user's first Enter or Space would click it.
  ui::focusControl(PhoneList);
  setFonts();
  // One handler serves both buttons and tells them apart by comparing self with OkButton and
  // CancelButton, so both must exist by now.
  ui::registerHandler({OkButton, CancelButton}, ui::EVENT_CLICK, PromptWin_Handler);
  ui::registerHandler(Main, ui::EVENT_OPEN, Main_onOpen);
  // followPointer reads two elements of DragOffset, which is empty here; Dragging at 0 keeps it
  // from running until a press has stored a position.
  DragOffset = V(V::Sequence{});
  Dragging = 0;
  ui::registerHandler(Main, ui::EVENT_MOUSE, Main_onMouse);
  ui::registerHandler(MinimizeButton, ui::EVENT_CLICK, Minimize_onClick);
  ui::registerHandler(AddButton, ui::EVENT_CLICK, Add_onClick);
  ui::registerHandler(DeleteButton, ui::EVENT_CLICK, Delete_onClick);
  ui::registerHandler(EditButton, ui::EVENT_CLICK, Edit_onClick);
  ui::registerHandler(PrintButton, ui::EVENT_CLICK, Print_onClick);
  ui::registerHandler(PurgeButton, ui::EVENT_CLICK, Purge_onClick);
}

void startApplication() {
  ui::runGuarded([] {
    setUpApplication();
    ui::WinMain(Main, 0);
  });
  // Reached once the guarded part returns; the function is declared [[noreturn]], so this call
  // must not come back.
  ui::endProgram(0);
}

}  // namespace quibo
