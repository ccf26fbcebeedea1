// The console window under the offscreen platform: it opens at the first text
// written to standard output, shows all of it as plain read-only text in a
// fixed-width font, and holds the pause until Enter, the program's other
// windows taking no input meanwhile.
#include <QApplication>
#include <QFontInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "base/console.h"
#include "tests/ui/driver.h"
#include "ui/console_window.h"
#include "ui/dialog_units.h"
#include "ui/testing.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace {

using ui::text;

TEST(ConsoleWindow, OpensAtTheFirstTextAndShowsAllOfItAsPlainFixedWidthText) {
  ui::testing::setProgramPath("/opt/\xFF/quibo");
  ui::testing::useConsoleWindow(true);
  EXPECT_EQ(ui::testing::consoleWindow(), nullptr) << "nothing written, no window";
  base::write_standard_output("first line\n");
  auto* console = dynamic_cast<ui::ConsoleWindow*>(ui::testing::consoleWindow());
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(uitest::waitUntilActive(console)) << "it comes up in front";
  base::write_standard_output("<b>not</b> rich\ttext\n\n");
  EXPECT_EQ(console->toPlainText(), "first line\n<b>not</b> rich\ttext\n\n");
  EXPECT_TRUE(console->isReadOnly());
  EXPECT_TRUE(QFontInfo(console->font()).fixedPitch());
  EXPECT_GE(console->width(), 80 * ui::averageCharWidth(console->font()));
  EXPECT_EQ(console->windowTitle(), QString::fromUtf8("/opt/\xEF\xBF\xBD/quibo"));
  QTest::keyClicks(console, "typed");
  EXPECT_EQ(console->toPlainText(), "first line\n<b>not</b> rich\ttext\n\n") << "read-only";

  ui::testing::useConsoleWindow(false);
  EXPECT_EQ(ui::testing::consoleWindow(), nullptr);
  ui::testing::setProgramPath("");
}

int clicks = 0;
void countClick(ui::ControlId, int, const base::Value&) { ++clicks; }

TEST(ConsoleWindow, ThePauseLastsUntilEnterAndTheOtherWindowsTakeNoInput) {
  const base::Value center = text("center");
  ui::ControlId win = ui::create(ui::KIND_WINDOW, text("window"), 0, center, center, 300, 100,
                                 base::Value{ui::WS_POPUP, ui::WS_BORDER});
  ui::ControlId button = ui::create(ui::KIND_PUSH_BUTTON, text("&add"), win, 10, 10, 60, 20, 0);
  ui::registerHandler(button, ui::EVENT_CLICK, countClick);
  uitest::runWindow(win, [&] {
    clicks = 0;
    ui::ConsoleWindow console("quibo");
    console.write("Fatal Database Error: x\n\n\nPress Enter...\n");
    bool waitedThroughOtherKeys = false;
    uitest::whenModal([&](QWidget* w) { return w == &console; },
                      [&](QWidget*) {
                        QTest::keyClick(&console, Qt::Key_X);
                        QTest::keyClick(&console, Qt::Key_Space);
                        QTest::keyClick(&console, Qt::Key_Escape);
                        uitest::clickThroughWindow(uitest::widgetOf(button));
                        QTest::keyClick(uitest::widgetOf(win), Qt::Key_A, Qt::AltModifier);
                        QApplication::processEvents();
                        waitedThroughOtherKeys = console.waiting();
                        QTest::keyClick(&console, Qt::Key_Return);
                      });
    console.waitForEnter();
    EXPECT_TRUE(waitedThroughOtherKeys) << "only Enter ends the pause";
    EXPECT_FALSE(console.waiting());
    EXPECT_EQ(clicks, 0) << "no click or mnemonic reached the other window";
    EXPECT_EQ(console.toPlainText(), "Fatal Database Error: x\n\n\nPress Enter...\n");

    uitest::whenModal([&](QWidget* w) { return w == &console; },
                      [&](QWidget*) { console.close(); });
    console.waitForEnter();
    EXPECT_FALSE(console.waiting()) << "closing the window ends the pause too";
  });
}

}  // namespace
