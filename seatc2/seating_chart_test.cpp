/*
 * Runs the seating chart on a headless console with scripted keys and compares the captured print
 * jobs byte for byte. writeClass puts a roster and its counters on disk, while chart builds the
 * expected bytes from a plain grid of student numbers. That expectation is put together by helpers
 * of its own, not by the code under test, so a layout change has to be made in both places. Other
 * cases cover refused sizes, leaving the dialogue, damaged rosters and printer faults.
 */
#include "seatc2/seating_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "records/student_record.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

const std::string kV = "\xBA";  // ║ in code page 437
const std::string kH = "\xCD";  // ═

// The printed forms are spelled out by hand, so that the cut to 10 columns is checked against
// fixed text and not computed a second time.
struct Student {
  const char* name;     // as stored: SURNAME,FIRST
  const char* surname;  // as printed in its box (10 columns at most)
  const char* first;
};

// Student n of a chart is kStudents[n - 1], so the order matters to the expected grids.
// "WASHINGTONIAN,BOB" fills all 17 characters of a name, and "CHRISTOPHER" is one letter too long
// for its box.
const std::vector<Student> kStudents = {
    {"ADAMS,JOHN", "ADAMS", "JOHN"},
    {"BAKER,MARY", "BAKER", "MARY"},
    {"CLARK,PAUL", "CLARK", "PAUL"},
    {"DAVIS,ANN", "DAVIS", "ANN"},
    {"EVANS,TOM", "EVANS", "TOM"},
    {"FOSTER,AMY", "FOSTER", "AMY"},
    {"WASHINGTONIAN,BOB", "WASHINGTON", "BOB"},
    {"HUGHES,EVA", "HUGHES", "EVA"},
    {"IRWIN,LEE", "IRWIN", "LEE"},
    {"JONES,KATE", "JONES", "KATE"},
    {"KING,ALAN", "KING", "ALAN"},
    {"LEWIS,JANE", "LEWIS", "JANE"},
    {"MOORE,RAY", "MOORE", "RAY"},
    {"NASH,CHRISTOPHER", "NASH", "CHRISTOPHE"},
    {"OWENS,MAX", "OWENS", "MAX"},
    {"PRICE,ROSE", "PRICE", "ROSE"},
    {"QUINN,DAN", "QUINN", "DAN"},
    {"REED,LUCY", "REED", "LUCY"},
    {"CHER", "CHER", ""},  // no first name
    {"TURNER,NED", "TURNER", "NED"},
    {"UNDERWOOD,JO", "UNDERWOOD", "JO"},
    {"VANCE,SUE", "VANCE", "SUE"},
    {"WALKER,GUS", "WALKER", "GUS"},
    {"YOUNG,IDA", "YOUNG", "IDA"},
    {"ZIMMER,BEA", "ZIMMER", "BEA"},
};

// Writes a roster of the first `count` students for class `digit` and its
// counters, as the roster operations leave them.
void writeClass(char digit, int count, int recordsWritten = -1) {
  // A negative recordsWritten means as many records as the counters claim; a smaller number makes
  // a roster that is too short.
  if (recordsWritten < 0) recordsWritten = count;
  std::string roster;
  for (int i = 0; i < recordsWritten; ++i) {
    StudentRecord r;
    r.bytes = std::string(kClassRecordLength, ' ');
    r.setStudentNumber(std::to_string(1000 + i));
    r.setStudentName(kStudents[i % kStudents.size()].name);
    r.setRecordSlot(i + 1);
    r.setEntries(1, 0);
    r.setEntries(2, 0);
    r.setReserved();
    roster += r.bytes;
  }
  writeFileBytes(classFileName(digit), roster);
  std::string counts(6 * 7, '\0');
  // Each class has 6 bytes, so class '3' has c = 2 and its count goes to offsets 12 and 14. One
  // byte is written for each, which is enough for the 25 students used here at most.
  const int c = digit - '1';
  counts[6 * c] = static_cast<char>(count);
  counts[6 * c + 2] = static_cast<char>(count);
  writeFileBytes("COUNT.GDS", counts);
}

// A line of boxes: "║" in columns 3, 15, 27, ..., each text in the 10
// columns after the blank that follows a "║".
std::string boxes(const std::vector<std::string>& texts) {
  std::string line = "  " + kV + " ";
  for (std::string t : texts) {
    // resize pads short texts and cuts long ones, so each box is 10 columns wide whatever is
    // passed in.
    t.resize(10, ' ');
    line += t + kV + " ";
  }
  return line;
}

