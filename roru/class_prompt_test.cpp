/*
 * Scripted keys drive the class question and the opening of a class operation, and the tests then
 * read the screen, the clock and the beeps of a headless console. The later tests turn to the
 * counters behind that opening: how COUNT.GDS is laid out, what a new class yields and which
 * values are refused. Where a class has students, its roster file is written as well as its
 * counters.
 */
#include "roru/class_prompt.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "records/record_file.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class ClassPromptTest : public ScenarioTest {};

TEST_F(ClassPromptTest, CentresTheTitleAndReturnsNumberAndDigit) {
  struct Case {
    const char* typed;
    // Text after the digits is ignored, 2.6 rounds up to 3 and 2.5 goes to the even 2. An empty
    // answer and a bare letter both give 0.
    int number;
  } cases[] = {{"3\r", 3}, {"3b\r", 3}, {"2.6\r", 3}, {"2.5\r", 2},
               {"\r", 0},  {"x\r", 0},  {"0\r", 0},   {"7\r", 7}};
  for (const Case& c : cases) {
    HeadlessConsole k;
    k.terminal.type(c.typed);
    ClassChoice choice = chooseClass(k.con, "DELETE A STUDENT");  // 16 characters
    EXPECT_EQ(choice.number, c.number) << c.typed;
    EXPECT_EQ(choice.digit, '0' + c.number) << c.typed;
    EXPECT_EQ(k.con.screen.text(3, 32, 16), "DELETE A STUDENT");
    EXPECT_EQ(k.con.screen.text(20, 24, 33), "(or just ENTER to return to menu)");
  }
}

TEST_F(ClassPromptTest, TitleColumnRoundsHalvesToEven) {
  keys.type("1\r");
  chooseClass(con, std::string(19, 'T'));  // 40 - 9.5 -> 30
  EXPECT_EQ(screen.text(3, 30, 19), std::string(19, 'T'));
  keys.type("1\r");
  chooseClass(con, std::string(17, 'U'));  // 40 - 8.5 -> 32
  EXPECT_EQ(screen.text(3, 32, 17), std::string(17, 'U'));
}

TEST_F(ClassPromptTest, ANumberOutsideOneToSevenIsRefused) {
  // A colour other than 7, so that the check of cell (11, 25) proves that chooseClass sets its
  // own.
  screen.setColor(12);
  keys.type("9\r")
      .then([&] {
        EXPECT_EQ(keys.beeps, 1);
        // After the refusal just the question is left: the title on row 3 and the hint on row 20
        // went with the clear.
        for (int row = 1; row <= 25; ++row) {
          EXPECT_EQ(screen.rowText(row), row == 11 ? std::string(24, ' ') + "CLASS (1-7)  ?" : "")
              << row;
        }
      })
      .type("99999999\r")
      .type("-1\r")
      .type("4\r");
  EXPECT_EQ(chooseClass(con, "ADD NEW STUDENTS TO THE CLASS LIST").number, 4);
  EXPECT_EQ(screen.rowText(11), std::string(24, ' ') + "CLASS (1-7)  ? 4");
  EXPECT_EQ(screen.rowText(3), "");  // the title is not written again
  EXPECT_EQ(screen.cell(11, 25).fg, 7);
  EXPECT_EQ(keys.beeps, 3);
}

TEST_F(ClassPromptTest, AnEmptyClassIsReportedForAWhile) {
  screen.write("old");
  reportClassEmpty(con, 4);
  EXPECT_EQ(screen.rowText(1), "");
  EXPECT_EQ(screen.rowText(10), std::string(9, ' ') + "CLASS IS EMPTY");
  // The headless clock counts seconds and starts at eight o'clock, so a pause of 4 ends at 28804.
  EXPECT_DOUBLE_EQ(keys.clock, 8 * 3600 + 4);
}

