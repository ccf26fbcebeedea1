// The toolkit's widgets under the offscreen platform, driven as a user would:
// windows and their loops, keyboard, mouse, list boxes and message boxes.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include "ui/progress_bar.h"
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/ui/driver.h"
#include "ui/dialog_units.h"
#include "ui/list_box.h"
#include "ui/testing.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace {

using base::Value;
using ui::ControlId;
using ui::text;
using uitest::runWindow;
using uitest::widget;

// Builds windows through the toolkit's calls, which name controls by id, then drives the Qt
// widgets behind those ids with QTest and checks both sides. Tests that need a live window pass
// their steps to runWindow, which runs them while the window is open. Events reach the tests
// through record, which appends to the shared list calls; the fixture empties that list before
// each test, and clicksOn counts in it. Tests that build a window without running it end with
// releaseAll, because ids and handlers belong to the toolkit as a whole and not to one test. The
// directory test at the end uses no widgets.
struct Call {
  ControlId self;
  int event;
  Value params;
};
// Global because handlers are registered as plain functions and have no other way to reach the
// running test.
std::vector<Call> calls;

void record(ControlId self, int event, const Value& params) { calls.push_back({self, event, params}); }

// Given as a list, the flags replace the window default, so the window has no title bar and only a
// border one pixel wide. The coordinates expected below count on that pixel.
Value popup() { return Value{ui::WS_POPUP, ui::WS_BORDER}; }

// Width and height are those of the outer frame: 320 x 100 leaves a client area of 318 x 98. The
// window is created hidden.
ControlId makeWindow(int width, int height) {
  const Value center = text("center");
  return ui::create(ui::KIND_WINDOW, text("window"), 0, center, center, width, height, popup());
}

// All these buttons stand at y = 10 and are 60 wide, so two in one window need x values at least
// 60 apart, such as 10 and 80. An & in the caption makes the next letter the mnemonic.
ControlId button(ControlId window, const char* caption, int x, int kind = ui::KIND_PUSH_BUTTON) {
  return ui::create(kind, text(caption), window, x, 10, 60, 20, 0);
}

// Sees only controls whose click handler is record. Each comparison adds 0 or 1.
int clicksOn(ControlId id) {
  int n = 0;
  for (const Call& c : calls) n += c.self == id && c.event == ui::EVENT_CLICK;
  return n;
}

class Widgets : public ::testing::Test {
 protected:
  // The list outlives a test, so clicks left by an earlier one would otherwise be counted again.
  void SetUp() override { calls.clear(); }
};

TEST_F(Widgets, WindowsStartHiddenAndOpenBeforeShown) {
  ControlId win = makeWindow(320, 100);
  ControlId ok = button(win, "OK", 10);
  EXPECT_FALSE(uitest::widgetOf(win)->isVisible());
  // Static so that the handler, a lambda without captures, can write to it. It starts as true so
  // that the test also fails when the open handler never runs.
  static bool visibleAtOpen = true;
  ui::registerHandler(win, ui::EVENT_OPEN, [](ControlId self, int, const Value&) {
    visibleAtOpen = uitest::widgetOf(self)->isVisible();
  });
  bool shown = false;
  // Visibility is read while the window is open and checked after the loop has ended.
  runWindow(win, [&] { shown = uitest::widgetOf(win)->isVisible() && uitest::widgetOf(ok)->isVisible(); });
  EXPECT_FALSE(visibleAtOpen);
  EXPECT_TRUE(shown);
}

TEST_F(Widgets, ClosingTheMainWindowInTheOpenHandlerEndsWinMainUnshown) {
  ControlId win = makeWindow(320, 100);
  // The close is asked for before the window is first shown, so WinMain must notice it without any
  // later event to wake it.
  ui::registerHandler(win, ui::EVENT_OPEN, [](ControlId, int, const Value&) { ui::closeMainWindow(); });
  QElapsedTimer clock;
  clock.start();
  ui::WinMain(win, 0);
  EXPECT_LT(clock.elapsed(), 5000);
  // A released id no longer leads to a widget, so the lookup gives null.
  EXPECT_EQ(uitest::widgetOf(win), nullptr) << "WinMain releases its windows";
}

TEST_F(Widgets, ThinBorderWindowHasNoTitleAndClientInsideBorder) {
  ControlId win = makeWindow(320, 100);
  auto* frame = widget<QFrame>(win);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(frame->size(), QSize(320, 100));
  // One pixel of border on each side: 320 - 2 = 318 and 100 - 2 = 98.
  EXPECT_EQ(ui::testing::clientOf(win)->geometry(), QRect(1, 1, 318, 98));
  // Placement is measured in the client area and not in the frame: 318 * 0.5 - 65 = 94, where the
  // frame's 320 would give 95.
  ControlId ok = ui::create(ui::KIND_DEFAULT_BUTTON, text("OK"), win, Value{0.5, -65}, 70, 60, 20, 0);
  EXPECT_EQ(uitest::widgetOf(ok)->geometry(), QRect(94, 70, 60, 20));
  // WinMain, which would release the window, is not run here, so the test does it.
  ui::testing::releaseAll();
}

