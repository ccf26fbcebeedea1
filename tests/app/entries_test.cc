// Adding, editing and deleting entries as a user does it, checked on the list
// and in the file read back by the engine.
#include <algorithm>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "base/value.h"
#include "tests/app/app_driver.h"
#include "tests/app/book_file.h"
#include "tests/app/user_actions.h"
#include "tests/db/file_checker.h"
#include "tests/ui/driver.h"
#include "ui/list_box.h"
#include "ui/toolkit.h"

namespace {

namespace fs = std::filesystem;
using apptest::addEntry;
using apptest::clickButton;
using apptest::clickRow;
using apptest::EditPromptSeen;
using apptest::Entry;
using apptest::Finish;
using apptest::ProgramFolder;
using apptest::rowsOf;
using apptest::runApplication;
using apptest::WindowWatch;
using namespace quibo;

// Rows count from 1, which leaves 0 to mean that nothing is selected.
constexpr int kNoRow = 0;

// The entries in the engine's key order: by character codes.
// Adds and expects the error box with message; returns nothing, checks it.
void addExpectingError(const QString& name, const QString& number, const std::string& message) {
  uitest::SeenBox seen;
  // Arranged before the add, because the box appears while addEntry runs and seen is read right
  // after it.
  uitest::answerMessageBox(QMessageBox::Ok, &seen);
  addEntry(name, number);
  EXPECT_EQ(seen.text.toStdString(), message);
  EXPECT_EQ(seen.title, "Error");
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.owner, uitest::widgetOf(Main));
}

TEST(Add, CancelOrClosingThePromptChangesNothing) {
  // Each way of leaving gets a folder of its own, so the second pass starts without a book from
  // the first.
  for (Finish finish : {Finish::CancelClick, Finish::SystemClose}) {
    ProgramFolder folder;
    runApplication(folder, [&] {
      addEntry("Ann", "1");
      // Created after the first add, so it counts just the windows of the second: one prompt and
      // no box.
      WindowWatch watch;
      addEntry("Bob", "2", finish);
      EXPECT_EQ(watch.prompts, 1);
      EXPECT_EQ(watch.messageBoxes, 0);
      EXPECT_EQ(apptest::listRows(), rowsOf({{"Ann", "1"}}));
      EXPECT_EQ(ui::getIndex(PhoneList), 1) << "the selection stays";
    });
    expectBook(folder, {{"Ann", "1"}}, "after leaving the prompt");
  }
}

TEST(Add, AnEmptyNameIsRefusedWhateverTheNumber) {
  ProgramFolder folder;
  runApplication(folder, [] {
    addExpectingError("", "", "blank entries not allowed");
    // A number does not make up for the missing name. A name of blanks is not empty, though, and
    // is accepted in the next test.
    addExpectingError("", "555 1234", "blank entries not allowed");
    EXPECT_EQ(ui::getCount(PhoneList), 0);
  });
  expectBook(folder, {}, "nothing stored");
}

// Names are compared exactly: "Bob", "bob" and "Bob " are three keys. A refused add must leave the
// stored number alone, so "Bob" keeps 111 and not 222.
TEST(Add, AStoredNameIsRefusedAndOtherCaseOrBlanksMakeNewEntries) {
  ProgramFolder folder;
  runApplication(folder, [] {
    addEntry("Bob", "111");
    addExpectingError("Bob", "222", "\"Bob\" already exists");
    addEntry("bob", "333");
    addEntry("Bob ", "444");
    addEntry("  ", "blank name");
    addExpectingError("Bob ", "", "\"Bob \" already exists");
    // Order by character codes: a blank (0x20) comes before "B" (0x42) and "b" (0x62) comes last,
    // while "Bob" precedes "Bob " as its prefix.
    EXPECT_EQ(apptest::listRows(),
              rowsOf({{"  ", "blank name"}, {"Bob", "111"}, {"Bob ", "444"}, {"bob", "333"}}));
  });
  expectBook(folder, {{"Bob", "111"}, {"bob", "333"}, {"Bob ", "444"}, {"  ", "blank name"}},
             "the first number kept");
}

struct AddStep {
  const char* name;
  const char* number;
  Finish finish;
  int row;  // where the new row lands, selected
};

