// Start-up and the prompt, on the real widgets: the windows and controls as
// built, and the prompt's answers as a user gives them.
#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <typeinfo>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/message_boxes.h"
#include "app/prompt.h"
#include "app/startup.h"
#include "tests/app/app_driver.h"
#include "tests/app/user_actions.h"
#include "tests/ui/driver.h"
#include "ui/dialog_units.h"
#include "ui/edit_field.h"
#include "ui/progress_bar.h"
#include "ui/push_button.h"
#include "ui/window_frame.h"
#include "ui/list_box.h"
#include "ui/placement.h"
#include "ui/testing.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace {

using apptest::Finish;
using apptest::ProgramFolder;
using apptest::runApplication;
using namespace quibo;

// One row for each window or control. The row holds a pointer to the global id, and the loop reads
// the id through it to find the widget and check its class, text and place.
struct Expected {
  const char* name;
  ui::ControlId* id;
  // Compared with typeid of the widget itself, so the class must match exactly. A subclass of the
  // expected type fails, which a dynamic_cast would let through.
  const std::type_info& type;
  QString caption;
  QRect geometry;
};

TEST(Startup, BuildsTheEighteenWindowsAndControls) {
  ProgramFolder folder;
  runApplication(folder, [&] {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Three quarters of the screen in whole pixels. A screen 800 wide gives 600, and Main's left
    // edge is then 400 - 300 = 100.
    const QSize mainSize(screen.width() * 3 / 4, screen.height() * 3 / 4);
    // The inner sizes, without the border of one pixel on each side: W and H for Main, w for the
    // prompt, 320 - 2 = 318. The prompt's buttons stand around the middle of w: OK from 159 - 65 =
    // 94 to 154, Cancel from 164 to 224, with 10 between them.
    const int W = mainSize.width() - 2, H = mainSize.height() - 2, w = 318;
    const QString title = "quibo phonebook utility";
    // The rows stand in order of creation, which the loop checks by the ids, so a new control
    // belongs at its place in that order. The two windows have screen coordinates; the controls
    // are placed relative to their parent.
    const Expected controls[] = {
        {"Main", &Main, typeid(ui::WindowFrame), title,
         QRect(QPoint(screen.width() / 2 - mainSize.width() / 2, screen.height() / 2 - mainSize.height() / 2), mainSize)},
        {"TitleLabel", &TitleLabel, typeid(QLabel), title, QRect(10, 0, W - 20, 20)},
        {"MinimizeButton", &MinimizeButton, typeid(ui::PushButton), "", QRect(W - 10, 0, 10, 10)},
        {"AddButton", &AddButton, typeid(ui::PushButton), "&add", QRect(10, 30, 60, 20)},
        {"DeleteButton", &DeleteButton, typeid(ui::PushButton), "&delete", QRect(80, 30, 60, 20)},
        {"EditButton", &EditButton, typeid(ui::PushButton), "&edit", QRect(150, 30, 60, 20)},
        {"PrintButton", &PrintButton, typeid(ui::PushButton), "&print", QRect(220, 30, 60, 20)},
        {"PurgeButton", &PurgeButton, typeid(ui::PushButton), "p&urge", QRect(290, 30, 60, 20)},
        {"QuitButton", &QuitButton, typeid(ui::PushButton), "&quit", QRect(360, 30, 60, 20)},
        {"ProgressBar", &ProgressBar, typeid(ui::ProgressBar), "", QRect(430, 30, W - 440, 20)},
        {"PhoneList", &PhoneList, typeid(ui::ListBox), "", QRect(10, 60, W - 20, H - 70)},
        {"PromptWin", &PromptWin, typeid(ui::WindowFrame), "prompt",
         QRect(screen.width() / 2 - 160, screen.height() / 2 - 50, 320, 100)},
        {"NameLabel", &NameLabel, typeid(QLabel), "Name:", QRect(10, 10, 60, 20)},
        {"NameField", &NameField, typeid(ui::EditField), "", QRect(80, 10, w - 90, 20)},
        {"NumberLabel", &NumberLabel, typeid(QLabel), "Number:", QRect(10, 40, 60, 20)},
        {"NumberField", &NumberField, typeid(ui::EditField), "", QRect(80, 40, w - 90, 20)},
        {"OkButton", &OkButton, typeid(ui::PushButton), "OK", QRect(w / 2 - 65, 70, 60, 20)},
        {"CancelButton", &CancelButton, typeid(ui::PushButton), "Cancel", QRect(w / 2 + 5, 70, 60, 20)},
    };
    // Ids must rise strictly from row to row, and starting at 0 requires the first one to be above
    // 0 as well.
    ui::ControlId previous = 0;
    for (const Expected& c : controls) {
      QWidget* widget = uitest::widgetOf(*c.id);
      // Stops the lambda here, because typeid(*widget) below would throw on a null pointer.
      ASSERT_NE(widget, nullptr) << c.name;
      EXPECT_GT(*c.id, previous) << c.name << " created in order";
      previous = *c.id;
      EXPECT_TRUE(typeid(*widget) == c.type) << c.name;
      EXPECT_EQ(ui::toQString(ui::getText(*c.id)), c.caption) << c.name;
      EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
    }
    EXPECT_TRUE(uitest::widget<QPushButton>(OkButton)->isDefault());
    EXPECT_EQ(ui::getText(Main), AppTitle);
    EXPECT_EQ(DbFile.ToUtf8(), (folder.path() / "quibo.vmb").string());
    EXPECT_EQ(TableName.ToUtf8(), "phonebook");
    EXPECT_EQ(DragOffset, base::Value(base::Value::Sequence{}));
    EXPECT_EQ(Dragging, 0);
  });
}