std::string border(int columns) {
  std::string line = "  +";
  for (int k = 0; k < columns; ++k) {
    for (int i = 0; i < 11; ++i) line += kH;
    line += "+";
  }
  return line;
}

// The chart bytes for `seating`: per printed row (back first), the student
// numbers from left to right, 0 for an empty seat.
std::string chart(char digit, const std::vector<std::vector<int>>& seating, bool condensed) {
  // The first row sets the width of the borders, so the grid must not be empty and its rows must
  // have equal lengths.
  const int columns = static_cast<int>(seating[0].size());
  std::string out =
      "\r\n\r\n  CLASS " + std::string(1, digit) + "\r\n\r\n\r\n   BACK OF ROOM\r\n\r\n";
  // Condensed print begins after the heading and before the first border; it ends after the last
  // border, ahead of the blank line and "FRONT OF ROOM".
  if (condensed) out += "\x0f";
  out += border(columns) + "\r\n";
  for (const std::vector<int>& row : seating) {
    std::vector<std::string> numbers, surnames, firsts;
    for (int n : row) {
      numbers.push_back(n == 0 ? " " : std::to_string(n));
      surnames.push_back(n == 0 ? "" : kStudents[n - 1].surname);
      firsts.push_back(n == 0 ? "" : kStudents[n - 1].first);
    }
    out += boxes(numbers) + "\r\n" + boxes(surnames) + "\r\n" + boxes(firsts) + "\r\n" +
           border(columns) + "\r\n";
  }
  if (condensed) out += "\x12";
  return out + "\r\n   FRONT OF ROOM\r\n\f";
}

class SeatingChartTest : public ScenarioTest {
 protected:
  // Class 1, the size typed as given, a key at the printer prompt.
  void printChart(const std::string& columns, const std::string& rows) {
    // The last blank answers the "STRIKE ANY KEY" prompt; without it the script would run out
    // before printing starts.
    keys.type("1\r").type(columns + "\r").type(rows + "\r").type(" ");
    runSeatingChart(con);
    EXPECT_TRUE(keys.scriptDone());
  }
};

TEST_F(SeatingChartTest, TwentyFiveStudentsFiveByFive) {
  writeClass('1', 25);
  printChart("5", "5");
  const std::string expected = chart('1',
                                     {{25, 24, 23, 22, 21},
                                      {20, 19, 18, 17, 16},
                                      {15, 14, 13, 12, 11},
                                      {10, 9, 8, 7, 6},
                                      {5, 4, 3, 2, 1}},
                                     false);
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL class 1 seating chart"});
  EXPECT_EQ(printed.jobs[0], expected) << visible(printed.jobs[0]);
  // Spot checks of the layout itself: 12 x 5 + 4 columns, WASHINGTONIAN cut.
  EXPECT_NE(printed.bytes.find("  " + kV + " 10        " + kV + " 9         " + kV + " 8"),
            std::string::npos);
  // FOSTER is student 6, the rightmost seat of the second row from the front, so the line ends
  // right after that box with its closing "║" and a blank.
  EXPECT_NE(printed.bytes.find("WASHINGTON" + kV + " FOSTER    " + kV + " \r\n"),
            std::string::npos);
  EXPECT_EQ(screen.rowText(10), "");  // cleared after printing
}

