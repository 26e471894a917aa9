// Every roster operation refuses damaged class counters, naming COUNT.GDS,
// before it reads a roster record.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/failure.h"
#include "roru/class_sheet.h"
#include "roru/roster_test_fixtures.h"
#include "roru/sorting.h"
#include "roru/student_data.h"
#include "roru/student_deletion.h"
#include "roru/student_entry.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class DamagedCountsTest : public ScenarioTest {};

TEST_F(DamagedCountsTest, EveryOperationReportsTheDamagedFile) {
  // Each script answers the prompts of its operation, starting with class 3, so that a run could
  // go on if the counters were accepted.
  struct Operation {
    const char* name;
    const char* keys;
    std::function<void(Console&)> run;
  } operations[] = {
      {"add", "3\r", addStudents},
      {"delete", "3\r1\r", deleteStudents},
      {"sort", "3\r1\r", sortClass},
      {"modify", "3\r1\r", modifyStudents},
      {"sheet", "3\r1\r1\r\r", printClassSheet},
  };
  // The pair {51, 60} keeps the count below the last slot, so the count itself must be refused;
  // {5, 0} and {5, -3} pair a count of 5 with a last slot that is not positive.
  struct Counts {
    int count, lastSlot;
  } damaged[] = {{51, 60}, {-1, 5}, {5, 0}, {5, -3}};
  const std::string roster = std::string(5 * 50, 'r');
  for (const Operation& op : operations) {
    for (const Counts& c : damaged) {
      // Both files are written anew for each of the 20 combinations, so no run depends on what an
      // earlier one left.
      writeCounts(3, c.count, c.lastSlot);
      writeFileBytes("CLASS3.GDS", roster);
      HeadlessConsole k;
      k.terminal.type(op.keys);
      try {
        op.run(k.con);
        ADD_FAILURE() << op.name << " " << c.count << " " << c.lastSlot << ": no failure";
      } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("damaged file COUNT.GDS"), std::string::npos)
            << op.name << ": " << failure.what();
      }
      // After the failure the roster and counters must be byte for byte as written, and nothing
      // may have been printed.
      EXPECT_EQ(fileBytes("CLASS3.GDS"), roster) << op.name;
      EXPECT_EQ(countsOf(3), countRecord(c.count, c.lastSlot)) << op.name;
      EXPECT_TRUE(k.printer.bytes.empty()) << op.name;
    }
  }
}

}  // namespace
}  // namespace quorvel