TEST(Startup, MainHasNoTitleBarAndComesUpWithoutTheProgressBar) {
  ProgramFolder folder;
  runApplication(folder, [] {
    for (ui::ControlId window : {Main, PromptWin}) {
      auto* frame = uitest::widget<QFrame>(window);
      // Without the system's title bar, the title and the minimise button are controls of Main's
      // own.
      EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
      EXPECT_EQ(frame->frameWidth(), 1) << "a thin border";
      // The client area is the frame less one pixel on every side. The sizes W, H and w in the
      // test above rest on this.
      EXPECT_EQ(ui::testing::clientOf(window)->geometry(), frame->rect().adjusted(1, 1, -1, -1));
    }
    EXPECT_TRUE(uitest::widgetOf(Main)->isVisible());
    EXPECT_FALSE(uitest::widgetOf(PromptWin)->isVisible());
    // Main is visible at this point, so the bar is not merely hidden along with its window.
    EXPECT_FALSE(uitest::widgetOf(ProgressBar)->isVisible());
    for (ui::ControlId id : {TitleLabel, MinimizeButton, AddButton, QuitButton, PhoneList}) {
      EXPECT_TRUE(uitest::widgetOf(id)->isVisible()) << id;
    }
  });
}

// Whether text in the font takes Arial's widths. Liberation Sans, which the
// project installs, is made to them; so are the other faces that the system
// may put in Arial's place as more fonts are installed (Arimo, Arial itself).
bool takesArialsWidths(const QFont& font) {
  const QFont reference("Liberation Sans", font.pointSize());
  // Qt puts another face in the place of a missing font without saying so. QFontInfo names the
  // face really used; without this check the widths might be compared with those of some
  // substitute.
  if (QFontInfo(reference).family() != "Liberation Sans") {
    ADD_FAILURE() << "Liberation Sans is not installed";
    return false;
  }
  // Both letter cases, the digits, the blank and the full stop. Only the total width is compared,
  // at the same point size.
  const QString sample =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789.");
  return QFontMetrics(font).horizontalAdvance(sample) ==
         QFontMetrics(reference).horizontalAdvance(sample);
}

