/*
 * Drives startNewClass, addStudents and the entry dialogue behind them with scripted keys, and
 * compares the class files byte for byte. Expected grade and attendance records are built here by
 * hand rather than with the program's own record functions, so a change of layout shows up as a
 * difference. The keys and the screen checks between them are queued before the call and used up
 * as the dialogue asks for input. Where a script has no closing asterisk, the dialogue must end
 * because the class is full, or the script runs out and throws.
 */
#include "roru/student_entry.h"

#include "roru/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"
#include "roru/roster_test_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class StudentEntryTest : public ScenarioTest {
 protected:
  // Types one student's six answers.
  void typeStudent(const std::string& number, const std::string& last, const std::string& first,
                   const std::string& homeroom, const std::string& counselor,
                   const std::string& level) {
    // The order must be that of the questions in enterStudents, since the script knows nothing of
    // which field it is answering.
    for (const std::string* answer : {&number, &last, &first, &homeroom, &counselor, &level}) {
      keys.type(*answer + "\r");
    }
  }
};

// A grade record of 640 bytes: zeros, with the three 6-byte result fields
// (offsets 300, 606, 612) set to `result`.
std::string gradeRecordWithResults(const std::string& result) {
  std::string r(640, '\0');
  // The record stays 640 bytes long only if the result has exactly 6 bytes. The last two fields
  // adjoin: 606 + 6 = 612.
  for (size_t at : {300u, 606u, 612u}) r.replace(at, 6, result);
  return r;
}

// An attendance record: two zero counters, 100 blanks, 24 zero bytes.
std::string blankAttendance() {
  // 4 + 100 + 24 makes the 128 bytes of one record.
  return std::string(4, '\0') + std::string(100, ' ') + std::string(24, '\0');
}

// The explicit length is needed because a string built from the bare literal would end at its
// first zero byte and be empty.
const std::string kTitleRecord = gradeRecordWithResults(std::string("\0\0    ", 6));
const std::string kStudentGrades = gradeRecordWithResults("      ");

TEST_F(StudentEntryTest, ANewClassOfTwoStudentsLaysDownEveryFileByteForByte) {
  // Class 2 gets old files that must disappear or be replaced; class 3 is the neighbour that must
  // keep its bytes.
  for (const char* name : {"CLASS2.GDS", "GRADE2.GDS", "NOTES2.GDS", "atten2.GDS", "CLASS3.GDS"}) {
    writeFileBytes(name, "old");
  }
  writeCounts(2, 20, 25);
  writeCounts(3, 1, 2);

  keys.then([&] {
    EXPECT_EQ(screen.text(3, 14, 52), "OPEN A NEW CLASS (this will erase an existing class)");
    EXPECT_EQ(screen.cell(3, 14).fg, 12);
  });
  keys.type("2\r");
  keys.then([&] {
    // The number is written with a blank on either side, which gives two blanks before the 1.
    EXPECT_EQ(screen.text(6, 29, 26), "ENTER DATA FOR STUDENT  1 ");
    EXPECT_EQ(screen.text(7, 25, 33), "enter \" * \" for student # to exit");
    EXPECT_EQ(screen.cell(7, 25).fg, 3);
    // The text up to the opening quote takes columns 25 to 31 and the blank column 32, so the
    // asterisk stands in 33.
    EXPECT_EQ(screen.cell(7, 33).fg, 7);  // the asterisk
    EXPECT_EQ(screen.cell(7, 35).fg, 3);  // the closing quote
    EXPECT_EQ(screen.text(10, 10, 12), "STUDENT # ? ");
    EXPECT_EQ(screen.cell(10, 10).fg, 3);
  });
  // The digit is queued without Enter so that its colour can be checked while the answer is still
  // being typed. The 12 characters of the prompt from column 10 put it in column 22.
  keys.type("7");
  keys.then([&] { EXPECT_EQ(screen.cell(10, 22).fg, 7); });  // the typing
  keys.type("\r");
  keys.then([&] {
    EXPECT_EQ(screen.text(11, 10, 12), "LAST NAME ? ");
    EXPECT_EQ(screen.cell(11, 10).fg, 3);
  });
  for (const char* answer : {"Smith", "john", "12A", "b", "9"})
    keys.type(std::string(answer) + "\r");
  keys.then([&] { EXPECT_EQ(screen.text(6, 29, 26), "ENTER DATA FOR STUDENT  2 "); });
  // A 19-character last name keeps 13 characters and one of the first name.
  typeStudent("123456", "Abcdefghijklmnopqrs", "ronald", "", "cx", "12");
  keys.type("*\r");
  startNewClass(con, 'Y');
  EXPECT_TRUE(keys.scriptDone());

  // The dialogue starts from last slot 1, whose grade record is the title record, so the first
  // student gets slot 2. The long name keeps 13 characters, the comma and 14 - 13 = 1 letter of
  // the first name; the number 123456 is long enough to need no zeros.
  EXPECT_EQ(fileBytes("CLASS2.GDS"),
            rosterRecord({"00007", "SMITH,JOHN", "12A", "B", "9", 2}) +
                rosterRecord({"123456", "ABCDEFGHIJKLM,R", "", "C", "12", 3}));
  EXPECT_EQ(countsOf(2), countRecord(2, 3));
  EXPECT_EQ(countsOf(3), countRecord(1, 2));
  EXPECT_EQ(fileBytes("GRADE2.GDS"), kTitleRecord + kStudentGrades + kStudentGrades);
  // Records 1-4 the empty table of days, 5 never written, 6 and 7 the students.
  EXPECT_EQ(fileBytes("atten2.GDS"), blankAttendance() + blankAttendance() + blankAttendance() +
                                         blankAttendance() + std::string(128, '\0') +
                                         blankAttendance() + blankAttendance());
  // Notes are deleted with the old class, and nothing in the entry dialogue creates them again.
  EXPECT_FALSE(fileExists("NOTES2.GDS"));
  EXPECT_EQ(fileBytes("CLASS3.GDS"), "old");
}

