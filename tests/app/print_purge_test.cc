// Printing and purging from the running application: the questions, the
// exact bytes that reach the printer, the progress bar while they go, the
// printer's failures, and what a purge leaves in the list and the file.
#include <QEvent>
#include "ui/progress_bar.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "app/print_handler.h"
#include "app/purge_handler.h"
#include "app/printer_device.h"
#include "db/engine.h"
#include "tests/app/app_driver.h"
#include "tests/app/cups_harness.h"
#include "tests/ui/driver.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace {

using apptest::ProgramFolder;
using apptest::runApplication;
using namespace quibo;

using Entries = std::vector<std::pair<std::string, std::string>>;

// A phone book written with the engine before the program starts.
void writePhoneBook(const ProgramFolder& folder, const Entries& entries) {
  // The name must match the one the program opens in this folder, quibo.vmb; otherwise the run
  // would start on a new, empty book.
  const std::string path = (folder.path() / "quibo.vmb").string();
  // The ASSERT macros return from the function they stand in, which is why this helper returns
  // void. The steps build on each other: the table goes into the new database, and the records go
  // into that table.
  ASSERT_EQ(db::create_database(path, db::LOCKING_NONE), 0);
  ASSERT_EQ(db::add_table(base::Value::FromUtf8("phonebook")), 0);
  for (const auto& [name, number] : entries) {
    ASSERT_EQ(db::insert_record(base::Value::FromUtf8(name), base::Value::FromUtf8(number)), 0) << name;
  }
}

// Reads in binary mode, so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, not an error.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

ui::ProgressBar* progressBar() { return uitest::widget<ui::ProgressBar>(ProgressBar); }

// What one print did to the device, and the bar's state as each piece came.
struct Recorded {
  int opens = 0;
  int closes = 0;
  // What the fake's open() and close() report. A test that wants a failure sets these before it
  // clicks the print button.
  bool openWorks = true;
  bool closeWorks = true;
  std::string bytes;
  struct Bar {
    bool visible;
    int minimum, maximum, value;
  };
  // One element for each call of put(), in order, so an index here is the number of the write,
  // counted from 0.
  std::vector<Bar> barAtEachWrite;
};
// Global because the program makes its printer through MakePrinter and owns it; a test never holds
// the object and reads what happened here instead.
Recorded recorded;

// Stands in for the real device: it reports success or failure as told and keeps the bytes. It
// overrides put(), below the text mode translation, so recorded.bytes has \r\n where the listing
// has a newline.
class RecordingPrinter final : public quibo::PrinterDevice {
 public:
  bool open() override {
    ++recorded.opens;
    return recorded.openWorks;
  }
  bool close() override {
    ++recorded.closes;
    return recorded.closeWorks;
  }

 protected:
  void put(std::string_view bytes) override {
    recorded.bytes += bytes;
    ui::ProgressBar* bar = progressBar();
    // Taken while the print is still under way. After the click the bar is hidden again, and its
    // course could no longer be seen.
    recorded.barAtEachWrite.push_back({bar->isVisible(), bar->minimum(), bar->maximum(), bar->value()});
  }
};

std::unique_ptr<quibo::PrinterDevice> makeRecordingPrinter() { return std::make_unique<RecordingPrinter>(); }

// Counts the times the progress bar is shown.
class ShowCounter : public QObject {
 public:
  // Counting Show events catches a bar that appears and is hidden again before the click returns,
  // which isVisible() afterwards would miss. The base class's result is passed on, so the event
  // still reaches the bar.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shown;
    return QObject::eventFilter(watched, event);
  }
  int shown = 0;
};

class PrintPurge : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record outlives each test, so it is cleared here; otherwise opens and bytes would add up
    // from one test to the next.
    recorded = Recorded{};
    MakePrinter = makeRecordingPrinter;
  }
  // Puts the real maker back, which PrintThroughCups checks for in its own SetUp.
  void TearDown() override { MakePrinter = MakeCupsPrinter; }

  ProgramFolder folder_;
};

// The user clicks the button and answers the question with the button given.
uitest::SeenBox clickAndAnswer(ui::ControlId button, QMessageBox::StandardButton answer) {
  uitest::SeenBox seen;
  // The answer is arranged before the click, because the question comes up while the click is
  // still being handled.
  uitest::answerMessageBox(answer, &seen);
  uitest::clickThroughWindow(uitest::widgetOf(button));
  return seen;
}

// The listing of the three entries below as the printer receives it.
const std::string kHeader = "\r\n\t ID #  Name" + std::string(40, ' ') + "Number\r\n";
// Deliberately not in key order, with one entry for each kind of fitting: a short name, a name and
// a number that are both too long, and a non-ASCII name with an empty number.
const Entries kThree = {
    {"Zoe", "555 0101"},
    {std::string(41, 'M'), "0123456789abcdefXYZ"},
    {"Ad\xC3\xA9le", ""},
};
// The lines come in key order, not in the order of insertion. The 41 M's are cut to 40, the number
// loses "XYZ", and "Adéle", 5 characters in 6 bytes, gets 35 dots.
const std::string kThreeListing = kHeader +                                                 //
    "\t    1  Ad\xC3\xA9le" + std::string(35, '.') + "\t" + std::string(16, ' ') + "\r\n" +  //
    "\t    2  " + std::string(40, 'M') + "\t0123456789abcdef\r\n" +                           //
    "\t    3  Zoe" + std::string(37, '.') + "\t555 0101        \r\n" +                        //
    "\f";