TEST(Startup, FontsAndTabStops) {
  ProgramFolder folder;
  runApplication(folder, [] {
    for (ui::ControlId id : {TitleLabel, AddButton, DeleteButton, EditButton, PrintButton, PurgeButton,
                             QuitButton, PhoneList, NameLabel, NameField, NumberLabel, NumberField,
                             OkButton, CancelButton}) {
      const QFont font = uitest::widgetOf(id)->font();
      const QFontInfo info(font);
      // QFont gives the family that was asked for, while QFontInfo describes the face that was
      // found. "Arial" is therefore expected only of the former, and the face is judged by its
      // widths in the next check.
      EXPECT_EQ(font.family(), "Arial") << id;
      EXPECT_TRUE(takesArialsWidths(font)) << id << " shows " << info.family().toStdString();
      EXPECT_EQ(font.pointSize(), 10) << id;
      EXPECT_FALSE(info.bold() || info.italic() || info.underline() || info.strikeOut()) << id;
    }
    for (ui::ControlId id : {Main, MinimizeButton, ProgressBar, PromptWin}) {
      EXPECT_EQ(uitest::widgetOf(id)->font(), QApplication::font()) << id << " keeps the default";
    }
    auto* list = dynamic_cast<ui::ListBox*>(uitest::widgetOf(PhoneList));
    ASSERT_NE(list, nullptr);
    const int average = ui::averageCharWidth(list->font());
    // The stops are given in dialog units, four to an average character width. With an average of
    // 7 pixels they lie at 20 * 7 / 4 = 35 and 260 * 7 / 4 = 455. The multiplication comes first,
    // since 7 / 4 in whole numbers would lose the fraction.
    EXPECT_EQ(list->tabStops()->stopPixels(list->font(), 3),
              (std::vector<int>{20 * average / 4, 260 * average / 4}));
  });
}

QWidget* focused() { return QApplication::focusWidget(); }

// The keyboard focus, once the events in hand have been handled.
bool focusComesTo(ui::ControlId id) {
  // Handles events until the focus is there or the default timeout runs out. A single look could
  // come before the focus has moved back.
  return QTest::qWaitFor([id] { return focused() == uitest::widgetOf(id); });
}

