// Hostile but legal entries through the real widgets: texts of 10,000
// characters, characters outside the Basic Multilingual Plane, names made of
// blanks, tabs inside names and numbers. Each is stored and shown back
// exactly, printed fitted by characters, and leaves the file intact. And
// records that hold no text at all, as any file may: each is shown, printed,
// edited and deleted, and stays as stored unless the user changes it.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QLineEdit>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/listing.h"
#include "app/print_handler.h"
#include "app/printer_device.h"
#include "base/value.h"
#include "db/engine.h"
#include "tests/app/app_driver.h"
#include "tests/app/book_file.h"
#include "tests/app/user_actions.h"
#include "tests/db/file_checker.h"
#include "tests/ui/driver.h"
#include "ui/toolkit.h"

namespace {

namespace fs = std::filesystem;
using apptest::clickButton;
using apptest::clickRow;
using apptest::Entry;
using apptest::Finish;
using apptest::ProgramFolder;
using apptest::rowsOf;
using apptest::runApplication;
using namespace quibo;

constexpr int kLong = 10000;

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string dots(int n) { return std::string(static_cast<std::size_t>(n), '.'); }
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

std::u32string codesOf(const std::string& utf8) { return base::Value::FromUtf8(utf8).ToCodes(); }

int rowOfName(const std::vector<Entry>& entries, const std::string& name) {
  const std::vector<Entry> ordered = inKeyOrder(entries);
  const auto at = std::find_if(ordered.begin(), ordered.end(),
                               [&](const Entry& e) { return e.name == name; });
  return static_cast<int>(at - ordered.begin()) + 1;
}

// A tab typed into a field moves the focus on, and 10,000 typed characters
// take too long under the sanitizers: the answers put the texts into the
// fields' widgets directly, then click OK as the user does.
void answerPromptWithTexts(const std::string& name, const std::string& number) {
  uitest::whenModal([](QWidget* w) { return w == uitest::widgetOf(PromptWin); },
                    [name, number](QWidget* prompt) {
                      uitest::widget<QLineEdit>(NameField)->setText(q(name));
                      uitest::widget<QLineEdit>(NumberField)->setText(q(number));
                      apptest::finishPrompt(prompt, Finish::OkClick);
                    });
}

void addWithTexts(const std::string& name, const std::string& number) {
  answerPromptWithTexts(name, number);
  clickButton(AddButton);
}

// What the edit prompt showed; the new number replaces the shown one.
struct EditShown {
  std::string name;
  std::string number;
};

void editWithNumber(int row, const std::string& number, EditShown* shown) {
  clickRow(row);
  uitest::whenModal([](QWidget* w) { return w == uitest::widgetOf(PromptWin); },
                    [number, shown](QWidget* prompt) {
                      shown->name = uitest::widget<QLineEdit>(NameField)->text().toStdString();
                      auto* numberField = uitest::widget<QLineEdit>(NumberField);
                      shown->number = numberField->text().toStdString();
                      numberField->setText(q(number));
                      apptest::finishPrompt(prompt, Finish::OkClick);
                    });
  clickButton(EditButton);
}

// The bytes of one print, kept past the device's life.
std::string printed;

class RecordingPrinter final : public quibo::PrinterDevice {
 public:
  bool open() override { return true; }
  bool close() override { return true; }

