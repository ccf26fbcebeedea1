// The console window under the offscreen platform: it opens at the first text
// written to standard output, shows all of it as plain read-only text in a
// font whose characters take one width, whatever fonts the system has, and
// holds the pause until Enter, the program's other windows taking no input
// meanwhile.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include "base/console.h"
#include "tests/ui/driver.h"
#include "ui/console_window.h"
#include "ui/testing.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace {

using ui::text;

constexpr int kColumns = 80;
constexpr int kLines = 25;

// Whether narrow and wide characters take one width in the font, as the user
// sees it: a line of any of them is as long as a line of any other. (Qt's
// fixedPitch() says no for some fonts of one width, Noto Sans Mono among them.)
bool takesOneWidth(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(QString(kColumns, QLatin1Char('M')));
  for (QChar c : QStringLiteral("iW.0 _")) {
    if (metrics.horizontalAdvance(QString(kColumns, c)) != width) return false;
  }
  return true;
}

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
  EXPECT_TRUE(takesOneWidth(console->font())) << QFontInfo(console->font()).family().toStdString();
  EXPECT_EQ(console->windowTitle(), QString::fromUtf8("/opt/\xEF\xBF\xBD/quibo"));
  QTest::keyClicks(console, "typed");
  EXPECT_EQ(console->toPlainText(), "first line\n<b>not</b> rich\ttext\n\n") << "read-only";

  ui::testing::useConsoleWindow(false);
  EXPECT_EQ(ui::testing::consoleWindow(), nullptr);
  ui::testing::setProgramPath("");
}

TEST(ConsoleWindow, ShowsEightyColumnsAndTwentyFiveLinesWhole) {
  ui::ConsoleWindow console("quibo");
  const QString narrowAndWide = QStringLiteral("iMW.0_");
  QStringList lines;
  for (QChar c : narrowAndWide) lines.append(QString(kColumns, c));
  // More lines than show, so that the scroll bar takes its share of the width.
  while (lines.size() <= kLines) lines.append(lines.first());
  console.write(lines.join(QLatin1Char('\n')));
  ASSERT_TRUE(uitest::waitUntilActive(&console));
  EXPECT_TRUE(console.verticalScrollBar()->isVisible());
  for (int i = 0; i < narrowAndWide.size(); ++i) {
    const QTextBlock block = console.document()->findBlockByNumber(i);
    console.document()->documentLayout()->blockBoundingRect(block);  // lays it out
    EXPECT_EQ(block.lineCount(), 1)
        << "a line of 80 " << narrowAndWide[i].toLatin1() << " is not wrapped";
  }
  const int margin = static_cast<int>(console.document()->documentMargin());
  const int textHeight = console.viewport()->height() - 2 * margin;
  EXPECT_GE(textHeight, kLines * QFontMetrics(console.font()).lineSpacing());
}

// Fonts a system may prefer for its console; the fonts named come with the
// packages the project installs.
struct PreferredFont {
  const char* what;
  QFont font;
  bool kept;  // the console takes it as it is
};

TEST(ConsoleWindow, TakesAFontOfOneWidthWhateverTheSystemPrefers) {
  const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const PreferredFont cases[] = {
      {"the system's fixed font", system, takesOneWidth(system)},
      {"a fixed-width font", QFont("Liberation Mono", 11), true},
      {"a proportional font", QFont("Liberation Sans", 11), false},
      {"a proportional font with serifs", QFont("Liberation Serif", 9), false},
      {"a family the system does not have", QFont("No Such Family", 10), false},
  };
  for (const PreferredFont& c : cases) {
    const QFont chosen = ui::consoleFont(c.font);
    EXPECT_TRUE(takesOneWidth(chosen))
        << c.what << ": " << QFontInfo(chosen).family().toStdString();
    EXPECT_EQ(chosen == c.font, c.kept) << c.what;
    EXPECT_EQ(chosen.pointSizeF(), c.font.pointSizeF()) << c.what << ": the size is kept";
  }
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