TEST(Add, TheRowGoesWhereTheEngineReportsAndIsSelected) {
  const AddStep steps[] = {
      {"Mia", "1", Finish::OkClick, 1},        // the first entry
      {"Zed", "2", Finish::EnterInNumber, 2},  // after every other
      {"Adam", "3", Finish::EnterInName, 1},   // before every other: the rest move down
      {"Lou", "", Finish::OkClick, 2},         // in the middle, with an empty number
      {"adam", "5", Finish::OkClick, 5},       // small letters after capitals
  };
  ProgramFolder folder;
  std::vector<Entry> stored;
  runApplication(folder, [&] {
    // The list grows as Mia; Mia, Zed; Adam, Mia, Zed; Adam, Lou, Mia, Zed; and then adam after
    // Zed, giving the selected rows 1, 2, 1, 2 and 5. The steps also take turns at the ways of
    // confirming the prompt.
    for (const AddStep& s : steps) {
      addEntry(s.name, s.number, s.finish);
      // Kept in the order of typing; inKeyOrder sorts a copy for each comparison.
      stored.push_back({s.name, s.number});
      EXPECT_EQ(apptest::listRows(), rowsOf(inKeyOrder(stored))) << s.name;
      EXPECT_EQ(ui::getIndex(PhoneList), s.row) << s.name;
    }
  });
  expectBook(folder, stored, "after the adds");
}

// The emoji is stored in UTF-16 as a pair starting with 0xD83D, which is below 0xFF21; comparing
// 16-bit units would therefore swap the two names. One number holds a tab, the character that also
// separates the parts of a row.
TEST(Add, NamesAndNumbersInAnyCharactersAreStoredAndShownAsTyped) {
  // U+FF21 sorts before U+1F600 by code point, but after it in UTF-16.
  const std::vector<Entry> entries = {
      {"Zoë Müller", "☎ 42"}, {"李雷", "010-1234"}, {"😀 smile", "𝄞 1"},
      {"Ａnna", "７７"},       {"Ωmega", ""},        {"\u00a0nbsp", "tab\there"},
  };
  ProgramFolder folder;
  runApplication(folder, [&] {
    for (const Entry& e : entries) {
      addEntry(QString::fromStdString(e.name), QString::fromStdString(e.number));
    }
    // "Zoë Müller" comes first, the name starting with a no-break space (U+00A0) second, and "😀
    // smile" last, after the full-width "Ａnna".
    EXPECT_EQ(apptest::listRows(), rowsOf(inKeyOrder(entries)));
    addExpectingError("😀 smile", "2", "\"😀 smile\" already exists");
  });
  expectBook(folder, entries, "stored as typed");
  // A second start fills the list from the file, so this checks what was stored rather than what
  // the adds left on screen.
  runApplication(folder, [&] { EXPECT_EQ(apptest::listRows(), rowsOf(inKeyOrder(entries))); });
}

// Already in key order, so rowsOf(kThree) is the expected list as it stands and row n shows
// kThree[n - 1].
const std::vector<Entry> kThree = {{"Ann", "100"}, {"Bob", "200"}, {"Cy", "300"}};

TEST(EditDelete, NoRowSelectedDoesNothing) {
  ProgramFolder folder;
  apptest::writePhoneBook(bookIn(folder), kThree);
  runApplication(folder, [] {
    // The test depends on this: a program just started on a filled book has no row selected.
    ASSERT_EQ(ui::getIndex(PhoneList), kNoRow);
    WindowWatch watch;
    clickButton(EditButton);
    clickButton(DeleteButton);
    EXPECT_EQ(watch.prompts, 0) << "edit opens no prompt";
    EXPECT_EQ(watch.messageBoxes, 0);
    EXPECT_EQ(apptest::listRows(), rowsOf(kThree));
  });
  expectBook(folder, kThree, "untouched");
}

struct DeleteCase {
  const char* what;
  std::vector<Entry> book;
  int row;
  std::vector<Entry> left;
  // The row selected after the delete, or kNoRow.
  int selected;
};

// The selection keeps its row number when another entry moves into it. Deleting row 2 of three
// brings Cy up from row 3, and row 2 is selected; deleting row 3 brings nothing up, so no row is.
TEST(Delete, RemovesTheSelectedEntryAndSelectsTheRowThatMovedUp) {
  const DeleteCase cases[] = {
      {"the middle row", kThree, 2, {{"Ann", "100"}, {"Cy", "300"}}, 2},
      {"the first row", kThree, 1, {{"Bob", "200"}, {"Cy", "300"}}, 1},
      {"the last row", kThree, 3, {{"Ann", "100"}, {"Bob", "200"}}, kNoRow},
      {"the only row", {{"Ann", "100"}}, 1, {}, kNoRow},
  };
  for (const DeleteCase& c : cases) {
    ProgramFolder folder;
    apptest::writePhoneBook(bookIn(folder), c.book);
    runApplication(folder, [&] {
      clickRow(c.row);
      // Stops the case here if the click selected nothing, since the delete would then do nothing
      // and the later failures would mislead.
      ASSERT_EQ(ui::getIndex(PhoneList), c.row) << c.what;
      WindowWatch watch;
      clickButton(DeleteButton);
      EXPECT_EQ(watch.messageBoxes, 0) << c.what << ": no question";
      EXPECT_EQ(apptest::listRows(), rowsOf(c.left)) << c.what;
      EXPECT_EQ(ui::getIndex(PhoneList), c.selected) << c.what;
    });
    expectBook(folder, c.left, c.what);
  }
}