TEST_F(Widgets, ReleasedToolkitStartsAfreshWithoutOldHandlers) {
  ControlId win = makeWindow(320, 100);
  ControlId first = button(win, "one", 10);
  // The only handler in this test, registered on the first button and never on the second.
  ui::registerHandler(first, ui::EVENT_CLICK, record);
  runWindow(win, [] {});
  ControlId again = makeWindow(320, 100);
  // Ids start again after a release. The two equalities give the last check its meaning: a handler
  // kept under the old id would now fire for the new button.
  EXPECT_EQ(again, win);
  ControlId second = button(again, "two", 10);
  EXPECT_EQ(second, first);
  runWindow(again, [&] { QTest::mouseClick(widget<QPushButton>(second), Qt::LeftButton); });
  EXPECT_EQ(calls.size(), 0u);
}

TEST_F(Widgets, MnemonicsClickAtOnceAndKeepTheFocus) {
  ControlId win = makeWindow(400, 100);
  ControlId field = ui::create(ui::KIND_EDIT_FIELD, text(""), win, 10, 40, 100, 20, 0);
  ControlId add = button(win, "&add", 10);
  ControlId urge = button(win, "p&urge", 80);
  // This button has no handler. The autoclose flag alone makes a click on it close the window.
  ControlId quit = ui::create(ui::KIND_PUSH_BUTTON, text("&quit"), win, 150, 10, 60, 20, text("autoclose"));
  ui::registerHandler({add, urge}, ui::EVENT_CLICK, record);
  bool closedByQuit = false;
  runWindow(win, [&] {
    QWidget* frame = uitest::widgetOf(win);
    EXPECT_EQ(widget<QPushButton>(add)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A)) << "a underlined";
    uitest::widgetOf(field)->setFocus();
    // The key goes to the frame while the field has the focus, so the mnemonic has to work from
    // anywhere in the window and must not take the focus along.
    QTest::keyClick(frame, Qt::Key_A, Qt::AltModifier);
    // No events are processed between the key and this check, so a click put off to a later turn
    // of the loop would be missed and fail here.
    EXPECT_EQ(clicksOn(add), 1) << "clicked before the key returns";
    EXPECT_EQ(QApplication::focusWidget(), uitest::widgetOf(field));
    QTest::keyClick(frame, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(clicksOn(urge), 1);
    QTest::keyClick(frame, Qt::Key_Q, Qt::AltModifier);
    // Read inside the loop, straight after the key, since the frame may be gone once runWindow
    // returns.
    closedByQuit = !frame->isVisible();
  });
  EXPECT_TRUE(closedByQuit);
  EXPECT_EQ(clicksOn(quit), 0);
}

// Keys as the X server gives them, text included, through the shortcuts.
struct TypedKey {
  // Printed when the row fails, to tell which key it was.
  const char* what;
  Qt::Key key;
  // The text the key event carries, which is separate from the key code: Key_Q comes with "@" in
  // the last row.
  const char* text;
  Qt::KeyboardModifiers held;
  const char* typed;  // what the field then holds
  int clicks;         // on "&add"
};

TEST_F(Widgets, AltWithALetterTypesNothingInAnEditField) {
  // Alt held without Ctrl must keep the text out of the field, whether or not a mnemonic matches.
  // Ctrl and Alt together must let it through, because some keyboards report AltGr that way and
  // type characters such as "@" with it.
  const TypedKey keys[] = {
      {"a letter", Qt::Key_P, "p", Qt::NoModifier, "p", 0},
      {"Alt with a letter no mnemonic has", Qt::Key_P, "p", Qt::AltModifier, "", 0},
      {"Alt+Shift with a letter", Qt::Key_P, "P", Qt::AltModifier | Qt::ShiftModifier, "", 0},
      {"Alt with a digit", Qt::Key_5, "5", Qt::AltModifier, "", 0},
      {"the mnemonic of a button", Qt::Key_A, "a", Qt::AltModifier, "", 1},
      {"Ctrl+Alt, AltGr on some keyboards", Qt::Key_Q, "@",
       Qt::ControlModifier | Qt::AltModifier, "@", 0},
  };
  ControlId win = makeWindow(320, 100);
  ControlId field = ui::create(ui::KIND_EDIT_FIELD, text(""), win, 80, 40, 100, 20, 0);
  ControlId add = button(win, "&add", 10);
  ui::registerHandler(add, ui::EVENT_CLICK, record);
  runWindow(win, [&] {
    auto* edit = widget<QLineEdit>(field);
    edit->setFocus();
    for (const TypedKey& k : keys) {
      // Both the clicks and the field start empty for each key, so a row's expected values do not
      // depend on the rows before it.
      calls.clear();
      edit->clear();
      // The text is passed along explicitly, so the field would insert it if nothing held the key
      // back.
      QTest::sendKeyEvent(QTest::Click, edit, k.key, QString::fromUtf8(k.text), k.held);
      EXPECT_EQ(edit->text().toStdString(), k.typed) << k.what;
      EXPECT_EQ(clicksOn(add), k.clicks) << k.what;
    }
  });
}

