/*
 * Checks the attendance file's functions by comparing the stored bytes as well as the returned
 * values. Tests put a file in place from raw records, from a `fixture::Class`, or by letting
 * `prepareAttendanceFile` fill a new one, then open a `RecordFile` on it, call the functions and
 * read the file again. The day table is stored column-wise: records 1 and 2 hold the two
 * characters of the months, records 3 and 4 those of the days, one position per day. The marks of
 * slot s are in record s + 4, at the same positions. A `DayTable` is a copy in memory, so the
 * helpers read it afresh from the file.
 */
#include "pattend/attendance_file.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "pattend/attendance_test_fixtures.h"
#include "pattend/dates.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using fixture::attendanceBytes;
using fixture::marksOf;
using fixture::storedRecord;

// Has to be the file that `fixture::writeClass` writes for a `Class` left at its defaults: tests
// write through the fixture and read back through this name.
const std::string kFile = "atten3.GDS";

class AttendanceFileTest : public ScenarioTest {
 protected:
  // Enters a typed date the way the recording dialogue does.
  int enter(RecordFile& file, int lastSlot, const std::string& month, const std::string& day) {
    // Read anew at each call, so that the days entered by earlier calls are counted and the new
    // one is placed among them.
    DayTable days = readDayTable(file);
    // `findDay` compares with the stored texts, so "9" has to be looked up as " 9". `insertDay`
    // below gets the texts as typed and brings them to two characters itself.
    const std::string m = twoCharacterForm(month);
    const std::string d = twoCharacterForm(day);
    DayPlace place = findDay(con, days, m, d, schoolYearKey(m, d));
    EXPECT_EQ(place.index, 0) << month << "/" << day;
    return insertDay(file, days, lastSlot, place.insertAt, month, day);
  }

  // Reads the dates from the file and not from a caller's table, so that it shows what was really
  // written. The blank of a one-digit value stays: September 5 gives " 9/ 5".
  std::vector<std::string> datesOnFile(const RecordFile& file) {
    DayTable days = readDayTable(file);
    std::vector<std::string> dates;
    for (int i = 1; i <= days.count; ++i) {
      DayDate date = readDayDate(days, i);
      dates.push_back(date.month + "/" + date.day);
    }
    return dates;
  }

  // `n` counts records from 1, headers included: slot 2 is record 6.
  std::string record(int n) { return storedRecord(kFile, kAttendanceRecordLength, n); }
};

TEST_F(AttendanceFileTest, ANewClassFileOfFourRecordsIsFilledUpToTheLastSlot) {
  // As a new class leaves it: four header records, then three students.
  std::string header = attendanceBytes(0, 0, "");
  writeFileBytes(kFile, header + header + header + header);
  RecordFile file(kFile, kAttendanceRecordLength);
  // Last slot 4 asks for 4 + 4 = 8 records, of which the file holds only the first four.
  prepareAttendanceFile(file, 4);
  std::string eight;
  for (int r = 1; r <= 8; ++r) eight += header;
  EXPECT_EQ(fileBytes(kFile), eight);
}

TEST_F(AttendanceFileTest, AnEmptyFileIsFilledAndAFileWithDaysIsLeftAlone) {
  {
    // The inner scope ends this object before the same path is written and opened again below.
    RecordFile file(kFile, kAttendanceRecordLength);
    prepareAttendanceFile(file, 2);
  }
  // Spelled out instead of built with `attendanceBytes`, so the layout itself is checked: two
  // numbers of 2 bytes, 100 marks and 24 zero bytes make 128. Last slot 2 gives six such records.
  std::string blank = std::string("\0\0\0\0", 4) + std::string(100, ' ') + std::string(24, '\0');
  EXPECT_EQ(fileBytes(kFile), blank + blank + blank + blank + blank + blank);

  std::string withDays = attendanceBytes(1, 0, " ") + attendanceBytes(0, 0, "9") +
                         attendanceBytes(0, 0, "2") + attendanceBytes(0, 0, "6") +
                         attendanceBytes(0, 0, "") + attendanceBytes(1, 0, "A");
  writeFileBytes(kFile, withDays);
  RecordFile file(kFile, kAttendanceRecordLength);
  // Slot 9 would ask for 13 records, but a day count of 1 means the file is in use, so it keeps
  // its six.
  prepareAttendanceFile(file, 9);
  EXPECT_EQ(fileBytes(kFile), withDays);
}