TEST(Delete, ClicksThatSelectNothingLeaveTheRowThatDeleteActsOn) {
  ProgramFolder folder;
  apptest::writePhoneBook(bookIn(folder), kThree);
  runApplication(folder, [] {
    auto* list = uitest::widget<ui::ListBox>(PhoneList);
    QWidget* rows = list->viewport();
    clickRow(2);
    // Near the bottom edge of the viewport, aimed at the blank space below the three rows.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(20, rows->height() - 5));
    QTest::mouseClick(rows, Qt::RightButton, {}, list->rowRect(2).center());
    // In Qt's item views Ctrl with a click or with Space can toggle a row's selection. Here
    // neither may move it or clear it.
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, list->rowRect(1).center());
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_EQ(ui::getIndex(PhoneList), 2);
    clickButton(DeleteButton);
    EXPECT_EQ(apptest::listRows(), rowsOf({{"Ann", "100"}, {"Cy", "300"}}));
  });
  expectBook(folder, {{"Ann", "100"}, {"Cy", "300"}}, "Bob deleted");
}

// The mnemonics of Main beyond "&add" and "&quit", which other tests use.
TEST(Mnemonics, AltDEPAndUClickTheirButtonsOnMain) {
  ProgramFolder folder;
  apptest::writePhoneBook(bookIn(folder), kThree);
  runApplication(folder, [] {
    QWidget* main = uitest::widgetOf(Main);
    // As a user does, once Main is active again after each prompt or box.
    const auto press = [main](Qt::Key key) {
      // A failed ASSERT returns from this lambda alone: the key is not sent, the failure is
      // recorded and the test runs on.
      ASSERT_TRUE(uitest::waitUntilActive(main));
      QTest::keyClick(main, key, Qt::AltModifier);
    };
    clickRow(2);
    EditPromptSeen edit;
    // Cancelled, so the book is unchanged and row 2 is still selected for the keys that follow.
    apptest::answerEditPrompt("", Finish::CancelClick, &edit);
    press(Qt::Key_E);
    EXPECT_TRUE(edit.opened);
    EXPECT_EQ(edit.name, "Bob") << "the edit prompt, for the selected entry";
    // Both questions are answered No, so nothing is printed or purged; their texts show that each
    // key reached its own button.
    for (const auto& [key, question] :
         {std::pair{Qt::Key_P, "do you want to print?"},
          std::pair{Qt::Key_U, "do you want to purge the phonebook?"}}) {
      uitest::SeenBox seen;
      uitest::answerMessageBox(QMessageBox::No, &seen);
      press(key);
      EXPECT_EQ(seen.text.toStdString(), question);
    }
    // Comes last because it changes the book. It removes Bob just because the selection made at
    // the start has outlived the prompt and both boxes.
    press(Qt::Key_D);
    EXPECT_EQ(apptest::listRows(), rowsOf({{"Ann", "100"}, {"Cy", "300"}}));
  });
  expectBook(folder, {{"Ann", "100"}, {"Cy", "300"}}, "the selected entry deleted, no more");
}

struct EditCase {
  const char* what;
  std::vector<Entry> book;
  int row;
  QString typed;
  Finish finish;
  // The book after the edit, without the entry that the test adds at the end.
  std::vector<Entry> after;
};