TEST_F(StudentEntryTest, TheKeyAndTheSoundsOfANewClass) {
  screen.locate(21, 29);
  keys.type("4\r").type("*\r");
  startNewClass(con, 'Y');
  EXPECT_EQ(screen.text(10, 10, 12), "STUDENT # ? ");
  // The class prompt sounds first, then the greeting. The 523 tone opens each round of the
  // dialogue and comes once here, because the asterisk ends the first round.
  std::vector<Tone> expected = {{200, 4.5}, {100, 1.5},    {200, 1.5}, {300, 1.5},
                                {400, 1.5}, {400, 1.5},    {300, 1.5}, {200, 1.5},
                                {100, 1.5}, {32767, 18.2}, {32767, 1}, {523, 4.6}};
  EXPECT_EQ(keys.tones, expected);
}

TEST_F(StudentEntryTest, AnyKeyButYLeavesEveryFileUntouched) {
  writeFileBytes("CLASS1.GDS", "old");
  // startNewClass echoes the key and moves to the next row before it tests for a capital Y, so a
  // refusal still shows what was typed.
  for (char key : {'N', 'Q', 'y'}) {  // the main menu folds y to Y before calling
    HeadlessConsole k;
    k.con.screen.locate(21, 29);
    startNewClass(k.con, key);
    EXPECT_EQ(k.con.screen.text(21, 29, 1), std::string(1, key));
    EXPECT_EQ(k.con.screen.cursorRow(), 22);
    EXPECT_EQ(k.con.screen.cursorColumn(), 1);
    EXPECT_TRUE(k.terminal.tones.empty());
  }
  EXPECT_EQ(fileBytes("CLASS1.GDS"), "old");
  EXPECT_FALSE(fileExists("COUNT.GDS"));
}

TEST_F(StudentEntryTest, TheMainMenuStartsAClassOnALowerCaseY) {
  keys.type("0").type("y").type("2\r").type("*\r").type("\x1b");
  runMainMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(countsOf(2), countRecord(0, 1));
  EXPECT_EQ(fileBytes("GRADE2.GDS"), kTitleRecord);
}

TEST_F(StudentEntryTest, AnAsteriskAtOnceLeavesAnEmptyClass) {
  writeCounts(2, 7, 9);
  // 350 bytes are the seven 50-byte records that the counters announce.
  writeFileBytes("CLASS2.GDS", std::string(350, 'x'));
  // A key typed during the greeting is discarded before the first question.
  keys.type("2\r").typeAhead("9").type("*\r");
  // Without the flush at the start of the round the answer would be 9*, which is no exit and would
  // be stored as a student number.
  startNewClass(con, 'Y');
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(countsOf(2), countRecord(0, 1));
  EXPECT_EQ(fileBytes("CLASS2.GDS"), "");
  EXPECT_EQ(fileBytes("atten2.GDS").size(), 4u * 128);
  EXPECT_EQ(fileBytes("GRADE2.GDS"), kTitleRecord);
}