 protected:
  void put(std::string_view bytes) override { printed += bytes; }
};

std::unique_ptr<quibo::PrinterDevice> makeRecordingPrinter() {
  return std::make_unique<RecordingPrinter>();
}

void printWithYes() {
  printed.clear();
  uitest::answerMessageBox(QMessageBox::Yes);
  clickButton(PrintButton);
}

// One hostile entry and how its line of the listing shows it: the name cut
// to 40 characters or filled with ".", the number cut to 16 or filled with
// blanks, counted in characters, not bytes.
struct HostileCase {
  const char* what;
  std::string name;
  std::string number;
  std::string printedName;
  std::string printedNumber;
};

const std::vector<HostileCase>& hostileCases() {
  static const std::vector<HostileCase> cases = {
      {"10,000 ASCII characters", repeat("N", kLong), repeat("5", kLong), repeat("N", 40),
       repeat("5", 16)},
      {"10,000 characters beyond ASCII", repeat("Zoë中", kLong / 4), repeat("☎٣", kLong / 2),
       repeat("Zoë中", 10), repeat("☎٣", 8)},
      {"10,000 characters outside the BMP", repeat("𐍈", kLong), repeat("😀", kLong),
       repeat("𐍈", 40), repeat("😀", 16)},
      {"characters outside the BMP", "😀 Grin 𐍈", "𐍈 0101 😀", "😀 Grin 𐍈" + dots(32),
       "𐍈 0101 😀" + blanks(8)},
      {"one blank", " ", "1", " " + dots(39), "1" + blanks(15)},
      {"several blanks", "     ", "2", "     " + dots(35), "2" + blanks(15)},
      {"leading and trailing blanks", "  Ann  ", "  3  ", "  Ann  " + dots(33),
       "  3  " + blanks(11)},
      {"a tab in the number", "Tab Number", "12\t34", "Tab Number" + dots(30),
       "12\t34" + blanks(11)},
      {"a tab in the name", "Tab\tName", "\t", "Tab\tName" + dots(32), "\t" + blanks(15)},
  };
  return cases;
}

std::vector<Entry> entriesOf(const std::vector<HostileCase>& cases) {
  std::vector<Entry> entries;
  for (const HostileCase& c : cases) entries.push_back({c.name, c.number});
  return entries;
}

// "%5d" of a record position below 100,000.
std::string positionColumn(int position) {
  const std::string digits = std::to_string(position);
  return blanks(5 - static_cast<int>(digits.size())) + digits;
}

// The device's bytes for the listing, from the expected fitted texts of the
// cases in key order.
std::string expectedListing(std::vector<HostileCase> cases) {
  std::sort(cases.begin(), cases.end(), [](const HostileCase& a, const HostileCase& b) {
    return codesOf(a.name) < codesOf(b.name);
  });
  std::string listing = "\r\n\t ID #  Name" + blanks(40) + "Number\r\n";
  int position = 0;
  for (const HostileCase& c : cases) {
    listing += "\t" + positionColumn(++position) + "  " + c.printedName + "\t" + c.printedNumber +
               "\r\n";
  }
  return listing + "\f";
}

// The same listing as the program's own line builder makes it.
std::string listingOfPrintLines(const std::vector<Entry>& entries) {
  std::string listing = quibo::ToTextMode("\n" + quibo::PrintHeader());
  int position = 0;
  for (const Entry& e : inKeyOrder(entries)) {
    listing += quibo::ToTextMode(quibo::PrintLine(++position, base::Value::FromUtf8(e.name),
                                              base::Value::FromUtf8(e.number)));
  }
  return listing + "\f";
}

class BadInput : public ::testing::Test {
 protected:
  void SetUp() override { MakePrinter = makeRecordingPrinter; }
  void TearDown() override { MakePrinter = MakeCupsPrinter; }