// The name is the record's key and stays fixed, so the row keeps its place and its selection
// whatever number is typed. Cancel and closing the prompt have to leave the old number.
TEST(Edit, ReplacesOnlyTheNumberOfTheSelectedEntry) {
  const EditCase cases[] = {
      {"the middle row", kThree, 2, "299", Finish::OkClick,
       {{"Ann", "100"}, {"Bob", "299"}, {"Cy", "300"}}},
      {"the last row by Enter", kThree, 3, "☎ 399", Finish::EnterInNumber,
       {{"Ann", "100"}, {"Bob", "200"}, {"Cy", "☎ 399"}}},
      {"the only row", {{"Ann", "100"}}, 1, "101", Finish::OkClick, {{"Ann", "101"}}},
      {"an empty number", kThree, 1, "", Finish::OkClick,
       {{"Ann", ""}, {"Bob", "200"}, {"Cy", "300"}}},
      {"Cancel", kThree, 2, "999", Finish::CancelClick, kThree},
      {"closed by the system", kThree, 2, "999", Finish::SystemClose, kThree},
  };
  for (const EditCase& c : cases) {
    ProgramFolder folder;
    apptest::writePhoneBook(bookIn(folder), c.book);
    runApplication(folder, [&] {
      clickRow(c.row);
      EditPromptSeen seen;
      // Set up before the click, as the prompt opens and is answered while clickButton runs.
      apptest::answerEditPrompt(c.typed, c.finish, &seen);
      WindowWatch watch;
      clickButton(EditButton);
      // The other fields of seen mean something only if the prompt did open.
      ASSERT_TRUE(seen.opened) << c.what;
      // Rows count from 1 and the vector from 0: row 2 is book[1], Bob with 200.
      const Entry& old = c.book[c.row - 1];
      EXPECT_FALSE(seen.nameEnabled) << c.what << ": the name cannot be changed";
      EXPECT_EQ(seen.name.toStdString(), old.name) << c.what;
      EXPECT_EQ(seen.number.toStdString(), old.number) << c.what;
      EXPECT_TRUE(seen.numberFocusedAndSelected) << c.what;
      EXPECT_EQ(watch.messageBoxes, 0) << c.what;
      // Required after each way of leaving the prompt, Cancel and closing included, because adding
      // uses the same field.
      EXPECT_TRUE(uitest::widgetOf(NameField)->isEnabled()) << c.what << ": enabled again";
      EXPECT_EQ(apptest::listRows(), rowsOf(c.after)) << c.what;
      EXPECT_EQ(ui::getIndex(PhoneList), c.row) << c.what;
      // The next add types its name into the field the edit had disabled.
      addEntry("Dee", "400");
    });
    std::vector<Entry> expected = c.after;
    // Appended without regard to order, since expectBook compares in key order.
    expected.push_back({"Dee", "400"});
    expectBook(folder, expected, c.what);
  }
}

// Adds, edits and deletes in turn; after each the list mirrors the table, and
// after all of them the file read back anew matches the list row by row.
TEST(Entries, TheListMirrorsTheFileAfterASequenceOfChanges) {
  // Deliberately unsorted, with capitals, small letters and characters beyond ASCII, so rows are
  // inserted at the start, in the middle and at the end.
  const char* const names[] = {"Olga", "bert", "Ivo", "Émile", "Abe", "zara", "Ken", "Ian",
                               "Ute",  "Bea",  "中村", "Ann",   "ned", "Xi",   "Ola", "Pia"};
  ProgramFolder folder;
  std::vector<std::string> shown;
  runApplication(folder, [&] {
    int n = 0;
    for (const char* name : names) {
      addEntry(name, QString::number(1000 + n));
      ++n;
      // Edits happen at n = 3, 6, 9, 12 and 15, deletes at 4, 8, 12 and 16. At 12 both run, the
      // edit first.
      if (n % 3 == 0) {  // change the number of the row in the middle
        // The middle row, rounded up: 3 rows give row 2, and the 10 rows present at n = 12 give
        // row 5.
        const int row = (ui::getCount(PhoneList) + 1) / 2;
        clickRow(row);
        EditPromptSeen seen;
        apptest::answerEditPrompt(QString("edited %1").arg(n), Finish::OkClick, &seen);
        clickButton(EditButton);
      }
      if (n % 4 == 0) {  // delete the first row
        clickRow(1);
        clickButton(DeleteButton);
      }
    }
    // Read while the program runs, as the rows come from its widget; the comparison with the file
    // waits until it has ended.
    shown = apptest::listRows();
  });
  std::vector<apptest::Entry> stored = apptest::readPhoneBook(bookIn(folder));
  // Neither side is sorted, so the order of the records is checked along with their contents.
  EXPECT_EQ(shown, rowsOf(stored));
  // Sixteen adds less four deletes.
  EXPECT_EQ(stored.size(), 12u);
  // The checker reports the problems it finds, so an empty list means none.
  EXPECT_EQ(db::testing::check_database_file(bookIn(folder).string()), std::vector<std::string>{});
  runApplication(folder, [&] { EXPECT_EQ(apptest::listRows(), shown); });
}

}  // namespace