TEST_F(ClassPromptTest, TheOpeningOfAClassOperation) {
  writeClassCounts(realFileSystem(), 2, 4, 6);
  std::string roster;
  // Four records, in slots 2 to 5, to match the student count of 4 written above.
  for (int slot = 2; slot <= 5; ++slot) {
    StudentRecord student;
    student.setRecordSlot(slot);
    roster += student.bytes;
  }
  writeFileBytes("CLASS2.GDS", roster);
  keys.type("2\r");
  std::optional<OpenedClass> opened = openClass(con, "SORT A CLASS LIST", 6);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->choice.digit, '2');
  EXPECT_EQ(opened->counts.studentCount, 4);
  EXPECT_EQ(opened->counts.lastSlot, 6);
  EXPECT_EQ(screen.cell(3, 32).fg, 6);  // the title in the operation's colour
  ASSERT_EQ(keys.tones.size(), 1u);

  keys.type("5\r");  // a class never written: no students
  const double before = keys.clock;
  EXPECT_FALSE(openClass(con, "SORT A CLASS LIST", 6, 3).has_value());
  EXPECT_EQ(screen.rowText(10), std::string(9, ' ') + "CLASS IS EMPTY");
  // The time spent is the pause of 3 seconds plus the opening tone, whose 4.5 ticks are converted
  // to seconds.
  EXPECT_NEAR(keys.clock - before, 3 + 4.5 / kTicksPerSecond, 1e-9);

  keys.type("\r");
  EXPECT_FALSE(openClass(con, "SORT A CLASS LIST", 6).has_value());
  EXPECT_EQ(screen.text(11, 25, 14), "CLASS (1-7)  ?");
}

TEST_F(ClassPromptTest, CountersOfANewClassAreZero) {
  ClassCounts counts = readClassCounts(realFileSystem(), 5);
  EXPECT_EQ(counts.studentCount, 0);
  EXPECT_EQ(counts.lastSlot, 0);
  // Reading the counters is enough to bring the file into being.
  EXPECT_TRUE(fileExists("COUNT.GDS"));
}

TEST_F(ClassPromptTest, CountersAreStoredInTheRecordOfTheClass) {
  writeClassCounts(realFileSystem(), 3, 12, 14);
  writeClassCounts(realFileSystem(), 1, 1, 2);
  // Each class has 6 bytes, class n starting at (n - 1) * 6: the count and the last slot as 16-bit
  // numbers, low byte first, then two zero bytes. Class 2, skipped here, reads as zeros; class 3
  // holds 0x0c = 12 and 0x0e = 14.
  EXPECT_EQ(fileBytes("COUNT.GDS"), std::string("\x01\x00\x02\x00\x00\x00", 6) +
                                        std::string(6, '\0') +
                                        std::string("\x0c\x00\x0e\x00\x00\x00", 6));
  StudentRecord student;
  std::string roster;
  for (int slot = 2; slot <= 13; ++slot) {
    student.setRecordSlot(slot);
    roster += student.bytes;
  }
  writeFileBytes("CLASS3.GDS", roster);
  ClassCounts counts = readClassCounts(realFileSystem(), 3);
  EXPECT_EQ(counts.studentCount, 12);
  EXPECT_EQ(counts.lastSlot, 14);
}

TEST_F(ClassPromptTest, DamagedCountersAreReportedNamingTheFile) {
  // In turn: a count above the roster's limit, a negative count, and three students with a last
  // slot of 0.
  for (auto [count, slot] : {std::pair{51, 60}, std::pair{-1, 3}, std::pair{3, 0}}) {
    // Writing stands outside the try because it stores such values without complaint; the refusal
    // comes on reading.
    writeClassCounts(realFileSystem(), 2, count, slot);
    try {
      readClassCounts(realFileSystem(), 2);
      ADD_FAILURE() << count << " " << slot << " accepted";
    } catch (const Failure& f) {
      EXPECT_NE(std::string(f.what()).find("COUNT.GDS"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace quorvel