TEST_F(AttendanceFileTest, ADamagedDayCountIsReportedNamingTheFileAndChangesNothing) {
  // 101 and -1 lie just outside the range. 256 has a low byte of 0, so a reader that took one byte
  // only would see an empty file and blank the marks in record 5.
  for (int count : {101, -1, 256}) {
    std::string bytes = attendanceBytes(count, 0, "") + attendanceBytes(0, 0, "") +
                        attendanceBytes(0, 0, "") + attendanceBytes(0, 0, "") +
                        attendanceBytes(2, 1, "A T");
    writeFileBytes(kFile, bytes);
    RecordFile file(kFile, kAttendanceRecordLength);
    try {
      prepareAttendanceFile(file, 1);
      ADD_FAILURE() << "no failure for a day count of " << count;
    } catch (const Failure& f) {
      EXPECT_EQ(std::string(f.what()),
                "damaged file atten3.GDS: the day count is " + std::to_string(count));
    }
    EXPECT_EQ(fileBytes(kFile), bytes) << count;
  }
}

TEST_F(AttendanceFileTest, DaysAreKeptInSchoolYearOrder) {
  RecordFile file(kFile, kAttendanceRecordLength);
  prepareAttendanceFile(file, 1);
  // Each result is the index at the time of entry. 9/5 goes before 9/26 and becomes day 1; 1/10
  // has the key 1310, later than September's 905 and 926, and becomes day 3; 8/30 goes before them
  // all.
  EXPECT_EQ(enter(file, 1, "9", "26"), 1);
  EXPECT_EQ(enter(file, 1, "9", "5"), 1);
  EXPECT_EQ(enter(file, 1, "1", "10"), 3);
  EXPECT_EQ(enter(file, 1, "8", "30"), 1);
  EXPECT_EQ(datesOnFile(file), (std::vector<std::string>{" 8/30", " 9/ 5", " 9/26", " 1/10"}));
  // Column-wise: first and last characters of the months, then of the days.
  EXPECT_EQ(record(1), attendanceBytes(4, 0, "    "));
  // Read downwards with record 1: day 1 is blank, 8, 3, 0, which is " 8/30"; day 4 is blank, 1, 1,
  // 0, which is " 1/10".
  EXPECT_EQ(record(2), attendanceBytes(0, 0, "8991"));
  EXPECT_EQ(record(3), attendanceBytes(0, 0, "3 21"));
  EXPECT_EQ(record(4), attendanceBytes(0, 0, "0560"));
}

TEST_F(AttendanceFileTest, WhatLiesPastTheDayCountBecomesNoPartOfTheNextDay) {
  // One day, 10/10; past it the table holds the characters of 10/20 (a
  // stop before the count was written) and a student holds a mark there.
  writeFileBytes(kFile, attendanceBytes(1, 0, "11") + attendanceBytes(0, 0, "00") +
                            attendanceBytes(0, 0, "12") + attendanceBytes(0, 0, "00") +
                            attendanceBytes(0, 0, "") + attendanceBytes(1, 0, "AA"));
  RecordFile file(kFile, kAttendanceRecordLength);
  DayTable days = readDayTable(file);
  // The file has "20" at this position, but the count is 1, so the table comes back blank there.
  EXPECT_EQ(readDayDate(days, 2).day, "  ");
  EXPECT_EQ(enter(file, 2, "11", "5"), 2);
  EXPECT_EQ(datesOnFile(file), (std::vector<std::string>{"10/10", "11/ 5"}));
  // The old "2" at position 2 has to give way to the blank of " 5"; otherwise the new day would
  // read 11/25.
  EXPECT_EQ(record(3), attendanceBytes(0, 0, "1 "));
  // The stray mark is cleared, or the student would count as absent on 11/5. His absence counter
  // of 1 belongs to day 1 and stays.
  EXPECT_EQ(record(6), attendanceBytes(1, 0, "A "));
  // With nothing past the count the day goes into the table alone.
  EXPECT_EQ(enter(file, 2, "11", "6"), 3);
  EXPECT_EQ(record(6), attendanceBytes(1, 0, "A "));
  EXPECT_EQ(datesOnFile(file), (std::vector<std::string>{"10/10", "11/ 5", "11/ 6"}));
}

