// Timing of many insertions into one table: the cost of one insertion grows
// with the square root of the table, so 100,000 records take seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "db/engine.h"
#include "tests/db/record_layout.h"
#include "tests/db/test_support.h"

namespace db::testing {
namespace {

constexpr int kRecords = 100000;
constexpr int kBatch = 10000;
// Generous, for an unoptimised build under sanitizers on a busy machine; an
// optimised build takes a second or two.
constexpr double kLimitSeconds = 60.0;
// The last batch runs on a table ten times as large as the first one's; with
// costs growing like its square root it takes about four times as long, with
// costs growing linearly nearly twenty times.
constexpr double kMaxBatchGrowth = 10.0;
// Coprime with kRecords, so i * kStride mod kRecords visits every number once
// in a scattered order.
constexpr long long kStride = 7919;

class RecordsTimingTest : public EngineTest {};

TEST_F(RecordsTimingTest, HundredThousandInsertionsTakeSeconds) {
  const std::string file = path("big.vmb");
  ASSERT_EQ(create_database(file, LOCKING_NONE), RESULT_OK);
  ASSERT_EQ(add_table(Value::FromUtf8("phonebook")), RESULT_OK);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto batch_start = start;
  double first_batch = 0, last_batch = 0;
  for (int i = 0; i < kRecords; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "name %06lld", i * kStride % kRecords);
    ASSERT_EQ(insert_record(Value::FromUtf8(name), Value::FromUtf8("555-0100")), RESULT_OK);
    if ((i + 1) % kBatch == 0) {
      const auto now = Clock::now();
      last_batch = std::chrono::duration<double>(now - batch_start).count();
      if (first_batch == 0) first_batch = last_batch;
      std::printf("records %6d: last %d took %.3f s\n", i + 1, kBatch, last_batch);
      batch_start = now;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%d insertions: %.3f s\n", kRecords, seconds);
  EXPECT_LT(seconds, kLimitSeconds);
  EXPECT_LT(last_batch, kMaxBatchGrowth * first_batch);

  ASSERT_EQ(record_count(), kRecords);
  EXPECT_EQ(pointers_in_file(file_bytes(file)), pointers_in_memory());
  EXPECT_EQ(fetch_record_key(1), Value::FromUtf8("name 000000"));
  EXPECT_EQ(fetch_record_key(kRecords), Value::FromUtf8("name 099999"));
  EXPECT_EQ(search_key(Value::FromUtf8("name 050000")), 50001);
}

}  // namespace
}  // namespace db::testing