TEST_F(SeatingChartTest, TwentyTwoStudentsSixByFourLeaveTheBackLeftEmpty) {
  writeClass('3', 22);
  // 6 x 4 gives 24 seats for 22 students. Filling starts at the front right, so the 2 spare seats
  // end up at the left of the back row.
  keys.type("3\r6\r4\r ");
  runSeatingChart(con);
  const std::string expected = chart(
      '3',
      {{0, 0, 22, 21, 20, 19}, {18, 17, 16, 15, 14, 13}, {12, 11, 10, 9, 8, 7}, {6, 5, 4, 3, 2, 1}},
      false);
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.jobs[0], expected) << visible(printed.jobs[0]);
  EXPECT_EQ(printed.bytes.find('\x0f'), std::string::npos);  // 6 columns: no condensed print
  // 6 x 12 + 4 columns.
  EXPECT_NE(printed.bytes.find("\r\n" + boxes({" ", " ", "22", "21", "20", "19"}) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(boxes({"", "", "", "", "", ""}).size(), 76u);
}

TEST_F(SeatingChartTest, SevenColumnsPrintCondensed) {
  writeClass('1', 14);
  printChart("7", "2");
  const std::string expected =
      chart('1', {{14, 13, 12, 11, 10, 9, 8}, {7, 6, 5, 4, 3, 2, 1}}, true);
  ASSERT_EQ(printed.jobs.size(), 1u);
  // 88-column lines are not broken: the width is 132 while the chart prints.
  EXPECT_EQ(printed.jobs[0], expected) << visible(printed.jobs[0]);
  EXPECT_EQ(con.printer.width(), 80);  // and the usual width afterwards
}

TEST_F(SeatingChartTest, SizesWithinTheLimitsAreAccepted) {
  writeClass('1', 25);
  // The callbacks run between the typed keys, so each one sees the screen as it stands just before
  // the next answer.
  keys.then([&] {
        // 42 characters: the title starts at column 40 - 21.
        EXPECT_EQ(screen.rowText(3),
                  std::string(18, ' ') + "SEATING CHART FOR RECTANGULAR ARRANGEMENTS");
      })
      .type("1\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(3), "");
        EXPECT_EQ(screen.rowText(10), "         NUMBER OF COLUMNS (vertical - 10 max) ?");
        EXPECT_EQ(screen.cursorColumn(), 50);
      })
      .type("10\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(12), "         NUMBER OF ROWS (horizontal - seats per column) ?");
      })
      .type("7\r");  // 70 seats: asked again without a message
  // 11 columns and 26 rows are each one above their limit. -2 x -3 has the harmless product 6, so
  // only the lower bounds refuse it.
  for (const char* size : {"11\r1\r", "1\r26\r", "-2\r-3\r", "-1\r5\r", "3\r-1\r"}) {
    // The check is queued ahead of its size and so looks at the screen left by the refusal before
    // it, the first time that of 10 x 7. size is captured by value because the callback runs after
    // the loop has ended.
    keys.then([&, size] {
          for (int row = 1; row <= 25; ++row) {
            // Row 10 holds the columns prompt, asked again; the rows prompt on row 12 must be
            // gone.
            if (row == 10) continue;
            EXPECT_EQ(screen.rowText(row), "") << size << " row " << row;
          }
          EXPECT_EQ(screen.cursorRow(), 10) << size;
        })
        .type(size);
  }
  // 10 x 6 is exactly the 60 seats allowed.
  keys.type("10\r")
      .type("6\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(10), "         SET PRINTER AND STRIKE ANY KEY WHEN READY");
        EXPECT_EQ(screen.rowText(12), "");
      })
      .type(" ");
  runSeatingChart(con);
  EXPECT_TRUE(keys.scriptDone());
  // Sizes are refused without a beep as well as without a message.
  EXPECT_EQ(keys.beeps, 0);
  ASSERT_EQ(printed.jobs.size(), 1u);
  // 10 x 6: students 1 to 10 in the front row, the 25th at the left of row 4,
  // rows 1 and 2 and most of row 3 empty.
  const std::string front = boxes({"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"});
  EXPECT_EQ(front.size(), 124u);
  EXPECT_NE(printed.jobs[0].find("\r\n" + front + "\r\n"), std::string::npos);
  EXPECT_NE(printed.jobs[0].find(
                "\r\n" + boxes({" ", " ", " ", " ", " ", "25", "24", "23", "22", "21"}) + "\r\n"),
            std::string::npos);
}

TEST_F(SeatingChartTest, FractionalSizesRoundHalfToEven) {
  writeClass('1', 4);
  // Rounding halves up would give 3 columns, and cutting the fraction would give 1 row; either
  // would change the grid.
  printChart("2.5", "1.5");  // 2 columns, 2 rows
  EXPECT_EQ(printed.jobs.at(0), chart('1', {{4, 3}, {2, 1}}, false));
}

TEST_F(SeatingChartTest, ZeroOrEmptyLeavesWithNothingPrinted) {
  writeClass('1', 5);
  // The first two leave at the class prompt, the others at the size. Where the columns are 0 a
  // rows answer is still typed, and scriptDone shows that it was read.
  for (const char* typed : {"0\r", "\r", "1\r0\r5\r", "1\r5\r\r", "1\rX\r3\r", "1\r0.4\r3\r"}) {
    HeadlessConsole k;
    k.terminal.type(typed);
    runSeatingChart(k.con);
    EXPECT_TRUE(k.terminal.scriptDone()) << typed;
    EXPECT_TRUE(k.printer.bytes.empty()) << typed;
  }
}