TEST_F(StudentEntryTest, ClassZeroAtTheNewClassPromptGoesBack) {
  writeFileBytes("CLASS2.GDS", "old");
  // A bare Enter chooses no class, and the function returns before it backs up, resets or deletes
  // anything.
  keys.type("\r");
  startNewClass(con, 'Y');
  EXPECT_EQ(fileBytes("CLASS2.GDS"), "old");
  EXPECT_FALSE(fileExists("COUNT.GDS"));
}

// A name with a comma is two items: asked again in its row, with the
// message below it until an answer is taken.
TEST_F(StudentEntryTest, ALastNameWithACommaIsAskedAgainInItsRow) {
  writeFileBytes("CLASS5.GDS", rosterBytes({{"00001", "P", "", "", "", 1}}));
  writeCounts(5, 1, 1);
  keys.type("5\r").type("42\r").type("O'NEIL, JR\r");
  keys.then([&] {
        EXPECT_EQ(screen.rowText(11), std::string(9, ' ') + "LAST NAME ?");
        EXPECT_EQ(screen.cursorRow(), 11);
        EXPECT_EQ(screen.cursorColumn(), 22);
        EXPECT_EQ(screen.rowText(12), "?Redo from start");
        EXPECT_EQ(screen.cell(11, 22).fg, 7);
      })
      .type("O'NEIL\r");
  // The message must be wiped and not just overwritten: the new prompt begins in column 10 and
  // would leave the first nine characters of the message standing.
  keys.then([&] {
        EXPECT_EQ(screen.rowText(11), std::string(9, ' ') + "LAST NAME ? O'NEIL");
        EXPECT_EQ(screen.rowText(12), std::string(9, ' ') + "FIRST NAME ?");
        EXPECT_EQ(screen.cursorRow(), 12);
      })
      .type("JR\r");
  for (const char* answer : {"B7", "d", "10", "*"}) keys.type(std::string(answer) + "\r");
  addStudents(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(countsOf(5), countRecord(2, 2));
}

TEST_F(StudentEntryTest, AddingToAClassOfTenWithLastSlotFourteen) {
  std::vector<Pupil> ten;
  // Slots run from 5 to 14, ahead of the line numbers, as after earlier deletions. The remainder
  // keeps the tenth number at five characters, 00000.
  for (int i = 1; i <= 10; ++i)
    ten.push_back({"0000" + std::to_string(i % 10), "P", "", "", "", i + 4});
  writeFileBytes("CLASS5.GDS", rosterBytes(ten));
  writeFileBytes("GRADE5.GDS", std::string(14 * 640, 'g'));
  writeFileBytes("atten5.GDS", std::string(18 * 128, 'a'));
  writeCounts(5, 10, 14);

  keys.then([&] {
    EXPECT_EQ(screen.text(3, 23, 34), "ADD NEW STUDENTS TO THE CLASS LIST");
    EXPECT_EQ(screen.cell(3, 23).fg, 3);
  });
  keys.type("5\r");
  keys.then([&] { EXPECT_EQ(screen.text(6, 29, 27), "ENTER DATA FOR STUDENT  11 "); });
  typeStudent("42", "Li", "Ann", "B7", "d", "10");
  keys.type("*\r");
  addStudents(con);

  EXPECT_EQ(fileBytes("CLASS5.GDS"),
            rosterBytes(ten) + rosterRecord({"00042", "LI,ANN", "B7", "D", "10", 15}));
  EXPECT_EQ(countsOf(5), countRecord(11, 15));
  EXPECT_EQ(fileBytes("GRADE5.GDS"), std::string(14 * 640, 'g') + kStudentGrades);
  // New slot 15 belongs in record 15 + 4 = 19, directly behind the 18 records already there.
  EXPECT_EQ(fileBytes("atten5.GDS"), std::string(18 * 128, 'a') + blankAttendance());
}

TEST_F(StudentEntryTest, TheFiftiethStudentFillsTheClass) {
  std::string roster;
  for (int slot = 2; slot <= 50; ++slot) roster += rosterRecord({"1", "R,R", "", "", "", slot});
  writeFileBytes("CLASS6.GDS", roster);
  // The last slot is 60 although the highest in the roster is 50; the new student must get 61,
  // which shows that slots are counted on from the counters and not from the roster.
  writeCounts(6, 49, 60);
  keys.type("6\r");
  typeStudent("50", "Last", "Pupil", "", "", "");
  addStudents(con);  // no "*": the full class ends the dialogue
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(screen.rowText(10), std::string(9, ' ') + "CLASS IS FULL");
  // The full class is noticed after the screen is cleared and before the heading is drawn, so row
  // 6 stays blank.
  EXPECT_EQ(screen.rowText(6), "");
  EXPECT_EQ(countsOf(6), countRecord(50, 61));
  EXPECT_EQ(fileBytes("CLASS6.GDS").substr(49 * 50),
            rosterRecord({"00050", "LAST,PUPIL", "", "", "", 61}));

  // A full class takes no one more.
  HeadlessConsole k;
  k.terminal.type("6\r");
  double start = k.terminal.clock;
  addStudents(k.con);
  EXPECT_EQ(k.con.screen.rowText(10), std::string(9, ' ') + "CLASS IS FULL");
  // The message is held 2 seconds beyond the time the tones take.
  double toneTicks = 0;
  for (const Tone& t : k.terminal.tones) toneTicks += t.ticks;
  // Tone lengths are in ticks and the clock in seconds, hence the division; the tolerance only
  // covers rounding.
  EXPECT_NEAR(k.terminal.clock - start - toneTicks / kTicksPerSecond, 2.0, 1e-6);
  EXPECT_EQ(fileBytes("CLASS6.GDS").size(), 50u * 50);
  EXPECT_EQ(countsOf(6), countRecord(50, 61));
}

TEST_F(StudentEntryTest, LongAnswersAreCutToTheirFields) {
  writeCounts(1, 1, 2);
  writeFileBytes("CLASS1.GDS", rosterRecord({"00001", "A,B", "", "", "", 2}));
  keys.type("1\r");
  typeStudent("12345678901", "Ab", "Cdefghijklmnopqrstuvwxyz", "ROOM12", "xyz", "123");
  keys.type("*\r");
  addStudents(con);
  // The name is AB, the comma and 14 - 2 = 12 letters of the first name, 15 in all. The other
  // answers are cut to 9, 4, 1 and 2 characters.
  EXPECT_EQ(fileBytes("CLASS1.GDS").substr(50),
            rosterRecord({"123456789", "AB,CDEFGHIJKLMN", "ROOM", "X", "12", 3}));
}

TEST_F(StudentEntryTest, EveryStoredStudentIsCountedAtOnce) {
  // A stop in the middle of the dialogue (here: the script runs out at the
  // second student) leaves the first student counted.
  writeCounts(3, 20, 25);
  keys.type("3\r");
  typeStudent("1", "Ames", "Al", "", "", "");
  // The exception leaves the dialogue at the second student number, so the closing
  // writeClassCounts is not reached; the count of 1 comes from the write after the first student.
  EXPECT_THROW(startNewClass(con, 'Y'), ScriptExhausted);
  EXPECT_EQ(countsOf(3), countRecord(1, 2));

  // Stopped before the first student, the class that was erased is empty.
  writeCounts(4, 20, 25);
  HeadlessConsole k;
  k.terminal.type("4\r");
  EXPECT_THROW(startNewClass(k.con, 'Y'), ScriptExhausted);
  // The zero count is written before the old files are deleted, so the former 20 students are no
  // longer counted.
  EXPECT_EQ(countsOf(4), countRecord(0, 1));
}

TEST_F(StudentEntryTest, AnEmptyClassCannotBeAddedTo) {
  keys.type("7\r");
  const double start = keys.clock;
  addStudents(con);
  EXPECT_EQ(screen.rowText(10), std::string(9, ' ') + "CLASS IS EMPTY");
  EXPECT_GE(keys.clock - start, 2.0);
  // enterStudents is what opens the roster, and an empty class returns before that, so no file
  // appears.
  EXPECT_FALSE(fileExists("CLASS7.GDS"));
  EXPECT_EQ(fileBytes("COUNT.GDS"), "");
}

}  // namespace
}  // namespace quorvel