TEST_F(PrintPurge, NoToEitherQuestionChangesNothing) {
  writePhoneBook(folder_, kThree);
  const auto file = folder_.path() / "quibo.vmb";
  const std::string before = fileBytes(file);
  runApplication(folder_, [&] {
    const uitest::SeenBox print = clickAndAnswer(PrintButton, QMessageBox::No);
    EXPECT_EQ(print.text, "do you want to print?");
    EXPECT_EQ(print.title, "print");
    EXPECT_EQ(print.icon, QMessageBox::Question);
    EXPECT_EQ(print.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(recorded.opens, 0) << "no device is opened";
    // Status keeps the answer to the question, here the No.
    EXPECT_EQ(Status, base::Value(ui::IDNO));

    const uitest::SeenBox purge = clickAndAnswer(PurgeButton, QMessageBox::No);
    EXPECT_EQ(purge.text, "do you want to purge the phonebook?");
    EXPECT_EQ(purge.title, "purge");
    EXPECT_EQ(purge.icon, QMessageBox::Question);
    EXPECT_EQ(purge.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(ui::getCount(PhoneList), 3);
    EXPECT_EQ(db::record_count(), 3);
  });
  // Compared after the run has ended, so opening and closing the book must leave the file alone as
  // well.
  EXPECT_EQ(fileBytes(file), before);
}

TEST_F(PrintPurge, YesPrintsTheWholeListingWhileTheBarCountsTheLines) {
  writePhoneBook(folder_, kThree);
  runApplication(folder_, [&] {
    clickAndAnswer(PrintButton, QMessageBox::Yes);
    EXPECT_EQ(recorded.bytes, kThreeListing);
    EXPECT_EQ(recorded.opens, 1);
    EXPECT_EQ(recorded.closes, 1);
    // Writes: the newline, the header, three lines, the form feed.
    ASSERT_EQ(recorded.barAtEachWrite.size(), 6u);
    EXPECT_FALSE(recorded.barAtEachWrite[0].visible) << "the bar comes after the header";
    for (int line = 1; line <= 3; ++line) {
      const Recorded::Bar& bar = recorded.barAtEachWrite[static_cast<std::size_t>(line) + 1];
      EXPECT_TRUE(bar.visible) << line;
      EXPECT_EQ(bar.minimum, 1) << line;
      EXPECT_EQ(bar.maximum, 3) << line;
      EXPECT_EQ(bar.value, line) << "the bar moves before its line";
    }
    EXPECT_FALSE(recorded.barAtEachWrite[5].visible) << "hidden before the form feed";
    EXPECT_FALSE(progressBar()->isVisible());
    EXPECT_EQ(ui::getCount(PhoneList), 3) << "printing changes no entry";
  });
}

// No book is written first: the program makes an empty one when it starts.
TEST_F(PrintPurge, EmptyPhoneBookPrintsHeaderAndFormFeed) {
  runApplication(folder_, [&] {
    clickAndAnswer(PrintButton, QMessageBox::Yes);
    EXPECT_EQ(recorded.bytes, kHeader + "\f");
    EXPECT_FALSE(progressBar()->isVisible());
  });
}

struct PrinterFailure {
  const char* what;
  bool openWorks;
  bool closeWorks;
  bool anythingWritten;
};

TEST_F(PrintPurge, PrinterThatCannotBeReachedOrRefusesTheJobIsReported) {
  // A failed open must stop the print before any byte is written and before the bar is shown. A
  // failed close comes after the whole listing, so bytes were written and the bar was seen.
  const PrinterFailure cases[] = {
      {"cannot be opened", false, true, false},
      {"refuses the job on closing", true, false, true},
  };
  writePhoneBook(folder_, kThree);
  runApplication(folder_, [&] {
    for (const PrinterFailure& c : cases) {
      // Both cases share one run of the program, so the record is cleared by hand before each.
      recorded = Recorded{};
      recorded.openWorks = c.openWorks;
      recorded.closeWorks = c.closeWorks;
      ShowCounter counter;
      progressBar()->installEventFilter(&counter);
      uitest::SeenBox error;
      // Two boxes come up during one click, and the answers are given in that order: Yes to the
      // question, then OK to the error.
      uitest::answerMessageBox(QMessageBox::Yes);
      uitest::answerMessageBox(QMessageBox::Ok, &error);
      uitest::clickThroughWindow(uitest::widgetOf(PrintButton));
      progressBar()->removeEventFilter(&counter);
      EXPECT_EQ(error.text, "could not access printer") << c.what;
      EXPECT_EQ(error.title, "Error") << c.what;
      EXPECT_EQ(!recorded.bytes.empty(), c.anythingWritten) << c.what;
      EXPECT_EQ(counter.shown > 0, c.anythingWritten) << c.what << ": the bar shown";
      EXPECT_FALSE(progressBar()->isVisible()) << c.what;
    }
  });
}

TEST_F(PrintPurge, PurgeEmptiesListAndTableAndTheFileDoesNotShrink) {
  writePhoneBook(folder_, kThree);
  const auto file = folder_.path() / "quibo.vmb";
  const auto sizeBefore = std::filesystem::file_size(file);
  runApplication(folder_, [&] {
    ASSERT_EQ(ui::getCount(PhoneList), 3);
    clickAndAnswer(PurgeButton, QMessageBox::Yes);
    EXPECT_EQ(ui::getCount(PhoneList), 0);
    EXPECT_EQ(db::record_count(), 0) << "the current table is the new, empty one";
    EXPECT_EQ(Status, base::Value(0));
    // Emptying the table does not give its space back to the file system; the file may stay as
    // large or grow.
    EXPECT_GE(std::filesystem::file_size(file), sizeBefore);
    // The next entry is the first record.
    ASSERT_EQ(db::insert_record(base::Value::FromUtf8("Bea"), base::Value::FromUtf8("1")), 0);
    // Record positions start at 1, so the new entry is alone in the table. It was added through
    // the engine and not through the window, which makes the record count below the real check of
    // the second purge.
    EXPECT_EQ(db::search_key(base::Value::FromUtf8("Bea")), 1);
    // Purging again, the phone book holding one entry, leaves it empty again.
    clickAndAnswer(PurgeButton, QMessageBox::Yes);
    EXPECT_EQ(db::record_count(), 0);
    EXPECT_EQ(ui::getCount(PhoneList), 0);
  });
  // The next run finds the table there and empty.
  runApplication(folder_, [] {
    EXPECT_EQ(Status, base::Value(0));
    EXPECT_EQ(ui::getCount(PhoneList), 0);
    EXPECT_EQ(db::record_count(), 0);
  });
}

TEST_F(PrintPurge, PurgingAnEmptyPhoneBookKeepsItUsable) {
  runApplication(folder_, [&] {
    clickAndAnswer(PurgeButton, QMessageBox::Yes);
    EXPECT_EQ(Status, base::Value(0));
    EXPECT_EQ(ui::getCount(PhoneList), 0);
    // Selecting the table by name succeeds only if the purge left one called "phonebook" behind.
    EXPECT_EQ(db::use_table(base::Value::FromUtf8("phonebook")), 0);
    EXPECT_EQ(db::record_count(), 0);
  });
}

// The program's own printer, through a print system of the test's own.
class PrintThroughCups : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so the tests may use cups_
    // without checking it for null.
    ASSERT_TRUE(quibo::testing::PrivateCups::Installed()) << "cupsd is needed (package cups-daemon)";
    ASSERT_EQ(MakePrinter, &MakeCupsPrinter) << "the program prints through CUPS";
    // Made but not started: each test decides whether a scheduler is running.
    cups_ = std::make_unique<quibo::testing::PrivateCups>();
  }
  ProgramFolder folder_;
  std::unique_ptr<quibo::testing::PrivateCups> cups_;
};