TEST_F(Widgets, EnterClicksTheDefaultButtonOrTheFocusedOne) {
  ControlId win = makeWindow(320, 100);
  ControlId name = ui::create(ui::KIND_EDIT_FIELD, text(""), win, 10, 40, 100, 20, 0);
  ControlId ok = button(win, "OK", 10, ui::KIND_DEFAULT_BUTTON);
  ControlId cancel = button(win, "Cancel", 80);
  ui::registerHandler({ok, cancel}, ui::EVENT_CLICK, record);
  runWindow(win, [&] {
    uitest::widgetOf(name)->setFocus();
    // Enter in an edit field goes to the window's default button, here OK, although the field
    // keeps the focus.
    QTest::keyClick(uitest::widgetOf(name), Qt::Key_Return);
    EXPECT_EQ(clicksOn(ok), 1);
    // The keypad's Enter has a key code of its own, Key_Enter, and must act like Key_Return.
    QTest::keyClick(uitest::widgetOf(name), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicksOn(ok), 2);
    uitest::widgetOf(cancel)->setFocus();
    QTest::keyClick(uitest::widgetOf(cancel), Qt::Key_Return);
    EXPECT_EQ(clicksOn(cancel), 1);
    // Still 2: a focused button takes Enter for itself, and the default button gets nothing.
    EXPECT_EQ(clicksOn(ok), 2);
  });
}

TEST_F(Widgets, EditFieldsSelectAllOnFocusAndTabFollowsCreation) {
  ControlId win = makeWindow(320, 100);
  ui::create(ui::KIND_LABEL_LEFT, text("Name:"), win, 10, 10, 60, 20, 0);
  ControlId first = ui::create(ui::KIND_EDIT_FIELD, text("first text"), win, 80, 10, 100, 20, 0);
  ControlId second = ui::create(ui::KIND_EDIT_FIELD, text("second"), win, 80, 40, 100, 20, 0);
  ControlId ok = button(win, "OK", 10, ui::KIND_DEFAULT_BUTTON);
  runWindow(win, [&] {
    auto* a = widget<QLineEdit>(first);
    auto* b = widget<QLineEdit>(second);
    // Focus is given with the reason Tab would give, so that the field treats it like arrival by
    // keyboard.
    a->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(a->selectedText(), "first text");
    // Each key goes to whichever widget has the focus at that moment, so a wrong step in the Tab
    // order also misdirects the keys after it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), b);
    EXPECT_EQ(b->selectedText(), "second");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), uitest::widgetOf(ok));
    // The focus is on OK here, so this click brings it back to the field. Qt would just put the
    // cursor at the click; the toolkit must select the whole text.
    QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_EQ(QApplication::focusWidget(), a);
    EXPECT_EQ(a->selectedText(), "first text") << "a click into the field selects all";
    // With all of "first text" selected, the first letter replaces it and the other two follow.
    QTest::keyClicks(a, "new");
    EXPECT_EQ(a->text(), "new") << "typing replaces the text";
    // The field has the focus already, so the click must not select again, or the user could never
    // place the cursor with the mouse.
    QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_EQ(a->selectedText(), "") << "a click in a focused field only moves the cursor";
  });
}

TEST_F(Widgets, TextsOfAnyCharacterComeBackExactly) {
  ControlId win = makeWindow(320, 100);
  ControlId field = ui::create(ui::KIND_EDIT_FIELD, text(""), win, 80, 10, 100, 20, 0);
  ControlId label = ui::create(ui::KIND_LABEL_LEFT, text("<b>x</b>"), win, 10, 10, 60, 20, 0);
  // Blanks at both ends show trimming, the emoji and the clef need surrogate pairs in a QString,
  // and the tag would vanish if it were read as markup.
  const std::string unusual = " 😀 Ærø 𝄞 <i>tag</i> ";
  // A window title, an edit field, a label and a button hold their text in different Qt
  // properties, so each kind is tried.
  for (ControlId id : {win, field, label, button(win, "b", 10)}) {
    ui::setText(id, text(unusual));
    EXPECT_EQ(ui::getText(id).ToUtf8(), unusual) << id;
  }
  // QLabel guesses the format unless told, and would show "<b>x</b>" as a bold x.
  EXPECT_EQ(widget<QLabel>(label)->textFormat(), Qt::PlainText);
  ui::enableControl(field, false);
  EXPECT_FALSE(uitest::widgetOf(field)->isEnabled());
  EXPECT_EQ(ui::getText(field).ToUtf8(), unusual) << "a disabled field still returns its text";
  ui::testing::releaseAll();
}