TEST(Focus, TheListHoldsItFromTheStartAndItComesBackAfterThePromptAndTheBoxes) {
  ProgramFolder folder;
  runApplication(folder, [] {
    QWidget* main = uitest::widgetOf(Main);
    EXPECT_EQ(focused(), uitest::widgetOf(PhoneList)) << "not the minimise button";
    {
      // The watch lives only in this block, so the prompt and the box opened on purpose further
      // down are not part of its count.
      apptest::WindowWatch watch;
      QTest::keyClick(focused(), Qt::Key_Return);
      QTest::keyClick(focused(), Qt::Key_Space);
      // Lets any click that the keys set off take effect before its absence is checked.
      QApplication::processEvents();
      EXPECT_FALSE(main->isMinimized()) << "Enter and Space on the list click nothing";
      EXPECT_EQ(watch.prompts + watch.messageBoxes, 0);
    }
    // The answer is arranged before the key that opens the prompt, because the prompt holds its
    // caller in a modal loop until it is closed. The message boxes below are handled the same way.
    apptest::answerPrompt("", "", Finish::CancelClick);
    QTest::keyClick(main, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(focusComesTo(PhoneList)) << "after the prompt";
    uitest::answerMessageBox(QMessageBox::No);
    QTest::keyClick(main, Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(focusComesTo(PhoneList)) << "after the print question";

    // Tab goes round the controls in the order they were created.
    for (ui::ControlId id : {MinimizeButton, AddButton, DeleteButton, EditButton, PrintButton,
                             PurgeButton, QuitButton, PhoneList, MinimizeButton, AddButton,
                             DeleteButton, EditButton, PrintButton}) {
      // Eight steps go once round and back to the list, passing over the title label and the
      // hidden bar. The other five show that the round starts again and leave the focus on
      // PrintButton, which the Space below needs.
      QTest::keyClick(focused(), Qt::Key_Tab);
      EXPECT_EQ(focused(), uitest::widgetOf(id)) << id;
    }
    // Space clicks the button the user moved the focus to; the focus comes
    // back there after the question.
    uitest::SeenBox seen;
    uitest::answerMessageBox(QMessageBox::No, &seen);
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_EQ(seen.text, "do you want to print?");
    // Here the focus goes back to the button and not to the list, unlike after Alt+P above, where
    // the list held it before the question.
    EXPECT_TRUE(focusComesTo(PrintButton)) << "where it was";
  });
}

// One way to leave the prompt. With answered true, the result must be the two texts exactly as
// typed; otherwise it must be an empty sequence.
struct PromptCase {
  const char* what;
  QString name;
  QString number;
  Finish finish;
  bool answered;
};

// All cases run in one application and use the same prompt window, so an answer left over from one
// case could turn up in the next.
TEST(Prompt, GivesTheTextsAsTypedOrNothing) {
  const PromptCase cases[] = {
      {"OK with both empty", "", "", Finish::OkClick, true},
      {"OK with an empty number", "Ann", "", Finish::OkClick, true},
      {"blanks kept at both ends", "  Bob Lee ", " 0 12 ", Finish::OkClick, true},
      {"characters outside the BMP", "Zoë 😀", "𝄞 42", Finish::OkClick, true},
      {"Enter in the number field", "Carl", "555", Finish::EnterInNumber, true},
      {"Enter in the name field", "Dora", "777", Finish::EnterInName, true},
      {"Cancel after typing", "Eve", "999", Finish::CancelClick, false},
      {"closed by the system after an OK", "Fay", "111", Finish::SystemClose, false},
  };
  ProgramFolder folder;
  runApplication(folder, [&] {
    for (const PromptCase& c : cases) {
      apptest::answerPrompt(c.name, c.number, c.finish);
      base::Value result = PromptWin_Run();
      if (c.answered) {
        // Guards the two element reads below, which need a sequence of two.
        ASSERT_EQ(result.size(), 2u) << c.what;
        EXPECT_EQ(ui::toQString(result.elements()[0]), c.name) << c.what;
        EXPECT_EQ(ui::toQString(result.elements()[1]), c.number) << c.what;
      } else {
        // An empty sequence means no answer. It differs from OK with both fields empty, which
        // gives a sequence of two empty texts.
        EXPECT_EQ(result, base::Value(base::Value::Sequence{})) << c.what;
      }
      // The returned value and the global must agree for every way out, so that an earlier answer
      // does not stay in PromptResult after Cancel or a close by the system.
      EXPECT_EQ(result, PromptResult) << c.what;
      EXPECT_FALSE(uitest::widgetOf(PromptWin)->isVisible()) << c.what;
      // OK, Enter and Cancel must leave both fields empty. Nothing is asked of the fields after a
      // close by the system.
      if (c.finish != Finish::SystemClose) {
        EXPECT_EQ(ui::getText(NameField).ToUtf8(), "") << c.what;
        EXPECT_EQ(ui::getText(NumberField).ToUtf8(), "") << c.what;
      }
      // Clears the fields whatever the case left in them, so that the next one starts from an
      // empty prompt.
      ui::setText(NameField, ui::text(""));
      ui::setText(NumberField, ui::text(""));
    }
  });
}

TEST(Prompt, ACallersTextsAreShownSelectedAndReplacedByTyping) {
  ProgramFolder folder;
  runApplication(folder, [] {
    ui::setText(NameField, ui::text("Old Name"));
    ui::setText(NumberField, ui::text("123"));
    QString selectedName;
    // Set up before PromptWin_Run, which returns only when the prompt has closed. The first
    // function picks the window to wait for, the second acts in it. The locals taken by reference
    // are still alive then, as the prompt runs within this same scope.
    uitest::whenModal([](QWidget* w) { return w == uitest::widgetOf(PromptWin); },
                      [&](QWidget*) {
                        selectedName = uitest::widget<QLineEdit>(NameField)->selectedText();
                        // No text is deleted first: if the old one were not selected, the result
                        // would hold both. The number after the Tab is tested in the same way,
                        // "456" having to take the place of "123".
                        QTest::keyClicks(QApplication::focusWidget(), "New");
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                        QTest::keyClicks(QApplication::focusWidget(), "456");
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                      });
    base::Value result = PromptWin_Run();
    EXPECT_EQ(selectedName, "Old Name");
    EXPECT_EQ(result, (base::Value{ui::text("New"), ui::text("456")}));
  });
}

// The prompt has no mnemonics, and Main's do not reach it while it is open.
TEST(Prompt, AltWithALetterTypesNothingInEitherField) {
  ProgramFolder folder;
  runApplication(folder, [] {
    const auto alt = [](Qt::Key key, const char* letter) {
      // The letter goes along as the event's text, so a field that looked at the text and not at
      // Alt would insert it.
      QTest::sendKeyEvent(QTest::Click, focused(), key, letter, Qt::AltModifier);
    };
    uitest::whenModal([](QWidget* w) { return w == uitest::widgetOf(PromptWin); },
                      [&](QWidget*) {
                        QTest::keyClicks(focused(), "An");
                        // Sent between two typed parts, so that a letter that got in would show in
                        // the middle: "An" and "n" must give "Ann", and "1" and "2" must give
                        // "12". P, A and Q are mnemonics of Main's buttons, X of none.
                        alt(Qt::Key_P, "p");
                        QTest::keyClicks(focused(), "n");
                        QTest::keyClick(focused(), Qt::Key_Tab);
                        QTest::keyClicks(focused(), "1");
                        alt(Qt::Key_A, "a");
                        alt(Qt::Key_Q, "q");
                        alt(Qt::Key_X, "x");
                        QTest::keyClicks(focused(), "2");
                        QTest::keyClick(focused(), Qt::Key_Return);
                      });
    EXPECT_EQ(PromptWin_Run(), (base::Value{ui::text("Ann"), ui::text("12")}));
    EXPECT_TRUE(uitest::widgetOf(Main)->isVisible()) << "Alt+Q in the prompt ends nothing";
  });
}

// A run of its own, because here no earlier prompt has given PromptResult a value. The close must
// yield an empty sequence even so.
TEST(Prompt, FirstPromptClosedByTheSystemGivesNothing) {
  ProgramFolder folder;
  runApplication(folder, [] {
    apptest::answerPrompt("typed", "not kept", Finish::SystemClose);
    EXPECT_EQ(PromptWin_Run(), base::Value(base::Value::Sequence{}));
  });
}

TEST(ErrorBox, ShowsTheTextTitledErrorWithoutOwnerAtStartUp) {
  ProgramFolder folder;
  ui::testing::setProgramPath(folder.programPath());
  // Only the set-up is run, not the window, so the first box comes up while Main is not yet shown
  // and must have no owner.
  setUpApplication();
  uitest::SeenBox seen;
  uitest::answerMessageBox(QMessageBox::Ok, &seen);
  // Reset so that the 1 checked below can only come from showError.
  Status = 0;
  showError(ui::text("could not open file: /tmp/x/quibo.vmb"));
  EXPECT_EQ(seen.text, "could not open file: /tmp/x/quibo.vmb");
  EXPECT_EQ(seen.title, "Error");
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.buttons, QMessageBox::Ok);
  EXPECT_EQ(seen.owner, nullptr);
  EXPECT_EQ(Status, base::Value(1));
  // The same call once Main is running: now the box must belong to it.
  uitest::runWindow(Main, [] {
    uitest::SeenBox inside;
    uitest::answerMessageBox(QMessageBox::Ok, &inside);
    showError(ui::text("blank entries not allowed"));
    EXPECT_EQ(inside.owner, uitest::widgetOf(Main));
  });
  // The path outlives this test within the process, so it is taken back for the tests that follow.
  ui::testing::setProgramPath("");
}

// Quitting ends the whole process, so it is tried in a child: this same binary, started with a
// flag that main() looks for.
TEST(Quit, AltQEndsTheProgramWithExitCodeZero) {
  ProgramFolder folder;
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(),
              {"--run-quibo-pressing-alt-q", QString::fromStdString(folder.programPath())});
  // Twice the 30 seconds after which the child gives up by itself. A child that hangs therefore
  // shows as exit code 3 and not as a timeout here.
  ASSERT_TRUE(child.waitForFinished(60000));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

}  // namespace

