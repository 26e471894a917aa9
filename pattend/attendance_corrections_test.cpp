/*
 * Drives the corrections with scripted keys, mostly through the attendance menu, and then compares
 * raw records of atten3.GDS. Each fixture writes a known class in SetUp, so the expected bytes
 * follow from the marks given there. Keys are queued before the menu runs, and the `then`
 * callbacks look at the screen at their place in the script. The final 0 leaves the menu, and
 * scriptDone shows that the dialogue asked for as many keys as expected.
 */
#include "pattend/attendance_corrections.h"

#include <gtest/gtest.h>

#include "pattend/attendance_test_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using fixture::attendanceBytes;

class AttendanceCorrectionsTest : public ScenarioTest {
 protected:
  // Class 3: four students on slots 2 to 5, three days on file; slot 6 left
  // the class.
  void SetUp() override {
    ScenarioTest::SetUp();
    c.lastSlot = 6;
    // A date is four characters, month then day, each blank-led. The file stores them across
    // records 1 to 4, one character per day, so record 4 reads "563" for these three.
    c.days = {" 9 5", " 926", "10 3"};
    c.roster = {{"ADAMS,ANN", 2, " A ", 1, 0},
                {"BAKER,BOB", 3, " T ", 0, 1},
                {"COLE,CAL", 4, "   ", 0, 0},
                {"DAVIS,DI", 5, " XA", 1, 0}};
    // Still within lastSlot though off the roster: adding a day shifts this record too, while
    // deleting one passes it by.
    c.departed = {{"EVANS,EVE", 6, "AAA", 3, 0}};
    fixture::writeClass(c);
  }

  // Counts from 1 and includes the four records of the day table, so the student in slot 2 is
  // record 6.
  std::string record(int n) { return fixture::storedRecord("atten3.GDS", 128, n); }

  // Runs choice 6 of the attendance menu on class 3 for `date` with
  // `symbol`, approving every line of `lines` with Y.
  void change(const std::string& date, const std::string& symbol, const std::string& lines,
              int approvals) {
    keys.type("6").type("3\r").type(date + "\r").type(symbol + "\r").type(lines + "\r");
    // A line wants its Y even when the mark already equals the symbol, so approvals is the number
    // of lines typed, not of marks changed.
    for (int i = 0; i < approvals; ++i) keys.type("Y");
    keys.type("0");
    runAttendanceMenu(con);
    EXPECT_TRUE(keys.scriptDone());
  }

  fixture::Class c;
};

TEST_F(AttendanceCorrectionsTest, EnterSetsAnAbsentStudentPresentAndLowersTheCounter) {
  keys.type("6").then([&] {
    EXPECT_EQ(screen.text(3, 6, 68),
              "CHANGE AN ABSENT OR TARDY MARK TO \"PRESENT\" OR INSERT ANOTHER SYMBOL");
  });
  keys.type("3\r").type("9/26\r");
  keys.then([&] {
    EXPECT_EQ(screen.text(10, 11, 58),
              "ENTER A SYMBOL TO USE OR SIMPLY ENTER TO CHANGE TO PRESENT");
    EXPECT_EQ(screen.rowText(14), std::string(37, ' ') + "?");
  });
  keys.type("\r");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(5), std::string(30, ' ') + "ALTERED  SECTION");
    EXPECT_EQ(screen.cell(5, 31).fg, 23);
    EXPECT_EQ(screen.cell(5, 31).bg, 1);
    EXPECT_EQ(screen.rowText(6), std::string(29, ' ') + "CLASS  3 DATE  9/26");
    EXPECT_EQ(screen.rowText(10),
              "ENTER THE LINE NUMBERS OF ALTERED STUDENTS SEPARATED BY A SLASH (or space)");
    EXPECT_EQ(screen.rowText(15), "          or just enter to go to the ATTENDANCE MENU");
  });
  keys.type("1 3\r").type("Y").type("Y").type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(record(6), attendanceBytes(0, 0, "   "));
  EXPECT_EQ(record(8), attendanceBytes(0, 0, "   "));  // already present: unchanged
}

TEST_F(AttendanceCorrectionsTest, ASymbolOverATardyMarkLowersTheTardyCounter) {
  change("9/26", "E", "2", 1);
  EXPECT_EQ(record(7), attendanceBytes(0, 0, " E "));
}

TEST_F(AttendanceCorrectionsTest, ASymbolAOverABlankRaisesNoCounter) {
  change("9/26", "A", "3/1", 2);
  EXPECT_EQ(record(8), attendanceBytes(0, 0, " A "));
  EXPECT_EQ(record(6), attendanceBytes(1, 0, " A "));  // equal to the symbol: unchanged
}