TEST_F(Widgets, ListRowsCountFromOne) {
  ControlId win = makeWindow(320, 200);
  // A number given as flags is added to the list box default.
  ControlId list = ui::create(ui::KIND_LIST_BOX, text(""), win, 10, 10, 300, 180, 0x180);
  // 0 means that no row is selected, which is why rows count from 1.
  EXPECT_EQ(ui::getIndex(list), 0);
  for (const char* row : {"\tb\t2", "\tc\t3", "\td\t4"}) ui::appendListItem(list, text(row));
  // Inserting at 1 puts the row before the first: b, c, d become a, b, c, d.
  ui::insertListItem(list, text("\ta\t1"), 1);
  ASSERT_EQ(ui::getCount(list), 4);
  auto* qlist = widget<ui::ListBox>(list);
  // The widget counts its rows from 0, one less than the toolkit's index: rowText(0) is row 1.
  EXPECT_EQ(qlist->rowText(0), "\ta\t1");
  EXPECT_EQ(qlist->rowText(3), "\td\t4");

  ui::setIndex(list, 2);
  EXPECT_EQ(ui::getIndex(list), 2);
  // Rows are a, b, c, d with b selected. Removing row 3, c, leaves b at index 2. Removing row 2
  // then takes the selected row itself and leaves a, d.
  ui::deleteListItem(list, 3);
  EXPECT_EQ(ui::getIndex(list), 2) << "deleting another row keeps the selection";
  ui::deleteListItem(list, 2);
  EXPECT_EQ(ui::getIndex(list), 0) << "deleting the selected row leaves none selected";
  EXPECT_EQ(ui::getCount(list), 2);
  EXPECT_EQ(qlist->rowText(1), "\td\t4");
  // Selects d. The new row above pushes it from 2 to 3, so the selection belongs to the row and
  // not to its number.
  ui::setIndex(list, 2);
  ui::insertListItem(list, text("\t0\t0"), 1);
  EXPECT_EQ(ui::getIndex(list), 3) << "the selection moves down with its row";
  ui::clearListItems(list);
  EXPECT_EQ(ui::getCount(list), 0);
  EXPECT_EQ(ui::getIndex(list), 0);
  ui::testing::releaseAll();
}

// What a user does to a list of three rows, row 2 selected and the focus on
// the list.
struct SelectionCase {
  const char* what;
  // Receives the widget itself, so a case can send any mix of clicks and keys.
  std::function<void(ui::ListBox*)> act;
  // Counted from 1; cases expecting 2 are those that must change nothing.
  int selected;  // getIndex afterwards
};

void clickAt(ui::ListBox* list, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = {}) {
  // A scroll area takes mouse events on its viewport, and rowRect is in viewport coordinates too.
  QTest::mouseClick(list->viewport(), button, modifiers, at);
}
// Takes the toolkit's row number and subtracts 1 for the widget: row 3 is rowRect(2).
QPoint rowCentre(ui::ListBox* list, int row) { return list->rowRect(row - 1).center(); }
// Keys go to the list and not to its viewport, since the list is what holds the focus.
void key(ui::ListBox* list, Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
  QTest::keyClick(list, k, modifiers);
}

