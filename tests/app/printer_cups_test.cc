// The CUPS printer against a real scheduler of the test's own: a listing
// arrives byte for byte, and an unreachable or refusing print system is told
// apart from a printed listing.
#include "app/printer_cups.h"

#include <chrono>
#include <optional>
#include <string>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include "app/listing.h"
#include "tests/app/cups_harness.h"

namespace quibo {
namespace {

using testing::PrivateCups;

// How long "at once" may take for a print system that is not there.
constexpr std::chrono::seconds kPromptFailure{3};

// The fixture builds the scheduler's harness but does not start it. Each test brings up as much as
// it needs, so that the missing scheduler and the missing queue can be tested too.
class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp here and the test body does not run, so no test reaches through an
    // empty cups_.
    if (!PrivateCups::Installed()) GTEST_SKIP() << "cupsd is not installed (package cups-daemon)";
    cups_.emplace();
  }

  void StartWithQueue() {
    ASSERT_TRUE(cups_->Start());
    ASSERT_TRUE(cups_->AddDefaultQueue());
  }

  std::optional<PrivateCups> cups_;
};

void WriteTwoEntryListing(PrinterDevice& device) {
  WriteListingOpening(device);
  WritePrintLine(device, 1, base::Value::FromUtf8("Adams"), base::Value::FromUtf8("555 0101"));
  WritePrintLine(device, 2, base::Value::FromUtf8("J\xC3\xBCrgens"), base::Value::FromUtf8(""));
  WriteListingClosing(device);
}

// The name column is 40 characters wide, filled up with dots: "Adams" takes 5 + 35, "Jürgens" 7 +
// 33. The ü is two bytes but counts once, so a fill counted in bytes would come out one dot short.
// The number column is 16 wide, filled with blanks, and an empty number is 16 blanks.
const std::string kTwoEntryBytes = "\r\n\t ID #  Name" + std::string(40, ' ') + "Number\r\n" +
                                   "\t    1  Adams" + std::string(35, '.') + "\t555 0101        \r\n" +
                                   "\t    2  J\xC3\xBCrgens" + std::string(33, '.') + "\t" +
                                   std::string(16, ' ') + "\r\n" + "\f";

TEST_F(CupsPrinterTest, ListingArrivesAsOneJobByteForByte) {
  StartWithQueue();
  CupsPrinter printer;
  ASSERT_TRUE(printer.open()) << cups_->Log();
  WriteTwoEntryListing(printer);
  ASSERT_TRUE(printer.close()) << cupsLastErrorString() << "\n" << cups_->Log();

  const auto states = cups_->WaitForJobsToEnd();
  ASSERT_TRUE(states.has_value()) << "the job did not end in time\n" << cups_->Log();
  // A job that was cancelled or aborted has ended as well, so the state itself is compared.
  ASSERT_EQ(*states, std::vector<int>{IPP_JSTATE_COMPLETED}) << cups_->Log();
  EXPECT_EQ(cups_->Captured(), kTwoEntryBytes);
}

TEST_F(CupsPrinterTest, NoSchedulerFailsAtOnceAndSendsNothing) {
  CupsPrinter printer;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(printer.open());
  EXPECT_LT(std::chrono::steady_clock::now() - started, kPromptFailure);
  // Writing to a device that failed to open must be harmless, and the failure must still show at
  // close().
  WriteTwoEntryListing(printer);
  EXPECT_FALSE(printer.close()) << "a device that never opened cannot have printed";
}

TEST_F(CupsPrinterTest, NoDefaultDestinationFailsAtOnce) {
  ASSERT_TRUE(cups_->Start());
  CupsPrinter printer;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(printer.open());
  EXPECT_LT(std::chrono::steady_clock::now() - started, kPromptFailure);
  EXPECT_EQ(cupsLastError(), IPP_STATUS_ERROR_NOT_FOUND);
}

TEST_F(CupsPrinterTest, RefusedJobIsNoPrintedListing) {
  StartWithQueue();
  // The queue still exists and is still the default, so open() succeeds. The refusal comes out
  // only when close() reports on the job.
  ASSERT_TRUE(cups_->Run({"cupsreject", PrivateCups::kQueue}));
  CupsPrinter printer;
  ASSERT_TRUE(printer.open()) << cups_->Log();
  WriteTwoEntryListing(printer);
  EXPECT_FALSE(printer.close());
  EXPECT_EQ(cupsLastError(), IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
  EXPECT_FALSE(cups_->HasCaptured());
}

TEST_F(CupsPrinterTest, DeviceCanPrintAgainAfterClosing) {
  StartWithQueue();
  CupsPrinter printer;
  // The same device object serves both rounds, so bytes kept from the first listing would show up
  // in the second job.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(printer.open()) << cups_->Log();
    WriteTwoEntryListing(printer);
    ASSERT_TRUE(printer.close()) << cups_->Log();
  }
  const auto states = cups_->WaitForJobsToEnd();
  ASSERT_TRUE(states.has_value()) << cups_->Log();
  EXPECT_EQ(*states, (std::vector<int>{IPP_JSTATE_COMPLETED, IPP_JSTATE_COMPLETED}));
  EXPECT_EQ(cups_->Captured(), kTwoEntryBytes) << "each job holds one listing, not two";
}

}  // namespace
}  // namespace quibo