TEST_F(SeatingChartTest, AnEmptyClassIsReported) {
  writeClass('2', 0);
  keys.type("2\r");
  const double start = keys.clock;
  runSeatingChart(con);
  EXPECT_TRUE(keys.scriptDone());
  // The clock moves by the 2 that runSeatingChart hands to countsUnlessEmpty.
  EXPECT_DOUBLE_EQ(keys.clock - start, 2);
  EXPECT_TRUE(printed.bytes.empty());
}

TEST_F(SeatingChartTest, MoreStudentsThanSeatsPrintsTheFirstOnes) {
  writeClass('1', 25);
  printChart("2", "2");
  // Students 5 to 25 have no seat and are left out without an error.
  EXPECT_EQ(printed.jobs.at(0), chart('1', {{4, 3}, {2, 1}}, false));
}

TEST_F(SeatingChartTest, ARosterShorterThanItsCountersIsDamaged) {
  writeClass('1', 12, 9);
  // 4 x 3 seats need all 12 students, but the roster holds 9 records. With 9 seats or fewer the
  // same files would print. The blank is needed because the roster is opened only after the key
  // press.
  keys.type("1\r4\r3\r ");
  EXPECT_THROW(runSeatingChart(con), Failure);
  EXPECT_TRUE(printed.bytes.empty());
}

TEST_F(SeatingChartTest, FillSeatsFromTheFrontRight) {
  writeClass('1', 5);
  RecordFile roster(realFileSystem(), classFileName('1'), kClassRecordLength);
  // Front row 2 takes students 1 to 3 from right to left, row 1 takes 4 and 5, and its left seat
  // stays blank. A filled seat is 19 characters long: 2 for the number and 17 for the name.
  SeatTable table = fillSeats(2, 3, 5, roster);
  EXPECT_EQ(table.at(2, 3), " 1ADAMS,JOHN       ");
  EXPECT_EQ(table.at(2, 1), " 3CLARK,PAUL       ");
  EXPECT_EQ(table.at(1, 3), " 4DAVIS,ANN        ");
  EXPECT_EQ(table.at(1, 2), " 5EVANS,TOM        ");
  EXPECT_EQ(table.at(1, 1), std::string(17, ' '));
}

TEST_F(SeatingChartTest, ARetryRepeatsOnlyTheFailedLine) {
  writeClass('1', 14);
  printed.failNext(PrinterStatus::kReady, 8, 1000);  // up to the first border
  printed.failNext(PrinterStatus::kNotReady, 1, 7);
  // "r" answers the printer-fault dialogue with a retry.
  keys.type("1\r7\r2\r ").type("r");
  runSeatingChart(con);
  EXPECT_TRUE(keys.scriptDone());
  ASSERT_EQ(printed.jobs.size(), 1u);
  // Equal to an undisturbed chart, so the retry neither loses a line nor prints one twice.
  EXPECT_EQ(printed.jobs[0], chart('1', {{14, 13, 12, 11, 10, 9, 8}, {7, 6, 5, 4, 3, 2, 1}}, true));
}

TEST_F(SeatingChartTest, AbortAbandonsTheChart) {
  writeClass('1', 14);
  printed.failNext(PrinterStatus::kReady, 8, 1000);  // the first border goes through
  printed.failNext(PrinterStatus::kOutOfPaper);
  keys.type("1\r7\r2\r ").type("S");
  runSeatingChart(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(con.abortKey, 'S');
  ASSERT_EQ(printed.jobs.size(), 1u);
  // The job ends with the first border: once the printer is stopped, printChart returns without
  // sending the boxes or the form feed.
  EXPECT_EQ(printed.jobs[0],
            "\r\n\r\n  CLASS 1\r\n\r\n\r\n   BACK OF ROOM\r\n\r\n\x0f" + border(7) + "\r\n");
  // The early return still passes through WidthGuard, which puts back 80 after the 132 set for 7
  // columns.
  EXPECT_EQ(con.printer.width(), 80);
}

}  // namespace
}  // namespace quorvel