TEST_F(Widgets, TheListSelectionMovesOnlyByTheLeftButtonAndTheMovementKeys) {
  const SelectionCase cases[] = {
      {"a click below the rows",
       [](ui::ListBox* l) { clickAt(l, {20, l->viewport()->height() - 5}); }, 2},
      {"Ctrl+click on the selected row",
       [](ui::ListBox* l) { clickAt(l, rowCentre(l, 2), Qt::LeftButton, Qt::ControlModifier); }, 2},
      {"Ctrl+Space", [](ui::ListBox* l) { key(l, Qt::Key_Space, Qt::ControlModifier); }, 2},
      {"Space", [](ui::ListBox* l) { key(l, Qt::Key_Space); }, 2},
      {"a right click on another row",
       [](ui::ListBox* l) { clickAt(l, rowCentre(l, 3), Qt::RightButton); }, 2},
      {"a middle click on another row",
       [](ui::ListBox* l) { clickAt(l, rowCentre(l, 1), Qt::MiddleButton); }, 2},
      {"a right click, then Down from where the selection is",
       [](ui::ListBox* l) {
         // Row 1 is clicked while row 2 is selected. Had the right click moved a hidden current
         // row to 1, Down would lead to 2 and not to 3.
         clickAt(l, rowCentre(l, 1), Qt::RightButton);
         key(l, Qt::Key_Down);
       },
       3},
      {"typing the first letter of a row",
       [](ui::ListBox* l) {
         // Past the time in which letters typed make one search.
         QTest::qWait(QApplication::keyboardInputInterval() + 100);
         // "c" begins row 3, "cy", so a list that searches by letter would jump there.
         QTest::keyClicks(l, "c");
       },
       2},
      {"Ctrl+A", [](ui::ListBox* l) { key(l, Qt::Key_A, Qt::ControlModifier); }, 2},
      {"a left click on another row", [](ui::ListBox* l) { clickAt(l, rowCentre(l, 3)); }, 3},
      {"a Ctrl+click on another row",
       [](ui::ListBox* l) { clickAt(l, rowCentre(l, 1), Qt::LeftButton, Qt::ControlModifier); }, 1},
      {"a Shift+click on another row",
       [](ui::ListBox* l) { clickAt(l, rowCentre(l, 3), Qt::LeftButton, Qt::ShiftModifier); }, 3},
      {"Down", [](ui::ListBox* l) { key(l, Qt::Key_Down); }, 3},
      {"Up", [](ui::ListBox* l) { key(l, Qt::Key_Up); }, 1},
      {"Home", [](ui::ListBox* l) { key(l, Qt::Key_End), key(l, Qt::Key_Home); }, 1},
      {"End", [](ui::ListBox* l) { key(l, Qt::Key_End); }, 3},
      {"Page Down", [](ui::ListBox* l) { key(l, Qt::Key_PageDown); }, 3},
      {"Page Up", [](ui::ListBox* l) { key(l, Qt::Key_PageUp); }, 1},
  };
  ControlId win = makeWindow(320, 200);
  ControlId list = ui::create(ui::KIND_LIST_BOX, text(""), win, 10, 10, 300, 180, 0x180);
  for (const char* row : {"ann\t1", "bob\t2", "cy\t3"}) ui::appendListItem(list, text(row));
  runWindow(win, [&] {
    auto* l = widget<ui::ListBox>(list);
    // The first case clicks 5 pixels above the viewport's lower edge. If the rows reached that
    // far, the click would hit a row and the case would prove nothing.
    ASSERT_GT(l->viewport()->height() - 5, l->rowRect(2).bottom()) << "room below the rows";
    for (const SelectionCase& c : cases) {
      // Every case starts from row 2 with the focus on the list, whatever the case before it did.
      ui::setIndex(list, 2);
      l->setFocus();
      c.act(l);
      EXPECT_EQ(ui::getIndex(list), c.selected) << c.what;
    }
    // With nothing selected there is no row to step from, so Down has to start at the first.
    ui::setIndex(list, 0);
    key(l, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(ui::getIndex(list), 0) << "with none selected, Ctrl+Space selects none";
    key(l, Qt::Key_Down);
    EXPECT_EQ(ui::getIndex(list), 1) << "with none selected, Down selects the first row";
  });
}

// Styles shade the highlight slightly.
bool nearColor(const QColor& a, const QColor& b) {
  // The limit is exclusive and applies to each channel: 100 and 111 count as near, 100 and 112 do
  // not.
  constexpr int kShade = 12;
  return std::abs(a.red() - b.red()) < kShade && std::abs(a.green() - b.green()) < kShade &&
         std::abs(a.blue() - b.blue()) < kShade;
}

// The first column, from the left, where the row's pixels differ from its background.
int firstInk(const QImage& image, int y, int from, QRgb background) {
  // The start is the caller's choice, so that a scan can begin past the text of an earlier column.
  for (int x = from; x < image.width(); ++x) {
    if (image.pixel(x, y) != background) return x;
  }
  // Blank up to the right edge. No column is expected near -1, so missing text fails the
  // comparison that follows.
  return -1;
}

TEST_F(Widgets, ListColumnsStandAtTheTabStopsWithTheHighlightKept) {
  ControlId win = makeWindow(800, 200);
  ControlId list = ui::create(ui::KIND_LIST_BOX, text(""), win, 10, 10, 780, 180, 0x180);
  ui::setListTabStops(list, {20, 260});
  ui::setControlFont({list}, text("Arial"), 10, 0);
  ui::appendListItem(list, text("\tIIII\tIIII"));
  ui::appendListItem(list, text("\tIIII\tIIII"));
  ui::setIndex(list, 2);
  runWindow(win, [&] {
    auto* qlist = widget<ui::ListBox>(list);
    const QFontMetrics metrics(qlist->font());
    const int average = ui::averageCharWidth(qlist->font());
    // The average must lie between a narrow and a wide letter; otherwise both stops computed from
    // it would be wrong in the same way as the drawing.
    EXPECT_GT(average, metrics.horizontalAdvance(QLatin1Char('i')));
    EXPECT_LT(average, metrics.horizontalAdvance(QLatin1Char('W')));
    const int stop1 = ui::dialogUnitsToPixels(20, average);
    const int stop2 = ui::dialogUnitsToPixels(260, average);
    // Ink starts where the glyph does, a little past its column.
    const int bearing = metrics.leftBearing(QLatin1Char('I'));
    // The image is indexed with widget coordinates below, which fits a device pixel ratio of 1.
    QImage image = qlist->viewport()->grab().toImage();
    for (int row = 0; row < 2; ++row) {
      QRect r = qlist->rowRect(row);
      int y = r.center().y();
      // The leading tab leaves the row's left end free of text, so this pixel shows the pure
      // background, highlighted or not.
      QRgb background = image.pixel(r.left() + 1, y);
      int name = firstInk(image, y, r.left() + 1, background);
      // The scan starts at the second stop; from the left it would find the first column again.
      int number = firstInk(image, y, r.left() + stop2, background);
      // The text begins 2 pixels inside the row, and the expected place includes the empty margin
      // of the glyph itself. Two pixels either way are allowed.
      EXPECT_NEAR(name, r.left() + 2 + stop1 + bearing, 2) << "row " << row;
      EXPECT_NEAR(number, r.left() + 2 + stop2 + bearing, 2) << "row " << row;
      const QColor highlight = qlist->palette().color(QPalette::Active, QPalette::Highlight);
      // Row 1 counted from 0 is the one selected as index 2. It must have the highlight and row 0
      // must not, so both directions are checked.
      EXPECT_EQ(nearColor(QColor(background), highlight), row == 1) << "row " << row;
    }
  });
}

TEST_F(Widgets, AHundredThousandRowsStayQuick) {
  constexpr int kRows = 100000;
  ControlId win = makeWindow(500, 300);
  ControlId list = ui::create(ui::KIND_LIST_BOX, text(""), win, 10, 10, 480, 280, 0x180);
  ui::setListTabStops(list, {20, 260});
  QElapsedTimer clock;
  clock.start();
  // The rows are added before the window is first shown, so this measures filling the list without
  // painting.
  for (int i = 0; i < kRows; ++i) ui::appendListItem(list, text("\tname " + std::to_string(i) + "\t123"));
  qint64 appending = clock.restart();
  runWindow(win, [&] {
    // Counted from the end of the appending, so it covers opening the window with all its rows.
    qint64 showing = clock.restart();
    // Inserting at the top shifts every row below, the costliest place for a list that keeps or
    // measures rows one by one.
    for (int i = 0; i < 100; ++i) ui::insertListItem(list, text("\tfirst\t1"), 1);
    ui::setIndex(list, 1);
    // Runs the layout and painting that the insertions left pending, so that their cost is inside
    // the measured time.
    QApplication::processEvents();
    qint64 inserting = clock.elapsed();
    EXPECT_EQ(ui::getCount(list), kRows + 100);
    EXPECT_EQ(ui::getIndex(list), 1);
    // Generous for a sanitizer build; without uniform rows these take many seconds.
    EXPECT_LT(appending, 4000);
    EXPECT_LT(showing, 2000);
    EXPECT_LT(inserting, 2000);
  });
}

TEST_F(Widgets, MessageBoxesShowTheirTextAndReturnTheButton) {
  uitest::SeenBox seen;
  // The answer is arranged first because showMessageBox does not return until the box is answered.
  uitest::answerMessageBox(QMessageBox::Ok, &seen);
  // The flags choose both icon and buttons: 0x30 gives a warning with OK alone, and 0x24 below
  // gives a question with Yes and No.
  EXPECT_EQ(ui::showMessageBox(text("could not open file: /x/y"), text("Error"), 0x30), ui::IDOK);
  EXPECT_EQ(seen.text, "could not open file: /x/y");
  EXPECT_EQ(seen.title, "Error");
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.buttons, QMessageBox::Ok);
  EXPECT_EQ(seen.owner, nullptr) << "no window is active";

  ControlId win = makeWindow(320, 100);
  runWindow(win, [&] {
    uitest::answerMessageBox(QMessageBox::Yes, &seen);
    EXPECT_EQ(ui::showMessageBox(text("do you want to print?"), text("print"), 0x24), ui::IDYES);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen.owner, uitest::widgetOf(win)) << "owned by the active window";
    uitest::answerMessageBox(QMessageBox::No);
    EXPECT_EQ(ui::showMessageBox(text("do you want to purge the phonebook?"), text("purge"), 0x24), ui::IDNO);
    // Activation is reported some time after it is asked for, so the test waits for it rather than
    // reading it once.
    EXPECT_TRUE(uitest::waitUntilActive(uitest::widgetOf(win))) << "the owner is active again";
  });
}