  ProgramFolder folder_;
};

TEST_F(BadInput, HostileEntriesAreStoredShownPrintedAndReopenedExactly) {
  std::vector<HostileCase> cases = hostileCases();
  std::vector<Entry> stored;
  std::vector<std::string> shown;
  runApplication(folder_, [&] {
    for (const HostileCase& c : cases) {
      addWithTexts(c.name, c.number);
      stored.push_back({c.name, c.number});
      EXPECT_EQ(apptest::listRows(), rowsOf(inKeyOrder(stored))) << c.what;
      EXPECT_EQ(ui::getIndex(PhoneList), rowOfName(stored, c.name)) << c.what << ": selected";
    }

    // Edit: the long ASCII entry's number becomes 10,000 tabs and characters
    // outside the BMP; the prompt shows the long texts whole.
    HostileCase& edited = cases[0];
    const int row = rowOfName(stored, edited.name);
    EditShown editShown;
    const std::string newNumber = repeat("\t𐍈", kLong / 2);
    editWithNumber(row, newNumber, &editShown);
    EXPECT_EQ(editShown.name, edited.name);
    EXPECT_EQ(editShown.number, edited.number);
    edited.number = newNumber;
    edited.printedNumber = repeat("\t𐍈", 8);
    stored = entriesOf(cases);
    EXPECT_EQ(apptest::listRows(), rowsOf(inKeyOrder(stored))) << "after the edit";
    EXPECT_EQ(ui::getIndex(PhoneList), row) << "the edited row stays selected";

    printWithYes();
    EXPECT_EQ(printed, expectedListing(cases));
    EXPECT_EQ(printed, listingOfPrintLines(stored));

    // Delete: the name of several blanks.
    const auto blanksCase = std::find_if(cases.begin(), cases.end(),
                                         [](const HostileCase& c) { return c.name == "     "; });
    clickRow(rowOfName(stored, blanksCase->name));
    clickButton(DeleteButton);
    cases.erase(blanksCase);
    stored = entriesOf(cases);
    shown = apptest::listRows();
    EXPECT_EQ(shown, rowsOf(inKeyOrder(stored))) << "after the delete";
  });
  expectBook(folder_, stored);
  runApplication(folder_, [&] { EXPECT_EQ(apptest::listRows(), shown) << "reopened"; });
}

TEST_F(BadInput, AHostileNameStoredAlreadyIsRefusedWithItsExactText) {
  const std::vector<Entry> book = {
      {" ", "1"}, {"  Ann  ", "2"}, {"Tab\tName", "3"}, {repeat("𐍈", kLong), "4"}};
  apptest::writePhoneBook(bookIn(folder_), book);
  runApplication(folder_, [&] {
    for (const Entry& e : book) {
      uitest::SeenBox seen;
      uitest::answerMessageBox(QMessageBox::Ok, &seen);
      addWithTexts(e.name, "new");
      EXPECT_EQ(seen.text.toStdString(), "\"" + e.name + "\" already exists")
          << e.name.substr(0, 20);
      EXPECT_EQ(seen.title, "Error");
    }
    EXPECT_EQ(apptest::listRows(), rowsOf(inKeyOrder(book)));
  });
  expectBook(folder_, book);
}

// Records as a file may hold them: keys and data that are numbers, or
// sequences holding elements that are no character. Each shows as its text:
// a number as its digits, any element that is no character as U+FFFD.
struct StoredRecord {
  base::Value key;
  base::Value data;
};

const std::string kNoCharacter = "\xEF\xBF\xBD";  // U+FFFD

base::Value t(const char* utf8) { return base::Value::FromUtf8(utf8); }

void writeRecords(const fs::path& file, const std::vector<StoredRecord>& records) {
  ASSERT_EQ(db::create_database(file.string(), db::LOCKING_NONE), db::RESULT_OK);
  ASSERT_EQ(db::add_table(t("phonebook")), db::RESULT_OK);
  for (const StoredRecord& r : records) {
    ASSERT_EQ(db::insert_record(r.key, r.data), db::RESULT_OK) << base::describe(r.key);
  }
}

std::vector<std::string> readRecords(const fs::path& file) {
  std::vector<std::string> records;
  EXPECT_EQ(db::open_database(file.string(), db::LOCKING_NONE), db::RESULT_OK);
  EXPECT_EQ(db::use_table(t("phonebook")), db::RESULT_OK);
  for (std::int64_t i = 1; i <= db::record_count(); ++i) {
    records.push_back(base::describe(db::fetch_record_key(i)) + " : " +
                      base::describe(db::fetch_record_data(i)));
  }
  return records;
}

std::vector<std::string> describeAll(const std::vector<StoredRecord>& records) {
  std::vector<std::string> out;
  for (const StoredRecord& r : records) {
    out.push_back(base::describe(r.key) + " : " + base::describe(r.data));
  }
  return out;
}

TEST_F(BadInput, RecordsThatHoldNoTextAreShownPrintedEditedAndDeleted) {
  const base::Value nestedKey{'N', 'e', base::Value{1, 2}, 's', 't'};
  const base::Value oddData{-5, 'A', 0x110000, 1.5, 0xD800};
  // In key order: numbers before sequences, sequences by their elements.
  std::vector<StoredRecord> records = {
      {42, t("555-0042")}, {t("Ann"), t("1")},     {t("Bob"), t("2")},   {t("Half"), 2.5},
      {nestedKey, t("3")}, {t("Odd"), oddData},    {t("Seven"), 7},
  };
  writeRecords(bookIn(folder_), records);
  const std::string odd = kNoCharacter + "A" + kNoCharacter + kNoCharacter + kNoCharacter;
  const std::string nested = "Ne" + kNoCharacter + "st";
  std::vector<std::string> rows = {"\t42\t555-0042", "\tAnn\t1",    "\tBob\t2",
                                   "\tHalf\t2.5",    "\t" + nested + "\t3", "\tOdd\t" + odd,
                                   "\tSeven\t7"};

  runApplication(folder_, [&] {
    EXPECT_EQ(apptest::listRows(), rows) << "at start-up";

    // The number key and a text number: the prompt shows both as text, and
    // the new number is stored under the key as it was.
    EditShown shown;
    editWithNumber(1, "555-1000", &shown);
    EXPECT_EQ(shown.name, "42");
    EXPECT_EQ(shown.number, "555-0042");
    records[0].data = t("555-1000");
    rows[0] = "\t42\t555-1000";
    // Data that is no text, left as the prompt showed it, stays as stored.
    editWithNumber(7, "7", &shown);
    EXPECT_EQ(shown.number, "7");
    editWithNumber(6, odd, &shown);
    EXPECT_EQ(shown.number, odd);
    // Under a key holding a nested sequence.
    editWithNumber(5, "33", &shown);
    EXPECT_EQ(shown.name, nested);
    records[4].data = t("33");
    rows[4] = "\t" + nested + "\t33";
    EXPECT_EQ(apptest::listRows(), rows) << "after the edits";
    EXPECT_EQ(ui::getIndex(PhoneList), 5) << "the edited row stays selected";

    clickRow(4);
    clickButton(DeleteButton);
    records.erase(records.begin() + 3);
    rows.erase(rows.begin() + 3);
    EXPECT_EQ(apptest::listRows(), rows) << "after deleting the fraction";

    printWithYes();
    const std::string header = "\r\n\t ID #  Name" + blanks(40) + "Number\r\n";
    EXPECT_EQ(printed, header + "\t    1  42" + dots(38) + "\t555-1000" + blanks(8) + "\r\n" +
                           "\t    2  Ann" + dots(37) + "\t1" + blanks(15) + "\r\n" +
                           "\t    3  Bob" + dots(37) + "\t2" + blanks(15) + "\r\n" +
                           "\t    4  " + nested + dots(35) + "\t33" + blanks(14) + "\r\n" +
                           "\t    5  Odd" + dots(37) + "\t" + odd + blanks(11) + "\r\n" +
                           "\t    6  Seven" + dots(35) + "\t7" + blanks(15) + "\r\n\f");
  });
  EXPECT_EQ(readRecords(bookIn(folder_)), describeAll(records));
  EXPECT_EQ(db::testing::check_database_file(bookIn(folder_).string()), std::vector<std::string>{});
  runApplication(folder_, [&] { EXPECT_EQ(apptest::listRows(), rows) << "reopened"; });
}

}  // namespace