// The child of the Quit test: the whole start-up, with Alt+Q pressed in Main.
int runQuiboPressingAltQ(int argc, char** argv, const char* programPath) {
  // Comes first, since the timers below need the application it sets up.
  ui::initToolkit(argc, argv);
  ui::testing::setProgramPath(programPath);
  auto* presser = new QTimer;
  // Start-up goes on while the timer ticks, so each tick looks again and presses the keys only
  // once Main exists and is the active window.
  QObject::connect(presser, &QTimer::timeout, [] {
    QWidget* main = uitest::widgetOf(Main);
    if (main && QApplication::activeWindow() == main) QTest::keyClick(main, Qt::Key_Q, Qt::AltModifier);
  });
  presser->start(20);
  // _Exit ends the process at once, without destructors or exit handlers, so it works even if an
  // orderly end is what hangs.
  QTimer::singleShot(30000, [] { std::_Exit(3); });
  startApplication();
}

int main(int argc, char** argv) {
  // Must be set before any application object is made, as Qt reads it then. A platform chosen by
  // the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Decided before GoogleTest and the QApplication below are set up: the child makes its
  // application through initToolkit, and a process can have only one.
  if (argc == 3 && std::string(argv[1]) == "--run-quibo-pressing-alt-q") {
    return runQuiboPressingAltQ(argc, argv, argv[2]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