TEST_F(PrintThroughCups, TheListingReachesThePrinterByteForByte) {
  writePhoneBook(folder_, kThree);
  // The scheduler and its default queue must be there before the program prints, since the job
  // goes to the default printer.
  ASSERT_TRUE(cups_->Start());
  ASSERT_TRUE(cups_->AddDefaultQueue());
  runApplication(folder_, [&] { clickAndAnswer(PrintButton, QMessageBox::Yes); });
  // The click returns once the job is handed over, while CUPS goes on working on it; the captured
  // bytes are complete only when the job has ended.
  const auto states = cups_->WaitForJobsToEnd();
  ASSERT_TRUE(states.has_value()) << "the job did not end in time\n" << cups_->Log();
  // Comparing the whole vector also checks that there was exactly one job.
  EXPECT_EQ(*states, std::vector<int>{IPP_JSTATE_COMPLETED}) << cups_->Log();
  EXPECT_EQ(cups_->Captured(), kThreeListing);
}

TEST_F(PrintThroughCups, NoPrintSystemMeansCouldNotAccessPrinter) {
  writePhoneBook(folder_, kThree);
  // The scheduler's socket is there to be found, but nothing listens on it.
  runApplication(folder_, [&] {
    uitest::SeenBox error;
    // Start() is not called in this test, so after the Yes the second box to answer is the error.
    uitest::answerMessageBox(QMessageBox::Yes);
    uitest::answerMessageBox(QMessageBox::Ok, &error);
    uitest::clickThroughWindow(uitest::widgetOf(PrintButton));
    EXPECT_EQ(error.text, "could not access printer");
    EXPECT_FALSE(progressBar()->isVisible());
  });
  EXPECT_FALSE(cups_->HasCaptured());
}

}  // namespace