TEST_F(AttendanceFileTest, ADateOfTheSameKeyButAnotherTextIsADayOfItsOwn) {
  RecordFile file(kFile, kAttendanceRecordLength);
  prepareAttendanceFile(file, 1);
  enter(file, 1, "8", "30");
  enter(file, 1, "9", "5");
  enter(file, 1, "9", "26");
  // Both texts have the key 905. A new date goes after the days whose key is not larger, so it
  // lands behind " 9/ 5" and before " 9/26".
  EXPECT_EQ(enter(file, 1, "09", "05"), 3);
  EXPECT_EQ(datesOnFile(file), (std::vector<std::string>{" 8/30", " 9/ 5", "09/05", " 9/26"}));
  // Each is found again by its own texts only, and neither hides the other.
  DayTable days = readDayTable(file);
  EXPECT_EQ(findDay(con, days, "09", "05", schoolYearKey("09", "05")).index, 3);
  EXPECT_EQ(findDay(con, days, " 9", " 5", 905).index, 2);
  // "9 " with its blank behind is a third text of the same date: not on file, and placed after
  // both days of key 905.
  EXPECT_EQ(findDay(con, days, "9 ", " 5", 905).insertAt, 4);
}

TEST_F(AttendanceFileTest, FindDayPlacesADateAmongTheDays) {
  fixture::Class c;
  // Each text is the month's two characters followed by the day's two.
  c.days = {" 830", " 9 5", " 926", " 110"};
  fixture::writeClass(c);
  RecordFile file(kFile, kAttendanceRecordLength);
  DayTable days = readDayTable(file);
  // The keys on file are 830, 905, 926 and 1310. 8/1 (801) comes before day 1; 9/10 (910) goes
  // between days 2 and 3 and becomes day 3; 12/25 (1225) goes before 1/10 and becomes day 4; 2/1
  // (1401) is later than all, so both numbers are 0.
  struct Case {
    const char* month;
    const char* day;
    int index;
    int insertAt;
  } cases[] = {{" 9", "26", 3, 0}, {" 8", "30", 1, 0}, {" 8", " 1", 0, 1}, {" 9", "10", 0, 3},
               {" 2", " 1", 0, 0}, {"12", "25", 0, 4}, {" 1", "10", 4, 0}, {" 9", " 5", 2, 0}};
  for (const Case& k : cases) {
    DayPlace place = findDay(con, days, k.month, k.day, schoolYearKey(k.month, k.day));
    EXPECT_EQ(place.index, k.index) << k.month << "/" << k.day;
    EXPECT_EQ(place.insertAt, k.insertAt) << k.month << "/" << k.day;
  }
  EXPECT_EQ(screen.text(15, 20, 19), "SORTING PLEASE WAIT");
}

TEST_F(AttendanceFileTest, FindDayOnOneOrNoDayShowsNoSortingMessage) {
  fixture::Class c;
  fixture::writeClass(c);
  RecordFile file(kFile, kAttendanceRecordLength);
  DayPlace none = findDay(con, readDayTable(file), " 9", " 5", 905);
  EXPECT_EQ(none.index, 0);
  EXPECT_EQ(none.insertAt, 0);
  c.days = {" 926"};
  fixture::writeClass(c);
  DayTable days = readDayTable(file);
  // With one day on file, 905 is below 926 and takes its place as day 1, while 1005 goes after it,
  // which is reported as 0.
  EXPECT_EQ(findDay(con, days, " 9", " 5", 905).insertAt, 1);
  EXPECT_EQ(findDay(con, days, "10", " 5", 1005).insertAt, 0);
  // Covers all three calls above, since nothing clears the screen between them.
  EXPECT_EQ(screen.rowText(15), "");
}