TEST_F(AttendanceCorrectionsTest, OnlyTheFirstCharacterOfATwoCharacterSymbolIsStored) {
  change("10/3", "EX", "4", 1);
  EXPECT_EQ(record(9), attendanceBytes(0, 0, " XE"));
  // AX equals no mark, not even an A: the A is stored again and its
  // counter lowered.
  change("9/26", "AX", "1", 1);
  EXPECT_EQ(record(6), attendanceBytes(0, 0, " A "));
}

TEST_F(AttendanceCorrectionsTest, ADateNotOnFileIsAddedForTheWholeClassFirst) {
  change("9/1", "H", "4", 1);
  EXPECT_EQ(record(1), attendanceBytes(4, 0, "   1"));
  EXPECT_EQ(record(4), attendanceBytes(0, 0, "1563"));
  EXPECT_EQ(record(6), attendanceBytes(1, 0, "  A "));
  EXPECT_EQ(record(10), attendanceBytes(3, 0, " AAA"));
  EXPECT_EQ(record(9), attendanceBytes(1, 0, "H XA"));
}

TEST_F(AttendanceCorrectionsTest, AnEmptyListOfLinesChangesNoMark) {
  const std::string before = fileBytes("atten3.GDS");
  // The first bare Enter answers the symbol question, the second gives the empty list of lines.
  keys.type("6").type("3\r").type("9/26\r").type("\r").type("\r").type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(fileBytes("atten3.GDS"), before);
}

class DeleteDayTest : public AttendanceCorrectionsTest {
 protected:
  void SetUp() override {
    AttendanceCorrectionsTest::SetUp();
    c.days = {" 9 5", " 926", "10 3", "1017", "11 2"};
    c.roster[0].marks = "ATA T";
    // One less than the two A's in the marks, so that a counter merely lowered can be told from
    // one counted anew.
    c.roster[0].absences = 1;
    c.roster[0].tardies = 2;
    c.roster[1].marks = " A";
    c.roster[1].absences = 1;
    c.roster[1].tardies = 0;
    fixture::writeClass(c);
  }
};

TEST_F(DeleteDayTest, DeletingDayTwoOfFiveMovesTheLaterDaysDown) {
  keys.type("7").type("3\r").type("9/26\r").type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(record(1), attendanceBytes(4, 0, " 111"));
  EXPECT_EQ(record(2), attendanceBytes(0, 0, "9001"));
  EXPECT_EQ(record(3), attendanceBytes(0, 0, "  1 "));
  EXPECT_EQ(record(4), attendanceBytes(0, 0, "5372"));
  EXPECT_EQ(record(6), attendanceBytes(1, 1, "AA T"));
  EXPECT_EQ(record(7), attendanceBytes(0, 0, " "));
  EXPECT_EQ(record(8), attendanceBytes(0, 0, ""));
  EXPECT_EQ(record(9), attendanceBytes(1, 0, " A"));
  EXPECT_EQ(record(10), attendanceBytes(3, 0, "AAA"));  // no longer on the roster

  // The printed grid shows the former day 3 as day 2.
  keys.type("2").type("3\r").type(" ").type("0");
  runAttendanceMenu(con);
  EXPECT_NE(printed.bytes.find(std::string(20, ' ') + "|" + " 111" + std::string(96, ' ')),
            std::string::npos)
      << visible(printed.bytes);
  // The printed 2 agrees with the two A's in the row, not with the stored absence count of 1.
  EXPECT_NE(printed.bytes.find(" 1 ADAMS,ANN        |AA T" + std::string(96, ' ') + "  2  1"),
            std::string::npos);
}

// Calls the dialogue directly, because the menu would draw over the message before the test could
// read it.
TEST_F(DeleteDayTest, TheDeletionShowsOneMomentPlease) {
  keys.type("3\r").type("10/3\r");
  std::optional<AttendanceClass> cls = openClassForAttendance(con, 7);
  ASSERT_TRUE(cls.has_value());
  deleteDayDialogue(con, *cls);
  EXPECT_EQ(screen.rowText(10), std::string(9, ' ') + "ONE MOMENT PLEASE");
  cls.reset();
  EXPECT_EQ(record(1), attendanceBytes(4, 0, "  11"));
  EXPECT_EQ(record(4), attendanceBytes(0, 0, "5672"));
}

// Three ways out: a date not on file, no date, and no class. Each leads back to the menu, where
// the next 7 is read, and none of them beeps.
TEST_F(DeleteDayTest, ADateNotOnFileOrNoDateChangesNothing) {
  const std::string before = fileBytes("atten3.GDS");
  keys.type("7").type("3\r").type("9/27\r");
  keys.type("7").type("3\r").type("\r");
  keys.type("7").type("\r");
  keys.then([&] { EXPECT_EQ(screen.rowText(2), std::string(29, ' ') + "ATTENDANCE MENU"); });
  keys.type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(fileBytes("atten3.GDS"), before);
  EXPECT_EQ(keys.beeps, 0);
}

}  // namespace
}  // namespace quorvel