TEST_F(Widgets, ModalWindowBlocksTheMainWindowUntilItCloses) {
  ControlId mainWin = makeWindow(400, 200);
  ControlId mainButton = button(mainWin, "&add", 10);
  ControlId prompt = makeWindow(320, 100);
  ControlId field = ui::create(ui::KIND_EDIT_FIELD, text("typed"), prompt, 80, 10, 100, 20, 0);
  // Recorded so that a click getting past the modal window would show up in the count.
  ui::registerHandler(mainButton, ui::EVENT_CLICK, record);
  runWindow(mainWin, [&] {
    QWidget* mainFrame = uitest::widgetOf(mainWin);
    bool mainStayed = false;
    bool focusInPrompt = false;
    // Set up before the call that opens the prompt, since that call blocks; the steps run inside
    // it, while the prompt is open.
    uitest::whenModal([&](QWidget* w) { return w == uitest::widgetOf(prompt); },
                      [&](QWidget*) {
                        // An edit field selects its text when it gets the focus, so the selection
                        // shows that the prompt was opened with its field ready for typing.
                        focusInPrompt = QApplication::focusWidget() == uitest::widgetOf(field) &&
                                        widget<QLineEdit>(field)->selectedText() == "typed";
                        uitest::clickThroughWindow(uitest::widgetOf(mainButton));
                        // Both ways of closing the main window are tried while the prompt is open,
                        // and neither may take effect.
                        ui::closeMainWindow();
                        ui::requestClose(mainWin);
                        // Must be read before the prompt closes, while the block is still in
                        // force.
                        mainStayed = mainFrame->isVisible();
                        // Ends the wait, so that openModalAndWait returns to the checks below.
                        ui::requestClose(prompt);
                      });
    ui::openModalAndWait(prompt);
    EXPECT_TRUE(focusInPrompt);
    EXPECT_TRUE(mainStayed) << "no other window closes while the modal one is open";
    EXPECT_EQ(clicksOn(mainButton), 0) << "no command of the main window runs";
    // The prompt is hidden but its widget still exists, which is why the same id can be opened
    // again below.
    EXPECT_FALSE(uitest::widgetOf(prompt)->isVisible());
    EXPECT_TRUE(mainFrame->isVisible());
    EXPECT_TRUE(uitest::waitUntilActive(mainFrame)) << "the main window is active again";

    // This time the widget is closed through Qt and not through the toolkit, as a window manager
    // would do it. The wait has to end here as well, or the program would hang.
    uitest::whenModal([&](QWidget* w) { return w == uitest::widgetOf(prompt); },
                      [](QWidget* w) { w->close(); });
    ui::openModalAndWait(prompt);
    EXPECT_FALSE(uitest::widgetOf(prompt)->isVisible()) << "a close from the system ends it too";
  });
}