TEST_F(AttendanceFileTest, AHeaderDateThatIsNoDateIsShownAsStoredAndFindDayCopes) {
  fixture::Class c;
  // The length 4 has to be given: a plain literal would end at its first zero byte and make an
  // empty text.
  c.days = {" 9 5", std::string("\0\0\0\0", 4), "ab/x", " 110"};
  fixture::writeClass(c);
  RecordFile file(kFile, kAttendanceRecordLength);
  DayTable days = readDayTable(file);
  EXPECT_EQ(readDayDate(days, 2).month, std::string(2, '\0'));
  EXPECT_EQ(readDayDate(days, 3).month, "ab");
  EXPECT_EQ(readDayDate(days, 3).day, "/x");
  // Both are keyed as 12/0 (no number in their texts): 1/15 goes last, 9/10
  // passes them and goes after 9/5.
  EXPECT_EQ(findDay(con, days, " 1", "15", 1315).insertAt, 0);
  EXPECT_EQ(findDay(con, days, " 9", "10", 910).insertAt, 2);
  EXPECT_EQ(findDay(con, days, " 9", " 5", 905).index, 1);
}

TEST_F(AttendanceFileTest, ReadDayDateBeyondTheTableGivesEmptyTexts) {
  fixture::Class c;
  c.days = {" 9 5"};
  fixture::writeClass(c);
  RecordFile file(kFile, kAttendanceRecordLength);
  DayTable days = readDayTable(file);
  EXPECT_EQ(readDayDate(days, 1).month, " 9");
  EXPECT_EQ(readDayDate(days, 1).day, " 5");
  // Position 100 is within the table though past the count of 1, so it gives two blanks. From 101
  // on there is no position, and the texts are empty.
  EXPECT_EQ(readDayDate(days, 100).month, "  ");
  EXPECT_EQ(readDayDate(days, 101).month, "");
  EXPECT_EQ(readDayDate(days, 101).day, "");
}

TEST(DayDateTest, DropsTheLeadingBlankOfOneDigitValues) {
  DayTable days;
  // Each string is one header record with a character per day. Day 2 takes the second of each:
  // "1", "0", "2", "6" is 10/26.
  const std::string m1 = " 1 1", m2 = "9090", d1 = " 200", d2 = "5665";  // 9/5 10/26 9/06 10/05
  // The records are given their full length before `setMark` places single characters in them.
  for (size_t r = 0; r < 4; ++r) days.header[r].bytes = std::string(128, ' ');
  const std::string* columns[4] = {&m1, &m2, &d1, &d2};
  for (size_t r = 0; r < 4; ++r) {
    for (size_t i = 0; i < 4; ++i)
      days.header[r].setMark(static_cast<int>(i) + 1, (*columns[r])[i]);
  }
  days.count = 4;
  // Only a blank is dropped, not a zero: " 5" becomes "5", but "06" stays "06".
  struct Case {
    int i;
    const char* month;
    const char* day;
  } cases[] = {{1, "9", "5"}, {2, "10", "26"}, {3, "9", "06"}, {4, "10", "05"}, {101, "", ""}};
  for (const Case& c : cases) {
    DayDate date = dayDate(days, c.i);
    EXPECT_EQ(date.month, c.month) << c.i;
    EXPECT_EQ(date.day, c.day) << c.i;
  }
}

