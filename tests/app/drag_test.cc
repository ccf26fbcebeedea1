// Moving the caption-less main window by dragging its background, and its
// minimise button, on the real widgets. Mouse input goes through the window
// system, so it reaches whichever widget is under the pointer, as a user's.
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/globals.h"
#include "db/engine.h"
#include "tests/app/app_driver.h"
#include "tests/ui/driver.h"
#include "ui/testing.h"
#include "ui/toolkit.h"

namespace {

using apptest::ProgramFolder;
using apptest::runApplication;
using namespace quibo;

QWidget* frame() { return uitest::widgetOf(Main); }
QWidget* client() { return ui::testing::clientOf(Main); }

// The pointer's journey, in screen pixels, through the window system.
class Pointer {
 public:
  explicit Pointer(Qt::MouseButton button) : button_(button) {}

  // Calls go press, moves, release: at_ is set here, and the later steps start from it.
  void pressAt(QPoint screen) { QTest::mousePress(window(), button_, {}, local(screen)); at_ = screen; }
  void moveBy(QPoint travel) {
    // The position is kept on the screen, not in the window. A press at (300, 200) and a travel of
    // (30, 20) give (330, 220) wherever the window has gone meanwhile; local() then converts that
    // for the window's present place.
    at_ += travel;
    QTest::mouseMove(window(), local(at_));
  }
  void release() { QTest::mouseRelease(window(), button_, {}, local(at_)); }

 private:
  static QWindow* window() { return frame()->windowHandle(); }
  // The window moves during a drag, so each step is placed anew.
  static QPoint local(QPoint screen) { return window()->mapFromGlobal(screen); }