TEST_F(Widgets, MouseMessagesComeFromTheWindowAndItsLabelsOnly) {
  ControlId win = makeWindow(400, 200);
  ControlId label = ui::create(ui::KIND_LABEL_CENTRED, text("title"), win, 10, 0, 200, 20, 0);
  ControlId push = button(win, "b", 10);
  ControlId bar = ui::create(ui::KIND_PROGRESS_BAR, text(""), win, 100, 100, 100, 20, 0);
  ControlId list = ui::create(ui::KIND_LIST_BOX, text(""), win, 10, 130, 100, 60, 0);
  ui::registerHandler(win, ui::EVENT_MOUSE, record);
  runWindow(win, [&] {
    QWidget* client = ui::testing::clientOf(win);
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    // A move with the button still down, which the mask in the message has to show.
    QTest::mouseMove(client, QPoint(310, 155));
    QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, QPoint(310, 155));
    QTest::mouseClick(uitest::widgetOf(label), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Taken after the presses that should arrive; the count must stand still through the four
    // clicks that follow.
    size_t before = calls.size();
    QTest::mouseClick(uitest::widgetOf(push), Qt::LeftButton);
    QTest::mouseClick(uitest::widgetOf(bar), Qt::LeftButton);
    QTest::mouseClick(widget<ui::ListBox>(list)->viewport(), Qt::LeftButton);
    // Sent to the list widget itself rather than to its viewport, so that a press there is held
    // back too.
    QTest::mouseClick(uitest::widgetOf(list), Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    EXPECT_EQ(calls.size(), before) << "buttons, progress bars and lists keep their presses";
  });
  std::vector<Value> messages;
  for (const Call& c : calls) {
    if (c.event == ui::EVENT_MOUSE) messages.push_back(c.params);
  }
  // At least press, move and release on the window, then press and release on the label. Qt may
  // add moves, so the total is not fixed.
  ASSERT_GE(messages.size(), 5u);
  // A message is its number, x and y in the client area, the key mask, and 0.
  EXPECT_EQ(messages[0], (Value{0x201, 300, 150, 1, 0}));
  auto isMove = [](const Value& v) { return v.elements()[0] == Value(0x200); };
  // Searched for rather than taken by position, since other moves may stand around it.
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const Value& v) {
    return isMove(v) && v == Value{0x200, 310, 155, 1, 0};
  }));
  std::vector<Value> presses;
  // Without the moves the order is certain: presses and releases alternate, four in all.
  for (const Value& v : messages) {
    if (!isMove(v)) presses.push_back(v);
  }
  ASSERT_EQ(presses.size(), 4u);
  // The mask is 0 because the button is no longer down when its release is reported.
  EXPECT_EQ(presses[1], (Value{0x202, 310, 155, 0, 0}));
  // The label stands at (10, 0), so (5, 5) inside it becomes (15, 5) in the window's client area.
  EXPECT_EQ(presses[2], (Value{0x201, 15, 5, 1, 0})) << "a label's press reaches the window";
  EXPECT_EQ(presses[3], (Value{0x202, 15, 5, 0, 0}));
}