TEST_F(AttendanceFileTest, InsertingBeforeExistingDaysMovesEveryStudentsMarks) {
  fixture::Class c;
  c.lastSlot = 4;
  c.days = {" 9 5", " 926"};
  c.roster = {{"ADAMS,ANN", 2, "AT", 1, 1}, {"BAKER,BOB", 4, " A", 1, 0}};
  c.departed = {{"CROSS,CY", 3, "TA", 1, 1}};
  fixture::writeClass(c);
  // Slot 1 belongs to no student here. Its record is kept to show that moving blank marks changes
  // nothing.
  std::string record5 = record(5);
  RecordFile file(kFile, kAttendanceRecordLength);
  EXPECT_EQ(enter(file, 4, "9", "1"), 1);
  EXPECT_EQ(datesOnFile(file), (std::vector<std::string>{" 9/ 1", " 9/ 5", " 9/26"}));
  EXPECT_EQ(record(1), attendanceBytes(3, 0, "   "));
  EXPECT_EQ(record(2), attendanceBytes(0, 0, "999"));
  EXPECT_EQ(record(3), attendanceBytes(0, 0, "  2"));
  EXPECT_EQ(record(4), attendanceBytes(0, 0, "156"));
  // The marks move one place right and a blank takes day 1; the counters stay, since no mark was
  // added or lost.
  EXPECT_EQ(record(6), attendanceBytes(1, 1, " AT"));
  EXPECT_EQ(record(7), attendanceBytes(1, 1, " TA"));  // a deleted student's too
  EXPECT_EQ(record(8), attendanceBytes(1, 0, "  A"));
  EXPECT_EQ(record(5), record5);
  // Last slot 4 plus four headers: replacing the file keeps its number of records.
  EXPECT_EQ(fileBytes(kFile).size(), 8 * kAttendanceRecordLength);
}

TEST_F(AttendanceFileTest, TheHundredthDayFillsTheWholeMarkArea) {
  fixture::Class c;
  c.lastSlot = 2;
  // The repeated date does no harm, because `insertDay` is told the place and does not compare
  // dates. With 10/10 the file has 99 days, the most that still allows an insertion.
  for (int i = 0; i < 98; ++i) c.days.push_back(" 9 5");
  c.days.push_back("1010");
  std::string marks(98, 'T');
  marks += 'A';
  c.roster = {{"ADAMS,ANN", 2, marks, 1, 98}};
  fixture::writeClass(c);
  RecordFile file(kFile, kAttendanceRecordLength);
  DayTable days = readDayTable(file);
  EXPECT_EQ(insertDay(file, days, 2, 1, "8", "20"), 1);
  // The "A" moves from day 99 to day 100, the last position, and must not fall off the end.
  EXPECT_EQ(record(6), attendanceBytes(1, 98, " " + std::string(98, 'T') + "A"));
  EXPECT_EQ(record(1), attendanceBytes(100, 0, std::string(99, ' ') + "1"));
  EXPECT_EQ(record(2), attendanceBytes(0, 0, "8" + std::string(98, '9') + "0"));
  EXPECT_EQ(readDayTable(file).count, 100);
}

TEST_F(AttendanceFileTest, TypedTextsOfOtherLengthsStoreTheirLastCharacter) {
  RecordFile file(kFile, kAttendanceRecordLength);
  prepareAttendanceFile(file, 1);
  DayTable days = readDayTable(file);
  // Calls `insertDay` directly with the raw texts. "009" is kept as " 9" and "5/1" as " 1": a
  // blank and the last character.
  EXPECT_EQ(insertDay(file, days, 1, 0, "009", "5/1"), 1);
  EXPECT_EQ(readDayDate(readDayTable(file), 1).month, " 9");
  EXPECT_EQ(readDayDate(readDayTable(file), 1).day, " 1");
}