  Qt::MouseButton button_;
  QPoint at_;
};

// A point of the client area, on the screen.
QPoint onScreen(QPoint inClient) { return client()->mapToGlobal(inClient); }
// The centre of a control, on the screen.
QPoint centreOf(ui::ControlId id) {
  QWidget* w = uitest::widgetOf(id);
  return w->mapToGlobal(w->rect().center());
}

// Travels that together take the window past the screen's top-left corner.
const QPoint kTravels[] = {{30, 20}, {-5, 90}, {-700, -500}};

// The label is a control of its own, yet a press on it must act like one on the background, with
// the offset still counted from the client area's corner.
TEST(Drag, BackgroundAndTitleLabelMoveTheWindowByThePointersTravel) {
  struct Start {
    const char* what;
    QPoint inClient;
  };
  const Start starts[] = {
      {"background between buttons and list", {200, 55}},
      {"background between two buttons", {75, 40}},
      {"title label", {100, 10}},
  };
  ProgramFolder folder;
  runApplication(folder, [&] {
    for (const Start& s : starts) {
      const QRect original = frame()->frameGeometry();
      Pointer pointer(Qt::LeftButton);
      pointer.pressAt(onScreen(s.inClient));
      EXPECT_EQ(Dragging, 1) << s.what;
      // The pressed point in client coordinates, for example {200, 55}; the window has to keep
      // that point under the pointer.
      EXPECT_EQ(DragOffset, (base::Value{s.inClient.x(), s.inClient.y()})) << s.what;
      QPoint travelled;
      // The sums are (30, 20), (25, 110) and (-675, -390). The frame is compared after each step
      // with its original place moved by the sum, so an error that a later step would cancel is
      // still found.
      for (QPoint travel : kTravels) {
        pointer.moveBy(travel);
        travelled += travel;
        EXPECT_EQ(frame()->frameGeometry(), original.translated(travelled)) << s.what << " after " << travelled.x() << "," << travelled.y();
      }
      // The last sum lies 675 pixels to the left, which puts the left edge below zero for any
      // window that started nearer than that to the screen's edge.
      EXPECT_LT(frame()->frameGeometry().left(), 0) << "not clamped to the screen";
      pointer.release();
      EXPECT_EQ(Dragging, 0) << s.what;
      // With Dragging back at 0 this move must be ignored, so the expected place still uses the
      // old sum.
      pointer.moveBy({40, 40});
      EXPECT_EQ(frame()->frameGeometry(), original.translated(travelled)) << s.what << ": a move after the release";
      // Puts the window back, so that the next start point is on the screen again.
      ui::setRect(Main, original.left(), original.top(), original.width(), original.height(), true);
    }
  });
}

TEST(Drag, PressesThatDoNotMoveTheWindow) {
  struct Press {
    const char* what;
    Qt::MouseButton button;
    // The address, not the id: the table is filled before runApplication, and the id is read
    // inside it, when the controls exist.
    ui::ControlId* on;  // null: the background
  };
  const Press presses[] = {
      {"minimise button", Qt::LeftButton, &MinimizeButton},
      {"add", Qt::LeftButton, &AddButton},
      {"delete", Qt::LeftButton, &DeleteButton},
      {"edit", Qt::LeftButton, &EditButton},
      {"print", Qt::LeftButton, &PrintButton},
      {"purge", Qt::LeftButton, &PurgeButton},
      {"list", Qt::LeftButton, &PhoneList},
      {"visible progress bar", Qt::LeftButton, &ProgressBar},
      {"right button on the background", Qt::RightButton, nullptr},
      {"middle button on the background", Qt::MiddleButton, nullptr},
  };
  ProgramFolder folder;
  runApplication(folder, [&] {
    // Shown so that a press at its centre hits the bar and not the background behind it.
    ui::showControl(ProgressBar, true);
    const QRect original = frame()->frameGeometry();
    for (const Press& p : presses) {
      Pointer pointer(p.button);
      // (200, 55) starts a drag with the left button in the test above, so for the last two cases
      // the button alone makes the difference.
      pointer.pressAt(p.on ? centreOf(*p.on) : onScreen({200, 55}));
      for (QPoint travel : kTravels) pointer.moveBy(travel);
      // Checked before the release, which could itself clear Dragging and hide a drag that had
      // begun.
      EXPECT_EQ(frame()->frameGeometry(), original) << p.what;
      EXPECT_EQ(Dragging, 0) << p.what;
      // Released where no button is, so that nothing is clicked.
      pointer.release();
    }
    ui::showControl(ProgressBar, false);
  });
}

// The press sets up a drag and the release ends it; with no travel between them the window must
// not jump.
TEST(Drag, PressAndReleaseWithoutMovingLeavesTheWindow) {
  ProgramFolder folder;
  runApplication(folder, [] {
    const QRect original = frame()->frameGeometry();
    Pointer pointer(Qt::LeftButton);
    pointer.pressAt(onScreen({200, 55}));
    pointer.release();
    EXPECT_EQ(frame()->frameGeometry(), original);
    EXPECT_EQ(Dragging, 0);
  });
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Minimise, TheButtonMinimisesMainAndLeavesThePhoneBook) {
  ProgramFolder folder;
  const auto file = folder.path() / "quibo.vmb";
  // The book is written before the program starts, so the list has one row to show and the file
  // has contents worth comparing.
  ASSERT_EQ(db::create_database(file.string(), db::LOCKING_NONE), 0);
  ASSERT_EQ(db::add_table(base::Value::FromUtf8("phonebook")), 0);
  ASSERT_EQ(db::insert_record(base::Value::FromUtf8("Ann"), base::Value::FromUtf8("555")), 0);
  const std::string before = fileBytes(file);
  runApplication(folder, [&] {
    const QRect original = frame()->frameGeometry();
    ASSERT_FALSE(frame()->isMinimized());
    uitest::clickThroughWindow(uitest::widgetOf(MinimizeButton));
    EXPECT_TRUE(frame()->isMinimized());
    EXPECT_TRUE(frame()->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(ui::getCount(PhoneList), 1);
    // The geometry to restore to must survive being minimised.
    EXPECT_EQ(frame()->frameGeometry(), original);
  });
  // Compared after runApplication has returned, so a write made while closing would be noticed
  // too.
  EXPECT_EQ(fileBytes(file), before);
}

}  // namespace