TEST_F(Widgets, RectanglesPointerAndMinimise) {
  ControlId win = makeWindow(320, 100);
  runWindow(win, [&] {
    QWidget* frame = uitest::widgetOf(win);
    // The window is centred on a screen of unknown size, so its place is read and not assumed.
    QPoint at = frame->pos();
    EXPECT_EQ(ui::getRect(win), (Value{at.x(), at.y(), at.x() + 320, at.y() + 100}));
    // setRect takes a width and a height, while getRect gives the right and bottom edges: -50 +
    // 320 = 270 and 20 + 100 = 120.
    ui::setRect(win, -50, 20, 320, 100, true);
    EXPECT_EQ(ui::getRect(win), (Value{-50, 20, 270, 120})) << "not clamped to the screen";
    QTest::mousePress(ui::testing::clientOf(win), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_EQ(ui::pointerClientPosition(win), (Value{30, 40}));
    // Frame position, one pixel of border, then the client position: -50 + 1 + 30 = -19 and 20 + 1
    // + 40 = 61.
    EXPECT_EQ(ui::pointerScreenPosition(), (Value{-50 + 1 + 30, 20 + 1 + 40}));
    ui::captureMouse(win);
    // The client area takes the mouse and not the frame, so positions keep the same origin during
    // a capture.
    EXPECT_EQ(QWidget::mouseGrabber(), ui::testing::clientOf(win));
    ui::endMouseCapture();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Ends the press above, so that no button stays down for what follows.
    QTest::mouseRelease(ui::testing::clientOf(win), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    ui::minimizeWindow(win);
    EXPECT_TRUE(frame->isMinimized());
  });
}

TEST_F(Widgets, ProgressBarRangeAndPosition) {
  ControlId win = makeWindow(320, 100);
  ControlId bar = ui::create(ui::KIND_PROGRESS_BAR, text(""), win, 10, 10, 300, 20, 0);
  auto* qbar = widget<ui::ProgressBar>(bar);
  ui::setProgressRange(bar, 1, 50);
  ui::setProgressPosition(bar, 20);
  EXPECT_EQ(qbar->value(), 20);
  ui::setProgressPosition(bar, 0);
  EXPECT_EQ(qbar->value(), 1) << "a position below the range shows its low end";
  // The high end lies below the low one, as when there is nothing to count. The bar must accept it
  // and stay at the low end, 1.
  ui::setProgressRange(bar, 1, 0);
  ui::setProgressPosition(bar, 0);
  EXPECT_EQ(qbar->value(), 1);
  // The bar draws what it holds.
  ui::setProgressRange(bar, 1, 50);
  ui::setProgressPosition(bar, 1);
  // Position 1 is the low end of 1 to 50, so this is the bar with nothing filled.
  const QImage empty = qbar->grab().toImage();
  ui::setProgressPosition(bar, 50);
  EXPECT_NE(qbar->grab().toImage(), empty) << "a full bar is drawn filled";
  ui::showControl(bar, false);
  // isHidden tells an explicit hide apart. The window was never shown, so isVisible would be false
  // in any case.
  EXPECT_TRUE(qbar->isHidden());
  ui::testing::releaseAll();
}

TEST(Dir, AbsentIsMinusOneAnythingElseAList) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folders.
  fs::path base = fs::temp_directory_path() / ("quibo_dir_test_" + std::to_string(::getpid()));
  fs::create_directories(base / "empty");
  // The temporary stream closes at the end of the statement, so the three bytes are written before
  // the folder is listed.
  std::ofstream(base / "file.vmb") << "abc";
  EXPECT_EQ(ui::dir(text((base / "none.vmb").string())), Value(-1));
  Value file = ui::dir(text((base / "file.vmb").string()));
  ASSERT_TRUE(file.is_sequence());
  // The path of a file gives a list with that one file in it.
  ASSERT_EQ(file.size(), 1u);
  // In an entry, element 0 is the name without its folder and element 2 is the size, 3 for "abc".
  EXPECT_EQ(file.elements()[0].elements()[0].ToUtf8(), "file.vmb");
  EXPECT_EQ(file.elements()[0].elements()[2], Value(3));
  Value empty = ui::dir(text((base / "empty").string()));
  EXPECT_TRUE(empty.is_sequence()) << "a directory counts as present, even an empty one";
  EXPECT_EQ(empty.size(), 0u);
  // Names of bytes that are no UTF-8, in the path and in the listing.
  fs::create_directories(base / "\xFF");
  // The dot ends the hex escape, as it is no hex digit, so the name starts with the single byte
  // FE.
  std::ofstream(base / "\xFF" / "\xFE.vmb") << "x";
  // FromSystemText keeps the byte FF as it is. Read as UTF-8 by text, it becomes U+FFFD, whose
  // path does not exist, hence the -1 below.
  Value odd = ui::dir(Value::FromSystemText((base / "\xFF").string()));
  ASSERT_TRUE(odd.is_sequence());
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd.elements()[0].elements()[0].ToSystemText(), "\xFE.vmb");
  EXPECT_EQ(ui::dir(text((base / "\xFF").string())), Value(-1)) << "U+FFFD names another folder";
  fs::remove_all(base);
}

}  // namespace