TEST_F(AttendanceFileTest, DeletingDayOneOfThreeLowersTheCountersOfTheMarksRemoved) {
  fixture::Class c;
  c.lastSlot = 5;
  c.days = {" 9 5", " 926", "1010"};
  c.roster = {{"ADAMS,ANN", 2, "AAT", 2, 1}, {"BAKER,BOB", 5, "T A", 1, 1}, {"COLE,CAL", 3, " T "}};
  c.departed = {{"DAVIS,DI", 4, "ATA", 2, 1}};
  fixture::writeClass(c);
  RecordFile file(kFile, kAttendanceRecordLength);
  RecordFile roster("CLASS3.GDS", kClassRecordLength);
  DayTable days = readDayTable(file);
  // The 3 is the number of roster lines, not a slot. The students are reached through their lines,
  // which is why slot 5 is handled and slot 4, on no line, is not.
  deleteDay(file, days, roster, 3, 1);
  EXPECT_EQ(days.count, 2);
  EXPECT_EQ(datesOnFile(file), (std::vector<std::string>{" 9/26", "10/10"}));
  EXPECT_EQ(record(1), attendanceBytes(2, 0, " 1"));
  EXPECT_EQ(record(2), attendanceBytes(0, 0, "90"));
  EXPECT_EQ(record(3), attendanceBytes(0, 0, "21"));
  EXPECT_EQ(record(4), attendanceBytes(0, 0, "60"));
  // ADAMS loses the "A" of day 1, so his absences go from 2 to 1. BAKER loses a "T" and his
  // tardies go from 1 to 0, while COLE's blank lowers nothing.
  EXPECT_EQ(record(6), attendanceBytes(1, 1, "AT"));
  EXPECT_EQ(record(9), attendanceBytes(1, 0, " A"));
  EXPECT_EQ(record(7), attendanceBytes(0, 0, "T "));
  EXPECT_EQ(record(8), attendanceBytes(2, 1, "ATA"));  // no longer on the roster
  // Every current student's area ends in a blank at day 100.
  EXPECT_EQ(record(6)[4 + 99], ' ');
}

TEST_F(AttendanceFileTest, DeletingADayWithAStudentsRecordMissingChangesNothing) {
  fixture::Class c;
  c.lastSlot = 3;
  c.days = {" 9 5", " 926"};
  // COLE's slot 9 would be record 13 of a file of seven. He stands last on the roster, so the
  // failure comes after two good students, whose records must be unchanged as well.
  c.roster = {{"ADAMS,ANN", 2, "AT", 1, 1}, {"BAKER,BOB", 3, " A", 1, 0}, {"COLE,CAL", 9, ""}};
  fixture::writeClass(c);
  const std::string before = fileBytes(kFile);
  RecordFile file(kFile, kAttendanceRecordLength);
  RecordFile roster("CLASS3.GDS", kClassRecordLength);
  DayTable days = readDayTable(file);
  EXPECT_THROW(deleteDay(file, days, roster, 3, 1), Failure);
  EXPECT_EQ(fileBytes(kFile), before);
}

TEST_F(AttendanceFileTest, AStudentWhoseRecordIsMissingIsReportedNamingTheFile) {
  fixture::Class c;
  c.lastSlot = 2;
  c.days = {" 9 5"};
  c.roster = {{"ADAMS,ANN", 2, "A", 1, 0}, {"BAKER,BOB", 7, "A", 1, 0}};
  fixture::writeClass(c);
  RecordFile file(kFile, kAttendanceRecordLength);
  RecordFile roster("CLASS3.GDS", kClassRecordLength);
  EXPECT_EQ(readStudentAttendance(file, 2).marks(), marksOf("A"));
  // Slot 7 lies beyond the file. Slots 0 and -3 would lead to records 4 and 1, which exist but are
  // headers, so they have to be refused by number and not by the file's length.
  for (int slot : {7, 0, -3}) {
    try {
      readStudentAttendance(file, slot);
      ADD_FAILURE() << slot;
    } catch (const Failure& f) {
      EXPECT_EQ(std::string(f.what()),
                "damaged file atten3.GDS: no record for student slot " + std::to_string(slot));
    }
  }
  EXPECT_THROW(readRosterLine(roster, 3), Failure);
}

}  // namespace
}  // namespace quorvel
