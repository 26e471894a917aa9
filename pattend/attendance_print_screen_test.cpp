// Print screen from the student history, the screen that promises it.
#include <gtest/gtest.h>

#include "console/headless.h"
#include "pattend/attendance_menu.h"
#include "pattend/attendance_reports.h"
#include "pattend/attendance_test_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

constexpr Key kCtrlP{16, 0};

// The printed rows of a print screen, one a line.
std::vector<std::string> rowsOf(const std::string& job) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < job.size();) {
    size_t end = job.find("\r\n", at);
    rows.push_back(job.substr(at, end - at));
    at = end + 2;
  }
  return rows;
}

class PrintScreenScenario : public ScenarioTest {};

TEST_F(PrintScreenScenario, TheAttendanceHistoryScreenPrintsAndStaysAsItWas) {
  fixture::Class c;
  c.lastSlot = 3;
  c.days = {" 9 5", " 926"};
  c.roster = {{"ADAMS,ANN", 2, "A"}, {"BAKER,BOB", 3, "T"}};
  fixture::writeClass(c);
  keys.type("3\r");
  std::optional<AttendanceClass> cls = openClassForAttendance(con, 2);
  ASSERT_TRUE(cls);
  std::string before;
  keys.type("1\r")
      .then([&] { before = screen.rowText(22); })
      .type(kCtrlP)
      .then([&] {
        // Not taken as the key that leaves the page.
        EXPECT_EQ(screen.rowText(22), before);
        EXPECT_NE(screen.rowText(5).find("ABSENT ON THE FOLLOWING DAYS:"), std::string::npos);
      })
      .type("x")
      .type("\r");
  showStudentHistory(con, *cls);
  EXPECT_TRUE(keys.scriptDone());
  ASSERT_EQ(printed.jobs.size(), 1u);
  std::vector<std::string> rows = rowsOf(printed.jobs[0]);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[21], before);
  EXPECT_EQ(rows[21].substr(0, 33), "USE \"PrtSc\" KEY TO PRINT SCREEN. ");
}

}  // namespace
}  // namespace quorvel
